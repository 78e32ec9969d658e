// Window links: one image window (the source) feeds another (the target).
// The link record hangs off the target's ImageRecord; making, removing and
// reading it all happen under the image-memory lock, so that a source or
// target closing cannot free a link that a task is reading. The Link Options
// dialog and Window > Link and Unlink.
#include "effects/effects.h"
#include "effects/engine/links.h"
#include "effects/engine/lassoapply.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/display/view.h"
#include "core/memory/imagemem.h"
#include "core/memory/vimem.h"
#include "core/settings/settings.h"
#include "core/tasks/tasks.h"
#include "core/windows/imagewin.h"
#include "paint/paint.h"
#include "platform/zaraz/zaraz.h"
#include "queue/language/qlang.h"
#include "queue/queue.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A link starts as a plain record built from the thread's options, edited in a dialog copy or
// filled by a queue line, and SetWindowLink installs a heap copy of it on the target. That
// installed copy owns its maps and scratch row, which are built there once for the two images'
// sizes. Row loops then call GetLinkedSourceRow for each row; it fetches source pixels directly,
// through the zoom maps or with wrapped offsets, and OverlayLinkedRow lays the planes that the
// link's kind selects. A hook run when an image closes removes the links that touch it.
void FreeLinkParts(WindowLinkRecord *link) {
  MemFree(link->columnMap), MemFree(link->rowMap), MemFree(link->sourceRow);
  link->columnMap = link->rowMap = nullptr;
  link->sourceRow = nullptr;
}

// Takes a pane but titles its parent, the image window, whose title UpdateImageTitle builds
// afresh. A pane already destroyed is skipped.
void Retitle(HWND pane) {
  if (!pane || !IsWindow(pane)) return;
  HWND child = GetParent(pane);
  if (child && WindowRecord(child)) SetWindowTextA(child, UpdateImageTitle(child));
}

// The kind is a set of bits: 1 writes the target's colour, 2 its alpha, 4 reads the source's
// colour, 8 its alpha. Image to alpha is therefore 4 + 2 = 6 and alpha to image 8 + 1 = 9, while
// the default 15 copies both. GetLinkedSourceRow relies on this when it clears bit 1 or 2 for one
// read.
int KindOf(int mode) {
  switch (mode) {
    case LINK_IMAGETOIMAGE: return 5;
    case LINK_IMAGETOALPHA: return 6;
    case LINK_ALPHATOALPHA: return 10;
    case LINK_ALPHATOIMAGE: return 9;
    default: return 15;
  }
}

// Brings v into 0..n-1 for negative values too, where % alone keeps the sign: with n = 10, 23
// gives 3 and -3 gives 7. An n of 0 or less gives 0 and avoids dividing by zero.
int Wrap(int v, int n) {
  if (n <= 0) return 0;
  v %= n;
  return v < 0 ? v + n : v;
}

thread_local std::vector<uint8_t> t_linkRow;  // the direct path's row, per thread

}  // namespace

void OverlayLinkedRow(uint8_t *row, const uint8_t *src, int count, int pb, int kind, bool invertedAlpha) {
  // The alpha is a pixel's last byte, so this is both the count of colour bytes and the alpha's
  // index: 3 for four-byte pixels, 4 for five. Both rows must already have the same pixel size.
  const int colour = pb - 1;
  for (int p = 0; p < count; p++) {
    uint8_t *d = row + (size_t)p * pb;
    const uint8_t *s = src + (size_t)p * pb;
    switch (kind) {
      case 15: memcpy(d, s, (size_t)pb); break;
      case 5:
      case 13: memcpy(d, s, (size_t)colour); break;
      case 10:
      case 14: d[colour] = s[colour]; break;
      case 6: {
        // Colour bytes 10, 200 and 90 give alpha 200, or 10 when inverted. A one-byte pixel has no
        // colour byte, so its only byte is used.
        int v = colour > 0 ? s[0] : s[colour];
        for (int k = 1; k < colour; k++) v = invertedAlpha ? std::min<int>(v, s[k]) : std::max<int>(v, s[k]);
        d[colour] = (uint8_t)v;
        break;
      }
      case 9:
        for (int k = 0; k < colour; k++) d[k] = (uint8_t)(invertedAlpha ? 255 - s[colour] : s[colour]);
        break;
      default: break;  // the kinds table has no other row: nothing is laid
    }
  }
}

// Turning a link on copies *link, so the caller may pass a local record. Turning it off frees link
// itself, so that must be the heap record taken from the target's Link, and the caller must not
// use it afterwards. A missing target or source image returns 0 with nothing linked.
int SetWindowLink(WindowLinkRecord *link, int on) {
  if (!link || !link->target) return 0;
  // Kept apart because link is freed before the target is retitled.
  HWND target = link->target;
  ImageRecord *tr = WindowRecord(target);
  if (!on) {
    {
      Locked<CritSec> lock(g_imageMemoryLock);
      if (tr && tr->Link == link) tr->Link = nullptr;
      FreeLinkParts(link);
      MemFree(link);
    }
    // Done after the lock is released: setting the title sends a message, and a window thread
    // waiting for this lock could not answer it.
    Retitle(target);
    return 0;
  }
  ImageRecord *sr = WindowRecord(link->source);
  if (!tr || !sr) return 0;
  int rc = ZE_OK;
  {
    Locked<CritSec> lock(g_imageMemoryLock);
    WindowLinkRecord *l = tr->Link;
    // Linking a target again reuses its record, so one target has at most one link.
    if (!l) l = (WindowLinkRecord *)MemCalloc(1, sizeof(WindowLinkRecord));
    if (!l) {
      ReportError(ZE_NOMEM, tr->FileName);
      return ZE_REPORTED;
    }
    // Must come before the record is overwritten, or the old maps and row would be leaked.
    FreeLinkParts(l);
    WindowLinkRecord copy = *link;
    // Buffers belong to one record only, so the caller's pointers are not taken over.
    copy.columnMap = copy.rowMap = nullptr;
    copy.sourceRow = nullptr;
    *l = copy;
    l->kind = KindOf(l->mode);
    l->sourceWidth = sr->Width, l->sourceHeight = sr->Height;
    l->sizeDiffers = sr->Width != tr->Width || sr->Height != tr->Height;
    tr->Link = l;
    if (l->sizeDiffers || l->offsetX || l->offsetY) {
      // The scratch row holds a whole source row at the larger pixel size. A link of equal sizes
      // without offsets reads directly and needs none.
      const int pb = std::max(std::max(sr->PixelBytes, tr->PixelBytes), 4);
      l->sourceRow = (uint8_t *)MemCalloc((size_t)sr->Width, (size_t)pb);
      if (!l->sourceRow) rc = ZE_NOMEM;
      // Only zooming needs maps; tiling and offsets compute their columns by wrapping.
      if (rc == ZE_OK && l->sizeDiffers && l->resize == LINK_ZOOM) {
        l->columnMap = (uint32_t *)MemCalloc((size_t)tr->Width, sizeof(uint32_t));
        l->rowMap = (uint32_t *)MemCalloc((size_t)tr->Height, sizeof(uint32_t));
        if (!l->columnMap || !l->rowMap) {
          rc = ZE_NOMEM;
        } else {
          // Target pixel (x, y) takes source pixel (columnMap[x], rowMap[y]).
          const int counts[2] = {tr->Width, tr->Height}, maxima[2] = {sr->Width - 1, sr->Height - 1};
          // Entry 0 of counts, maxima and maps is for columns and entry 1 for rows; ratios pairs
          // target with source width, then target with source height.
          const int ratios[4] = {tr->Width, sr->Width, tr->Height, sr->Height}, starts[2] = {0, 0};
          uint32_t *maps[2] = {l->columnMap, l->rowMap};
          ScaleRowSpans(counts, maxima, ratios, starts, maps);
        }
      }
    }
    if (rc != ZE_OK) {
      // A link missing a buffer is taken off the target before it is freed, still under the lock,
      // so no reader meets it. When relinking fails, the earlier link is gone too.
      tr->Link = nullptr;
      FreeLinkParts(l);
      MemFree(l);
    }
  }
  Retitle(target);
  if (rc != ZE_OK) {
    ReportError(rc, tr->FileName);
    return ZE_REPORTED;
  }
  return 0;
}

HWND WindowLinkSource(const WindowLinkRecord *link) { return link ? link->source : nullptr; }

namespace {

// A closing image ends its own link and every link that reads from its pane.
void EndLinksOfClosingImage(ImageRecord *r, HWND pane) {
  if (r->Link) SetWindowLink(r->Link, 0);
  // SetWindowLink clears this only if the target's window still leads to its record; clearing it
  // here as well leaves no pointer to a freed link.
  r->Link = nullptr;
  // A source keeps no list of its targets, so every image window is checked.
  for (HWND w : ImageWindows()) {
    ImageRecord *other = WindowRecord(w);
    if (other && other != r && other->Link && WindowLinkSource(other->Link) == pane) {
      SetWindowLink(other->Link, 0);
      other->Link = nullptr;
    }
  }
}

const ImageHooks kImageHooks = {nullptr, nullptr, EndLinksOfClosingImage};
// The comma expression registers the hooks during static initialisation; the variable exists only
// to make that call happen.
[[maybe_unused]] const bool s_hooksRegistered = (RegisterImageHooks(&kImageHooks), true);

}  // namespace

// Columns x0 to x1 are inclusive, in the target's coordinates, and row holds the target's pixels
// for them. Source pixels are gathered in the thread's own buffer first, so a failed read returns
// its error with row unchanged. Without a link or a source image it returns 0, also leaving row
// alone.
int GetLinkedSourceRow(HWND target, uint8_t *row, int x0, int x1, int y, unsigned flags) {
  // The whole read under the image-memory lock: the link (and the source's
  // record) cannot go away meanwhile.
  Locked<CritSec> lock(g_imageMemoryLock);
  ImageRecord *tr = WindowRecord(target);
  WindowLinkRecord *l = tr ? tr->Link : nullptr;
  ImageRecord *sr = l ? WindowRecord(l->source) : nullptr;
  if (!sr || !row) return 0;
  const int tb = tr->PixelBytes > 0 ? tr->PixelBytes : 4, sb = sr->PixelBytes > 0 ? sr->PixelBytes : 4;
  // A CMYK source into an RGB target (or the reverse) lays nothing: their
  // rows' layouts differ.
  if ((sb == 5) != (tb == 5)) return 0;
  // The gathered row is converted in place, so the buffer must fit the larger of the two pixel
  // sizes.
  const int pb = std::max(std::max(sb, tb), 4);
  flags |= NeighbourRows;
  const int n = x1 - x0 + 1;
  if (t_linkRow.size() < (size_t)n * (size_t)pb) t_linkRow.resize((size_t)n * (size_t)pb);
  uint8_t *out = t_linkRow.data();
  int rc = ZE_OK;
  if (!l->sizeDiffers && !l->offsetX && !l->offsetY) {
    rc = GetImageRows(l->source, out, x0, x1, y, flags);
  } else if (l->sizeDiffers && l->resize == LINK_ZOOM && l->columnMap && l->rowMap) {
    // Only source columns c0 to c1 are read, so map entries are rebased by c0: if c0 is 40 and a
    // pixel maps to column 46, it is at index 6 of sourceRow. Offsets play no part when zooming.
    // The scratch row is shared by all threads reading this link, and the lock keeps them from
    // overwriting each other.
    const int c0 = (int)l->columnMap[x0], c1 = (int)l->columnMap[x1];
    rc = GetImageRows(l->source, l->sourceRow, c0, c1, (int)l->rowMap[y], flags);
    for (int x = x0; rc == ZE_OK && x <= x1; x++)
      memcpy(out + (size_t)(x - x0) * sb, l->sourceRow + (size_t)((int)l->columnMap[x] - c0) * sb, (size_t)sb);
  } else {
    // Serves tiling and plain offsets. With a source 100 wide, x0 = 0 and an offset of -10, sx is
    // 90. Five pixels fit before the edge and are read directly; thirty do not, so the whole row
    // is read and c runs from 90 to 99, then from 0 to 19.
    const int sy = Wrap(y + l->offsetY, sr->Height), sx = Wrap(x0 + l->offsetX, sr->Width);
    if (sx + n <= sr->Width) {
      rc = GetImageRows(l->source, out, sx, sx + n - 1, sy, flags);
    } else {
      rc = GetImageRows(l->source, l->sourceRow, 0, sr->Width - 1, sy, flags);
      for (int i = 0, c = sx; rc == ZE_OK && i < n; i++, c = c + 1 == sr->Width ? 0 : c + 1)
        memcpy(out + (size_t)i * sb, l->sourceRow + (size_t)c * sb, (size_t)sb);
    }
  }
  if (rc != ZE_OK) return rc;
  // Conversion waits until the pixels are gathered, since the copies above step by the source's
  // pixel size and the overlay by the target's.
  if (sb != tb) ConvertPixelRow(out, n, sb, tb);
  int kind = l->kind;
  // Clears the colour bit: 15 becomes 14, which lays alpha alone, and 5 becomes 4, which lays
  // nothing.
  if (flags & LinkedOverlay) kind &= ~1;
  // Clears the alpha bit: 15 becomes 13, which lays colour alone, and 10 becomes 8, which lays
  // nothing.
  if (flags & 128) kind &= ~2;
  OverlayLinkedRow(row, out, n, tb, kind, false);
  return 0;
}

// ---- The dialog and the commands

namespace {

struct LinkDialog {
  WindowLinkRecord *link;
  // In step with the source list box: the selected entry's index is used here directly, so both
  // must be filled in the same order.
  std::vector<HWND> sources;
};

void FillControls(HWND dlg, LinkDialog &d) {
  WindowLinkRecord &l = *d.link;
  const int limit = g_MaxImageWidth;
  // An offset beyond the limit is dropped to 0, not held at the limit.
  if (l.offsetX < -limit || l.offsetX > limit) l.offsetX = 0;
  if (l.offsetY < -limit || l.offsetY > limit) l.offsetY = 0;
  for (int id : {(int)IDC_LINK_OFFSETX, (int)IDC_LINK_OFFSETY}) {
    int32_t range[2] = {-16384, 16384}, value = id == IDC_LINK_OFFSETX ? l.offsetX : l.offsetY;
    SendDlgItemMessageA(dlg, id, NCM_WHOLE, 4, (LPARAM)range);
    SendDlgItemMessageA(dlg, id, NCM_SETVALUE, 4, (LPARAM)&value);
  }
  ImageRecord *sr = WindowRecord(l.source), *tr = WindowRecord(l.target);
  l.sizeDiffers = sr && tr && (sr->Width != tr->Width || sr->Height != tr->Height);
  EnableWindow(GetDlgItem(dlg, IDC_LINK_ZOOM), l.sizeDiffers);
  EnableWindow(GetDlgItem(dlg, IDC_LINK_TILE), l.sizeDiffers);
  // Offsets apply to tiling or to images of equal size, so zooming between different sizes greys
  // them out.
  const bool offsets = l.resize == LINK_TILE || !l.sizeDiffers;
  EnableWindow(GetDlgItem(dlg, IDC_LINK_OFFSETX), offsets);
  EnableWindow(GetDlgItem(dlg, IDC_LINK_OFFSETY), offsets);
  SetDlgItemTextA(dlg, IDC_LINK_TARGET, tr ? tr->FileName : "");
}

void ChooseSource(HWND dlg, LinkDialog &d, int index) {
  // CB_GETCURSEL gives -1 when nothing is selected, which is rejected here.
  if (index < 0 || index >= (int)d.sources.size()) return;
  WindowLinkRecord &l = *d.link;
  l.source = d.sources[(size_t)index];
  ImageRecord *sr = WindowRecord(l.source);
  l.sourceWidth = sr ? sr->Width : 0, l.sourceHeight = sr ? sr->Height : 0;
  // Offsets chosen for the former source are not carried over to the new one.
  l.offsetX = l.offsetY = 0;
  FillControls(dlg, d);
}

INT_PTR CALLBACK LinkDialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  LinkDialog *d = (LinkDialog *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      d = (LinkDialog *)lParam;
      WindowLinkRecord &l = *d->link;
      CheckRadioButton(dlg, IDC_LINK_DEFAULT, IDC_LINK_ALPHATOIMAGE,
                       std::clamp<int>(l.mode, IDC_LINK_DEFAULT, IDC_LINK_ALPHATOIMAGE));
      CheckRadioButton(dlg, IDC_LINK_ZOOM, IDC_LINK_TILE, l.resize == LINK_TILE ? IDC_LINK_TILE : IDC_LINK_ZOOM);
      HWND combo = GetDlgItem(dlg, IDC_LINK_SOURCE);
      int selected = -1;
      for (HWND w : ListImageWindows()) {
        ImageRecord *r = WindowRecord(w);
        // An image cannot feed itself, and one held by a task is not offered.
        if (!r || r->Pane == l.target || ImageHeldByTask(r)) continue;
        if (d->sources.size() >= 256) break;
        // Taken before the push, so the present size is the index this pane is about to get.
        if (r->Pane == l.source) selected = (int)d->sources.size();
        d->sources.push_back(r->Pane);
        SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)r->FileName);
      }
      if (selected < 0 && !d->sources.empty()) selected = 0;
      SendMessageA(combo, CB_SETCURSEL, (WPARAM)selected, 0);
      // A link without a source takes the selected entry. One that has a source skips
      // ChooseSource, which would zero its offsets.
      if (!l.source && selected >= 0)
        ChooseSource(dlg, *d, selected);
      else
        FillControls(dlg, *d);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      WindowLinkRecord &l = *d->link;
      if (id >= IDC_LINK_DEFAULT && id <= IDC_LINK_ALPHATOIMAGE) {
        l.mode = id;
        return TRUE;
      }
      if (id == IDC_LINK_SOURCE && HIWORD(wParam) == CBN_SELCHANGE) {
        ChooseSource(dlg, *d, (int)SendDlgItemMessageA(dlg, IDC_LINK_SOURCE, CB_GETCURSEL, 0, 0));
        return TRUE;
      }
      if (id == IDC_LINK_ZOOM || id == IDC_LINK_TILE) {
        l.resize = id;
        // The choice between zoom and tile decides whether the offsets are enabled.
        FillControls(dlg, *d);
        return TRUE;
      }
      // Mode, resize and source were stored as they were chosen; only the offsets wait for OK. A
      // null answer counts as 0.
      if (id == IDOK) {
        for (int spin : {(int)IDC_LINK_OFFSETX, (int)IDC_LINK_OFFSETY}) {
          const int32_t *v = (const int32_t *)SendDlgItemMessageA(dlg, spin, NCM_GETVALUE, 4, 0);
          (spin == IDC_LINK_OFFSETX ? l.offsetX : l.offsetY) = v ? *v : 0;
        }
      }
      if (OptionsDialogButton(dlg, id, IDD_WINDOWLINK)) return TRUE;
      break;
    }
  }
  return FALSE;
}

}  // namespace

int WindowLinkDialog(HWND window, WindowLinkRecord *link) {
  Locked<CritSec> lock(g_dialogLock);
  // The dialog writes choices into its record straight away, so it gets a copy, and cancelling
  // simply drops that.
  WindowLinkRecord copy = *link;
  LinkDialog d{&copy, {}};
  if (RunDialogParam(g_instance, IDD_WINDOWLINK, window, LinkDialogProc, (LPARAM)&d) != 1) return 0;
  *link = copy;
  return 1;
}

int WindowLinkCmd(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  if (c.command == CMD_WindowUnlink) {
    if (c.record->Link) SetWindowLink(c.record->Link, 0);
    if (ThreadOptions().words[OB_TOOL] == CMD_ToolsBrush) ThreadOptions().windowLink.resize = LINK_ZOOM;
    NotifyImageChanged(c.window);
    RecordCommand(c, c.command);
    return 0;
  }
  // The options' link: the one the dialog last made, or what a queue line set.
  WindowLinkRecord &options = ThreadOptions().windowLink;
  // Built from zero, so it carries no buffers; a mode or resize of 0 in the options falls back to
  // the default link and zoom.
  WindowLinkRecord link = {};
  link.mode = options.mode ? options.mode : LINK_DEFAULT;
  link.resize = options.resize ? options.resize : LINK_ZOOM;
  link.offsetX = options.offsetX, link.offsetY = options.offsetY;
  link.target = c.pane;
  // A playing queue supplies the source from its line. Otherwise the present link's source is
  // preselected, or left null for the dialog to choose.
  if (QueuePlaying())
    link.source = options.source;
  else if (c.record->Link)
    link.source = c.record->Link->source;
  if (!QueueSkipsDialog() && WindowLinkDialog(c.pane, &link) != 1) return 0;
  ClearShowDialog();
  // Checked after the dialog because a skipped dialog may leave no source and a window may have
  // closed; nothing is then linked or recorded.
  if (!link.source || !WindowRecord(link.source)) return 0;
  SetWindowLink(&link, 1);
  if (ThreadOptions().words[OB_TOOL] == CMD_ToolsBrush) ToolEffectSetup(c.pane, &g_brushStroke, 1);
  NotifyImageChanged(c.window);
  // Kept without maps or row; the source only while the line is recorded.
  options = {link.mode, 0, link.resize, link.offsetX, link.offsetY, link.source, nullptr, nullptr, nullptr,
             0,         0, 0,           nullptr};
  RecordCommand(c, c.command);
  options.source = nullptr;
  return 0;
}

// ---- The queue

HWND FindImageWindowByName(const char *name, HWND excluded) {
  // Matters only when name is empty: the first image other than this one is returned. A given name
  // is compared without regard to case against file name and full path, and may match the excluded
  // window itself. Records are compared, so excluded may be a pane or its image window.
  const ImageRecord *skip = excluded ? WindowRecord(excluded) : nullptr;
  for (HWND w : ListImageWindows()) {
    ImageRecord *r = WindowRecord(w);
    if (!r || !r->Pane) continue;
    if (!name || !name[0]) {
      if (r != skip) return r->Pane;
    } else if (!lstrcmpiA(r->FileName, name) || !lstrcmpiA(r->FilePath, name)) {
      return r->Pane;
    }
  }
  return nullptr;
}

int WindowLinkQueueHook(HWND window, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (!o) return QR_DISPATCH;
  WindowLinkRecord &link = o->windowLink;
  switch (mode) {
    // Forgets any earlier source, so a line that names none fails at QH_PARSED instead of reusing
    // an old window.
    case QH_TOKEN: link.source = nullptr; return QR_DISPATCH;
    case QH_PARAM: {
      // The source by its file name, which wildcards, loop numbers and list
      // entries name as they name a file: the window of the current match.
      char name[MAX_PATH];
      if (int r = QueueHookParamName(queue, name, sizeof name, true)) return r;
      link.source = FindImageWindowByName(name, window);
      return QR_DISPATCH;
    }
    case QH_PARSED:
      if (!link.source || !IsWindow(link.source) || !WindowRecord(link.source)) {
        CopyText(queue->errorText, sizeof queue->errorText, "Link Source Window Not Found");
        return QR_SYNTAX;
      }
      return QR_DISPATCH;
    case QH_FORMAT: {
      const ImageRecord *r = link.source ? WindowRecord(link.source) : nullptr;
      QueueHookFormatText(queue, "SOURCE=", r ? r->FileName : "");
      return QR_DISPATCH;
    }
    default: return QR_DISPATCH;
  }
}
