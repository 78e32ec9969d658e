// The effect preview pane: reading the chosen area of the image into a
// buffer fitted to the picture control, rendering it through the engine's
// buffer mode, and the subclass of the effect dialog that carries it (system
// menu with the Calculate popup, resizing, clean-up).
#include "effects/preview/preview.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/display/view.h"
#include "core/memory/imagemem.h"
#include "core/settings/settings.h"
#include "platform/zaraz/zaraz.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The preview whose render runs now; renders run inline on the
// user-interface thread, one at a time.
PreviewInfo *s_rendering;

// Parallel to kCalcNames by index. The values serve three ways: as the stored OB_CALCMODE, as menu
// command ids and as the ids matched in WM_SYSCOMMAND, so a reordering must change both tables
// alike.
const int kCalcModes[9] = {CalculateNormal,        CalculateAdd,     CalculateDarker,   CalculateDifference,
                           CalculateDouble,        CalculateLighter, CalculateMultiply, CalculateSubtractSource,
                           CalculateSubtractTarget};
const char *const kCalcNames[9] = {"&Normal",  "&Add",      "&Darker",          "Di&fference",     "Dou&ble Expose",
                                   "&Lighter", "&Multiply", "&Subtract Source", "Subtract &Target"};

// The row callbacks receive just a window, so the preview is found through s_rendering and
// accepted when the window belongs to the same image. Outside a render this gives null.
PreviewInfo *Rendering(HWND window) {
  ImageRecord *r = WindowRecord(window);
  return s_rendering && r && s_rendering->image == r ? s_rendering : nullptr;
}

// Bounds of a callback's span inside a w x h buffer.
bool InBuffer(const PreviewInfo *p, int x0, int x1, int y) {
  // x1 is inclusive, hence x1 < width. A span that sticks out anywhere fails as a whole; the
  // callbacks skip it instead of clipping it.
  return x0 >= 0 && x1 < p->width && x0 <= x1 && y >= 0 && y < p->height;
}

// The casts come before the multiplications so that a large buffer is computed in size_t and not
// in int.
size_t Offset(const PreviewInfo *p, int x, int y) {
  return ((size_t)y * (size_t)p->width + (size_t)x) * (size_t)p->pixelBytes;
}

// The fitted buffer size of an aw x ah area in a cw x ch control: never
// enlarged, proportions kept.
void FitSize(int aw, int ah, int cw, int ch, int *w, int *h) {
  // A collapsed control still counts as one pixel each way, so neither result can become zero.
  cw = std::max(cw, 1), ch = std::max(ch, 1);
  if (aw <= cw && ah <= ch) {
    *w = aw, *h = ah;
    return;
  }
  // Cross-multiplying compares the two aspect ratios without division, in 64 bits. A 400 x 200
  // area in a 100 x 100 control gives 40000 >= 20000, so the width fills the control and the
  // height is 200 * 100 / 400 = 50. For 1000 x 2 the height would divide down to 0 and is raised
  // to 1.
  if ((int64_t)aw * ch >= (int64_t)ah * cw) {
    *w = cw;
    *h = (int)std::max<int64_t>(1, (int64_t)ah * cw / aw);
  } else {
    *h = ch;
    *w = (int)std::max<int64_t>(1, (int64_t)aw * ch / ah);
  }
}

// 8.8 fixed-point step from n source pixels to m buffer pixels.
int32_t Step(int n, int m) { return (int32_t)(((int64_t)n * 256 + m / 2) / m); }

// Reads area (image coordinates, row 0 the bottom row) of pane's image,
// pixels of pb bytes, scaled into a buffer fitted to a cw x ch picture;
// linked: through the window link instead.
int ReadFitted(HWND pane, int pb, const PixelRect &area, int cw, int ch, bool linked, std::vector<uint8_t> &out,
               int *ow, int *oh) {
  // The rectangle's edges are inclusive, so an area with left equal to right is one pixel wide. An
  // inverted rectangle is refused here, before any size is computed from it.
  const int aw = area.right - area.left + 1, ah = area.bottom - area.top + 1;
  if (aw < 1 || ah < 1) return ZE_REPORTED;
  int w, h;
  FitSize(aw, ah, cw, ch, &w, &h);
  std::vector<uint8_t> buffer, row;
  std::vector<int32_t> columns;
  try {
    buffer.resize((size_t)w * h * pb);
    row.resize((size_t)aw * pb);
    columns.resize((size_t)w);
  } catch (const std::bad_alloc &) {
    ReportAssert();
    return ZE_REPORTED;
  }
  // Steps are source pixels per buffer pixel times 256, rounded to nearest: 400 pixels into 100
  // give 1024, that is 4.0, so buffer column 3 takes source column 12.
  const int32_t sx = Step(aw, w), sy = Step(ah, h);
  // The column choice is the same for every row, so it is worked out once. The clamp matters when
  // the step was rounded up, since that error grows with i and could pass the last source pixel.
  for (int i = 0; i < w; i++) columns[(size_t)i] = std::min(aw - 1, (int)(((int64_t)i * sx) >> 8));
  HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  int rc = ZE_OK;
  const unsigned flags = GR_DIRECTFILE | GR_DIRECTSPILL | GR_NOUNDO;
  for (int j = 0; j < h && rc == ZE_OK; j++) {
    // Asked before each row, so a click or Esc ends a long read early; the caller's buffer is
    // untouched at that point.
    if (PreviewAbortCheck(j)) {
      rc = ZE_CANCELLED;
      break;
    }
    // Nearest-row sampling: one source row is read per buffer row and the rows between are
    // skipped. top is the lowest row number, so j = 0 is the bottom row of the area.
    const int y = area.top + std::min(ah - 1, (int)(((int64_t)j * sy) >> 8));
    if (linked) {
      rc = GetImageRows(pane, row.data(), area.left, area.right, y, flags);
      // Runs after a successful read of the image's own row, into the same row buffer, which is
      // then sampled like an unlinked one.
      if (rc == ZE_OK) rc = GetLinkedSourceRow(pane, row.data(), area.left, area.right, y, flags);
    } else {
      rc = GetImageRows(pane, row.data(), area.left, area.right, y, flags);
    }
    uint8_t *d = buffer.data() + (size_t)j * w * pb;
    for (int i = 0; i < w; i++) memcpy(d + (size_t)i * pb, row.data() + (size_t)columns[(size_t)i] * pb, (size_t)pb);
  }
  SetCursor(old);
  if (rc != ZE_OK) return rc;
  // The result is handed over after the last row succeeded, so a failed or cancelled read leaves
  // the caller's old pixels and size intact. The swap replaces the vector's storage, so pointers
  // into the old one must be set again.
  out.swap(buffer);
  *ow = w, *oh = h;
  return ZE_OK;
}

int ReadArea(PreviewInfo *p, const PixelRect &area, bool linked, std::vector<uint8_t> &out, int *ow, int *oh) {
  int cw, ch;
  PreviewControlSize(p->picture, &cw, &ch);
  return ReadFitted(p->pane, p->pixelBytes, area, cw, ch, linked, out, ow, oh);
}

// Mode 1's area: the whole image (fit), else the part the window shows.
PixelRect FirstArea(const PreviewInfo *p) {
  const ImageRecord *r = p->image;
  PixelRect whole{0, 0, r->Width - 1, r->Height - 1};
  if ((p->flags & (PV_FIT | PV_IGNOREVIEW)) || !p->pane) return whole;
  RECT client{}, image{};
  GetClientRect(p->pane, &client);
  WindowToImageRect(r, &client, &image);
  // The converted corners may come in either order, so min and max sort them before clamping to
  // the image. With image.top 300 and image.bottom 100 the area runs from row 100 to row 300.
  PixelRect a{(int32_t)std::max(0L, std::min(image.left, image.right)),
              (int32_t)std::max(0L, std::min(image.top, image.bottom)),
              (int32_t)std::min((LONG)r->Width - 1, std::max(image.left, image.right)),
              (int32_t)std::min((LONG)r->Height - 1, std::max(image.top, image.bottom))};
  // Nothing of the image lies in the window, so the clamped rectangle is inverted; the whole image
  // is used instead.
  if (a.right < a.left || a.bottom < a.top) return whole;
  return a;
}

// Fills either the area buffers or the view buffers and makes them the current source. If the main
// read fails, source, size and rectangles stay as they were.
int ReadSource(PreviewInfo *p, const PixelRect &area, bool view) {
  std::vector<uint8_t> &pixels = view ? p->view : p->area;
  int32_t &w = view ? p->viewWidth : p->areaWidth, &h = view ? p->viewHeight : p->areaHeight;
  int rc = ReadArea(p, area, false, pixels, &w, &h);
  if (rc != ZE_OK) return rc;
  std::vector<uint8_t> &linked = view ? p->viewLinked : p->areaLinked;
  // Cleared after the main read has succeeded, so linked pixels of an earlier area never pair with
  // the new source.
  linked.clear();
  if (p->image->Link) {
    int lw = 0, lh = 0;
    p->flags |= PV_LINKED;
    rc = ReadArea(p, area, true, linked, &lw, &lh);
    p->flags &= ~PV_LINKED;
    // A failed linked read does not fail the whole: the function still returns ZE_OK, p->linked
    // becomes null and PreviewGetLinkedRows answers ZE_REPORTED.
    if (rc != ZE_OK) linked.clear();
  }
  // source and linked point into the vectors and own nothing. They have to be set after the reads,
  // which swap in new storage.
  p->source = pixels.data();
  p->width = w, p->height = h;
  p->linked = linked.empty() ? nullptr : linked.data();
  p->shown = area;
  if (!view) p->chosen = area;
  // A view read changes neither chosen nor PV_AREACURRENT, so mode 2 can go back to the area
  // buffer without reading the image again.
  p->flags |= PV_SOURCENEW | (view ? 0u : PV_AREACURRENT);
  return ZE_OK;
}

}  // namespace

// The alpha tint of an image in MaskBuild over the rendered pixels.
void TintByMask(uint8_t *pixels, size_t n, int pb) {
  // The entries follow the byte order of the pixels: blue, green, red for 4-byte pixels and
  // yellow, magenta, cyan, black for 5-byte ones.
  uint8_t colour[4];
  if (pb == 5) {
    colour[0] = g_MaskOverlayColor.yellow, colour[1] = g_MaskOverlayColor.magenta;
    colour[2] = g_MaskOverlayColor.cyan, colour[3] = g_MaskOverlayColor.black;
  } else {
    colour[0] = g_MaskOverlayColor.blue, colour[1] = g_MaskOverlayColor.green, colour[2] = g_MaskOverlayColor.red;
    colour[3] = 0;
  }
  const int trans = g_MaskOverlayTrans & 255;
  for (size_t i = 0; i < n; i++) {
    uint8_t *px = pixels + i * pb;
    // The last byte of the pixel is its alpha and sets the tint's strength. Alpha 255 with trans
    // 128 gives k = 128, and a colour of 200 over a value of 100 then becomes (25600 + 12700 +
    // 255) >> 8 = 150. Alpha 0 gives k = 0, which leaves the pixel exactly as it was.
    const int k = (px[pb - 1] * trans + 255) >> 8;
    for (int c = 0; c < pb - 1; c++) px[c] = (uint8_t)((colour[c] * k + px[c] * (255 - k) + 255) >> 8);
  }
}

void ShowPreviewPixels(HWND picture, uint8_t *pixels, int w, int h, int pb) {
  if (pb == 5) {
    // Packed to the four ink bytes for the picture box.
    const size_t n = (size_t)w * h;
    // Works in place because it runs forward and the target i * 4 never lies past the source i *
    // 5. The two ranges can overlap, as bytes 4 to 7 and 5 to 8 do for i = 1, hence memmove. The
    // fifth byte, alpha, is dropped.
    for (size_t i = 0; i < n; i++) memmove(pixels + i * 4, pixels + i * 5, 4);
  }
  PictureBoxImage img{};
  img.flags = PBF_PIXELS | PBF_CENTRE | PBF_FRAME | (pb == 5 ? PBF_CMYK : 0u);
  img.pixels = pixels;
  img.bitsPerPixel = 32;
  img.width = w, img.height = h;
  SendMessageA(picture, PBM_SETPICTURE, 0, (LPARAM)&img);
}

int DrawPreviewImage(HWND pane, HWND dialog, const PixelRect *rect, std::vector<uint8_t> *pixels, SIZE *size) {
  const ImageRecord *r = WindowRecord(pane);
  HWND picture = dialog ? GetDlgItem(dialog, IDC_PREVIEWIMAGE) : nullptr;
  if (!r || !picture || !pixels || !size || r->Width < 1 || r->Height < 1) return ZE_REPORTED;
  const PixelRect whole{0, 0, r->Width - 1, r->Height - 1};
  PixelRect area = rect ? *rect : whole;
  // Clamping can invert a rectangle that lies outside the image; ReadFitted then refuses it with
  // ZE_REPORTED.
  area.left = std::max(area.left, 0), area.top = std::max(area.top, 0);
  area.right = std::min(area.right, whole.right), area.bottom = std::min(area.bottom, whole.bottom);
  int cw, ch, w = 0, h = 0;
  PreviewControlSize(picture, &cw, &ch);
  const int rc = ReadFitted(pane, r->PixelBytes == 5 ? 5 : 4, area, cw, ch, false, *pixels, &w, &h);
  if (rc != ZE_OK) return rc;
  size->cx = w, size->cy = h;
  return ZE_OK;
}

namespace {

void ShowNothing(PreviewInfo *p) {
  PictureBoxImage img{};
  img.resourceName = "BMP_OF_NOTHUMBNAIL";
  img.flags = PBF_CENTRE | PBF_FRAME;
  SendMessageA(p->picture, PBM_SETPICTURE, 0, (LPARAM)&img);
}

// Applies the effect to a scratch copy of the source and sends the result to the picture box. The
// image is not written, and the next render starts again from the same unprocessed source.
int Render(PreviewInfo *p) {
  if (!p->picture) return ZE_OK;
  if (p->flags & PV_DISABLED) {
    // No thumbnails are kept for images yet: the empty picture stands for one.
    ShowNothing(p);
    return ZE_OK;
  }
  // Nothing has been read yet, or mode 6 has freed it. This counts as success, so a setting may
  // change before the first read.
  if (!p->source || p->width < 1 || p->height < 1) return ZE_OK;
  const int pb = p->pixelBytes;
  const size_t bytes = (size_t)p->width * p->height * pb;
  try {
    // The effect reads and writes this copy while source keeps the pixels before the effect, which
    // PreviewGetUndoRows serves.
    p->work.assign(p->source, p->source + bytes);
  } catch (const std::bad_alloc &) {
    ReportAssert();
    return ZE_REPORTED;
  }
  HCURSOR old = SetCursor(LoadCursorA(nullptr, (p->flags & PV_REFRESHING) ? IDC_WAIT : IDC_APPSTARTING));
  ApplyBuffer buffer{};
  buffer.read = PreviewGetRows;
  buffer.readUndo = PreviewGetUndoRows;
  buffer.readLinked = PreviewGetLinkedRows;
  buffer.write = PreviewPutRows;
  buffer.abort = PreviewAbortCheck;
  buffer.params = p->params;
  buffer.extra = p->extra;
  buffer.flags = p->flags & (PV_PROGRESS | PV_CAPTION);
  // The effect works in buffer coordinates from 0, not in image coordinates. PreviewScaleToBuffer
  // converts positions given in image pixels.
  const PixelRect rect{0, 0, p->width - 1, p->height - 1};
  // Must be set before ApplyEffect, because the callbacks find their buffers through it and fail
  // without it. It is cleared straight afterwards.
  s_rendering = p;
  // A render stopped by Esc or a click shows what was computed so far.
  const int rc = ApplyEffect(p->pane, &rect, CoverageBuffer, p->command, nullptr, &buffer);
  s_rendering = nullptr;
  // Tinted after the effect and on the scratch copy, so the mask colour is never fed into the
  // effect. It has to precede the display, which packs 5-byte pixels and loses their alpha.
  if (p->image->MaskMode == MASK_BUILD) TintByMask(p->work.data(), (size_t)p->width * p->height, pb);
  ShowPreviewPixels(p->picture, p->work.data(), p->width, p->height, pb);
  p->flags &= ~PV_SOURCENEW;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(p->work);
  SetCursor(old);
  return rc == ZE_CANCELLED ? ZE_OK : rc;
}

// ---- The dialog's subclass

void BuildSystemMenu(HWND dialog, const PreviewInfo *p) {
  // With FALSE Windows returns this window's own copy of the menu, so other windows keep theirs.
  HMENU menu = GetSystemMenu(dialog, FALSE);
  if (!menu) return;
  DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND);
  DeleteMenu(menu, SC_TASKLIST, MF_BYCOMMAND);
  HMENU calc = CreatePopupMenu();
  // A stored mode of 0 counts as Normal, so one entry is ticked.
  const int current = ThreadOptions().words[OB_CALCMODE] ? ThreadOptions().words[OB_CALCMODE] : CalculateNormal;
  for (int i = 0; i < 9; i++) {
    AppendMenuA(calc, MF_STRING | (kCalcModes[i] == current ? MF_CHECKED : 0u), (UINT_PTR)kCalcModes[i], kCalcNames[i]);
    if (i == 0) AppendMenuA(calc, MF_SEPARATOR, 0, nullptr);
  }
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_POPUP | MF_STRING, (UINT_PTR)calc, "Ca&lculate");
  AppendMenuA(menu, MF_STRING, IDM_PREVIEWTOGGLE, (p->flags & PV_DISABLED) ? "Enable &Preview" : "Disable &Preview");
  AppendMenuA(menu, MF_STRING, IDM_PREVIEWOPTIONS, "Preview Options...");
}

void TickCalcMode(HWND dialog) {
  HMENU menu = GetSystemMenu(dialog, FALSE);
  const int current = ThreadOptions().words[OB_CALCMODE];
  // By command, CheckMenuItem also searches submenus, so the ids are found inside the Calculate
  // popup from the top menu.
  for (int mode : kCalcModes)
    CheckMenuItem(menu, (UINT)mode, MF_BYCOMMAND | (mode == current ? MF_CHECKED : MF_UNCHECKED));
}

// Grows the picture by the dialog's growth and moves the controls right of
// or below it along.
void Relayout(HWND dialog, PreviewInfo *p, int cx, int cy) {
  // Growth is measured against the client size stored after the last layout. If the client goes
  // from 400 to 450 wide, the picture gains 50 and a control at 210, right of a picture ending at
  // 200, moves to 260.
  const int dx = cx - (p->lastClient.right - p->lastClient.left), dy = cy - (p->lastClient.bottom - p->lastClient.top);
  if (!dx && !dy) return;
  RECT pic{};
  // Taken before the loop: the picture itself is resized there, and the other controls must be
  // compared with its old edges.
  GetWindowRect(p->picture, &pic);
  MapWindowPoints(nullptr, dialog, (POINT *)&pic, 2);
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, dialog, (POINT *)&r, 2);
    if (c == p->picture) {
      SetWindowPos(c, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy, SWP_NOZORDER | SWP_NOMOVE);
      continue;
    }
    const int mx = r.left >= pic.right ? dx : 0, my = r.top >= pic.bottom ? dy : 0;
    if (mx || my) SetWindowPos(c, nullptr, r.left + mx, r.top + my, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  }
  GetClientRect(dialog, &p->lastClient);
  InvalidateRect(dialog, nullptr, TRUE);
  // The picture's new size needs a new fit, so the image is read again. During the placement in
  // AttachPreview there is no source yet and this is skipped.
  if (p->source) UpdatePreview(p, 5);
}

LRESULT CALLBACK PreviewDlgSubclassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  PreviewInfo *p = DialogPreview(dialog);
  if (!p) return DefWindowProcA(dialog, message, wParam, lParam);
  // Copied out because WM_DESTROY deletes p and still has to pass the message on.
  WNDPROC old = p->oldProc;
  switch (message) {
    case WM_SYSCOMMAND: {
      const UINT id = (UINT)wParam;
      for (int mode : kCalcModes)
        if ((UINT)mode == id) {
          PreviewSetCalcMode(dialog, mode);
          return 0;
        }
      if (id == IDM_PREVIEWTOGGLE) {
        PreviewSetDisabled(dialog, !(p->flags & PV_DISABLED));
        return 0;
      }
      if (id == IDM_PREVIEWOPTIONS) {
        OpenPreviewOptions(dialog);
        return 0;
      }
      break;
    }
    case WM_GETMINMAXINFO: {
      // The old procedure goes first so that its answer cannot overwrite the minimum size set
      // below.
      LRESULT r = CallWindowProcA(old, dialog, message, wParam, lParam);
      MINMAXINFO *mm = (MINMAXINFO *)lParam;
      mm->ptMinTrackSize.x = p->firstWindow.right - p->firstWindow.left;
      mm->ptMinTrackSize.y = p->firstWindow.bottom - p->firstWindow.top;
      return r;
    }
    case WM_SIZE:
      // A minimized window reports no useful client size; laying out for it would shrink the
      // picture.
      if (wParam != SIZE_MINIMIZED) Relayout(dialog, p, LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_PREVIEW && (HWND)lParam == p->picture) {
        // The picture's mouse and key notifications drive the area choice.
        const int code = HIWORD(wParam);
        if (code == PBN_PRESS || code == PBN_RELEASE || code == PBN_CONTEXT || code == PBN_DOUBLE ||
            code == PBN_ENTER || code == PBN_KEY) {
          const int key = code == PBN_KEY ? (int)SendMessageA(p->picture, PBM_GETKEY, 0, 0) : 0;
          TrackPreviewArea(dialog, code, key, p);
          return 0;
        }
        break;
      }
      // Must come before the plain OK and Cancel handling below, which would otherwise restore or
      // apply options and let the dialog close during the choice.
      if (PreviewAreaDialog() == dialog && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        // Held back while the area is chosen: OK takes it as Enter would,
        // Cancel ends the choice as Esc would.
        TrackPreviewArea(dialog, PBN_KEY, LOWORD(wParam) == IDOK ? VK_RETURN : VK_ESCAPE, p);
        return 0;
      }
      // The options are put back before the message reaches the dialog's own procedure, which is
      // called after the switch.
      if (LOWORD(wParam) == IDCANCEL) {
        // Cancel leaves the options as they were when the dialog opened.
        ThreadOptions().words[OB_CALCMODE] = p->calcAtAttach;
        ThreadOptions().words[OB_TRANSPARENCY] = p->transparencyAtAttach;
      } else if (LOWORD(wParam) == IDOK && ThreadOptions().words[OB_TRANSPARENCY] != p->transparencyAtAttach) {
        // The transparency chosen here becomes the tools' own.
        PostMessageA(g_frame, WM_COMMAND, CMD_ApplyTransparency, 0);
      }
      break;
    // The order matters: the area choice and the options window are ended while the preview still
    // exists, then the placement is stored, the buffers are freed and AttachPreview deletes p.
    // After that only the local old may be used.
    case WM_DESTROY: {
      if (PreviewAreaDialog() == dialog) EndPreviewArea();
      if (PreviewOptionsWindow() && GetWindow(PreviewOptionsWindow(), GW_OWNER) == dialog) ClosePreviewOptions();
      // A minimized window's rectangle is not its normal place, so the stored one is left alone.
      if (p->placeKey && !IsIconic(dialog)) {
        RECT r{};
        GetWindowRect(dialog, &r);
        p->placeKey[0] = r.left, p->placeKey[1] = r.top, p->placeKey[2] = r.right, p->placeKey[3] = r.bottom;
      }
      UpdatePreview(p, 6);
      AttachPreview(dialog, nullptr, 0);
      return CallWindowProcA(old, dialog, message, wParam, lParam);
    }
  }
  return CallWindowProcA(old, dialog, message, wParam, lParam);
}

}  // namespace

void PreviewSetCalcMode(HWND dialog, int mode) {
  PreviewInfo *p = DialogPreview(dialog);
  if (!p) return;
  ThreadOptions().words[OB_CALCMODE] = mode;
  TickCalcMode(dialog);
  // Mode 4 renders from the pixels already held, without reading the image.
  UpdatePreview(p, 4);
}

void PreviewSetTransparency(HWND dialog, int transparency) {
  PreviewInfo *p = DialogPreview(dialog);
  if (!p) return;
  p->transparency = transparency < 0 ? 0 : transparency > 255 ? 255 : transparency;
  ThreadOptions().words[OB_TRANSPARENCY] = p->transparency;
  UpdatePreview(p, 4);
}

void PreviewSetDisabled(HWND dialog, bool disabled) {
  PreviewInfo *p = DialogPreview(dialog);
  if (!p) return;
  // The flag is changed before the update, so Render shows the empty picture or the effect
  // accordingly. The menu text names the opposite action, the one a click would perform next.
  p->flags = disabled ? p->flags | PV_DISABLED : p->flags & ~PV_DISABLED;
  ModifyMenuA(GetSystemMenu(dialog, FALSE), IDM_PREVIEWTOGGLE, MF_BYCOMMAND | MF_STRING, IDM_PREVIEWTOGGLE,
              disabled ? "Enable &Preview" : "Disable &Preview");
  UpdatePreview(p, 4);
}

void PreviewControlSize(HWND picture, int *w, int *h) {
  // Starts as zeros, so if the call fails the size comes out as 1 x 1. A client width of 104 gives
  // 100.
  RECT rc{};
  GetClientRect(picture, &rc);
  *w = std::max(1L, rc.right - rc.left - 4);
  *h = std::max(1L, rc.bottom - rc.top - 4);
}

PreviewInfo *DialogPreview(HWND dialog) { return dialog ? (PreviewInfo *)GetPropA(dialog, PREVIEW_PROP) : nullptr; }

bool EffectDialogButton(HWND dialog, int id, int command) {
  if (id == IDOK || id == IDCANCEL) {
    EndDialog(dialog, id == IDOK ? 1 : 2);
    return true;
  }
  if (id == IDC_HELPBUTTON) {
    ShowHelpContext((UINT)command);
    return true;
  }
  return false;
}

int AttachPreview(HWND dialog, const PreviewAttach *attach, int on) {
  if (!on) {
    PreviewInfo *p = DialogPreview(dialog);
    if (!p) return 0;
    // The property goes first, so messages arriving from here on no longer find the preview. A
    // second detach finds none and returns 0.
    RemovePropA(dialog, PREVIEW_PROP);
    SetWindowLongPtrA(dialog, GWLP_WNDPROC, (LONG_PTR)p->oldProc);
    if (s_rendering == p) s_rendering = nullptr;
    delete p;
    return 1;
  }
  ImageRecord *r = attach ? WindowRecord(attach->pane) : nullptr;
  // A second attach is refused: oldProc would then be PreviewDlgSubclassProc itself, which would
  // call itself without end.
  if (!dialog || !r || DialogPreview(dialog)) return 0;
  // The parentheses zero the plain members, so source, linked and the sizes start empty, as Render
  // and Relayout expect.
  PreviewInfo *p = new (std::nothrow) PreviewInfo();
  if (!p) {
    ReportAssert();
    return 0;
  }
  p->image = r;
  p->pane = r->Pane ? r->Pane : attach->pane;
  p->pixelBytes = r->PixelBytes == 5 ? 5 : 4;
  p->picture = GetDlgItem(dialog, IDC_PREVIEW);
  p->dialogData = attach->dialogData;
  p->command = attach->command;
  // params and extra are kept as pointers and handed to each render, so edits to the dialog's
  // blocks show at the next update. Both must outlive the preview.
  p->params = attach->params;
  p->extra = attach->extra;
  p->flags = attach->flags & (PV_FIT | PV_DISABLED | PV_IGNOREVIEW);
  // Written again on WM_DESTROY, so these four integers must stay valid until the dialog is gone.
  p->placeKey = attach->placeKey;
  const OptionBlock &o = ThreadOptions();
  // Cancel restores both values from here, and OK compares the transparency with its value here to
  // see whether it changed.
  p->calcAtAttach = o.words[OB_CALCMODE];
  p->transparencyAtAttach = o.words[OB_TRANSPARENCY];
  p->transparency = o.words[OB_TRANSPARENCY];
  // Done before the menu and the window procedure are touched, so on failure deleting p is the
  // whole clean-up.
  if (!SetPropA(dialog, PREVIEW_PROP, (HANDLE)p)) {
    delete p;
    return 0;
  }
  BuildSystemMenu(dialog, p);
  // Both rectangles are taken before the placement: the first becomes the smallest size allowed,
  // the second the base for the growth the placement causes.
  GetWindowRect(dialog, &p->firstWindow);
  GetClientRect(dialog, &p->lastClient);
  // Subclassed before the placement, whose resize lays the controls out.
  p->oldProc = (WNDPROC)SetWindowLongPtrA(dialog, GWLP_WNDPROC, (LONG_PTR)PreviewDlgSubclassProc);
  if (p->placeKey) {
    RECT place{p->placeKey[0], p->placeKey[1], p->placeKey[2], p->placeKey[3]};
    PlaceWindow(dialog, &place);
  }
  return 1;
}

int UpdatePreview(PreviewInfo *p, int mode) {
  if (!p) return ZE_OK;
  int rc = ZE_OK;
  switch (mode) {
    case 1: rc = ReadSource(p, FirstArea(p), false); break;
    case 2:
      // The chosen area is still in its buffer, so going back to it just sets the pointers and
      // sizes again; otherwise it is read anew.
      if (p->flags & PV_AREACURRENT) {
        p->source = p->area.data();
        p->width = p->areaWidth, p->height = p->areaHeight;
        p->linked = p->areaLinked.empty() ? nullptr : p->areaLinked.data();
        p->shown = p->chosen;
        p->flags |= PV_SOURCENEW;
      } else {
        rc = ReadSource(p, p->chosen, false);
      }
      break;
    case 3: rc = ReadSource(p, p->shown, true); break;
    case 5: {
      // The image may have changed size: keep the area inside it.
      const ImageRecord *r = p->image;
      PixelRect a = p->shown;
      a.left = std::max(0, a.left), a.top = std::max(0, a.top);
      a.right = std::min(r->Width - 1, a.right), a.bottom = std::min(r->Height - 1, a.bottom);
      if (a.right < a.left || a.bottom < a.top) a = PixelRect{0, 0, r->Width - 1, r->Height - 1};
      // Tells from the source pointer which buffer is on show, so the new read fills the same one.
      // It must be settled before ReadSource changes that pointer.
      const bool view = p->source && p->source == p->view.data() && !p->view.empty();
      rc = ReadSource(p, a, view);
      break;
    }
    case 6:
      std::vector<uint8_t>().swap(p->area);
      std::vector<uint8_t>().swap(p->view);
      std::vector<uint8_t>().swap(p->areaLinked);
      std::vector<uint8_t>().swap(p->viewLinked);
      std::vector<uint8_t>().swap(p->work);
      // These pointed into the vectors just freed. With source null, a later render does nothing.
      p->source = p->linked = nullptr;
      p->width = p->height = 0;
      p->flags &= ~(PV_AREACURRENT | PV_SOURCENEW);
      return ZE_OK;
    default: break;
  }
  // A failed read leaves the previous picture shown.
  if (rc != ZE_OK && rc != ZE_CANCELLED) return rc;
  // Reached after a cancelled read too; the source is then still the earlier one, and it is
  // rendered again. Mode 4 and unknown modes come here without reading.
  return Render(p);
}

// Serves the scratch copy, so the effect sees what it has already written. For a span outside the
// buffer, row is left unchanged and ZE_OK is still returned.
int PreviewGetRows(HWND window, uint8_t *row, int x0, int x1, int y, unsigned) {
  PreviewInfo *p = Rendering(window);
  if (!p) return ZE_REPORTED;
  if (InBuffer(p, x0, x1, y)) memcpy(row, p->work.data() + Offset(p, x0, y), (size_t)(x1 - x0 + 1) * p->pixelBytes);
  return ZE_OK;
}

int PreviewGetUndoRows(HWND window, uint8_t *row, int x0, int x1, int y, unsigned) {
  PreviewInfo *p = Rendering(window);
  if (!p) return ZE_REPORTED;
  if (InBuffer(p, x0, x1, y)) memcpy(row, p->source + Offset(p, x0, y), (size_t)(x1 - x0 + 1) * p->pixelBytes);
  return ZE_OK;
}

int PreviewGetLinkedRows(HWND window, uint8_t *row, int x0, int x1, int y, unsigned) {
  PreviewInfo *p = Rendering(window);
  if (!p || !p->linked) return ZE_REPORTED;
  if (InBuffer(p, x0, x1, y)) memcpy(row, p->linked + Offset(p, x0, y), (size_t)(x1 - x0 + 1) * p->pixelBytes);
  return ZE_OK;
}

// Writes go to the scratch copy; a span outside the buffer is dropped without an error.
int PreviewPutRows(HWND window, const uint8_t *row, int x0, int x1, int y, unsigned) {
  PreviewInfo *p = Rendering(window);
  if (!p) return ZE_REPORTED;
  if (InBuffer(p, x0, x1, y)) memcpy(p->work.data() + Offset(p, x0, y), row, (size_t)(x1 - x0 + 1) * p->pixelBytes);
  return ZE_OK;
}

void PreviewScaleToBuffer(HWND window, int32_t xy[2]) {
  const PreviewInfo *p = Rendering(window);
  if (!p) return;
  // Inclusive edges again: an area from 0 to 399 is 400 wide, so with a 100-pixel buffer an x of
  // 40 becomes 10. The 64-bit products keep large offsets from overflowing.
  const int64_t aw = (int64_t)p->shown.right - p->shown.left + 1, ah = (int64_t)p->shown.bottom - p->shown.top + 1;
  if (aw > 0) xy[0] = (int32_t)(xy[0] * (int64_t)p->width / aw);
  if (ah > 0) xy[1] = (int32_t)(xy[1] * (int64_t)p->height / ah);
}

int PreviewAbortCheck(int) {
  MSG m;
  // The press stays in the queue for its window, so later checks also answer 1 until the message
  // loop has taken it.
  if (PeekMessageA(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE)) return 1;
  if (PeekMessageA(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_NOREMOVE) && m.wParam == VK_ESCAPE) {
    // The Esc release is removed, so it stops one operation and is not met again by the next
    // check.
    PeekMessageA(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE);
    return 1;
  }
  return 0;
}
