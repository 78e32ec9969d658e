// Punch and register on the user-interface thread: the punch point's
// crosshair and Ctrl+Shift+click, re-registering linked windows at a new
// punch point, a paste's registered place, "Punch and Register Options"
// (9200), Window > Punch and Register and its queue line.
#include "paint/paint.h"
#include "paint/paste/punch.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/display/view.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "effects/effects.h"
#include "effects/optionrecs.h"
#include "platform/zaraz/numericvalue.h"
#include "queue/language/qlang.h"
#include "resources/resource.h"
#include <cmath>
#include <cstdlib>

namespace {

// The crosshair on the screen: the pane it is drawn in and where (window
// pixels), so that drawing it again there removes it.
struct Crosshair {
  HWND pane;
  POINT at;
} s_shown;
// A Ctrl+Shift+click's button up is the punch point's too.
bool s_clickTaken;

bool BothKeysHeld() { return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) < 0; }

// Its icon inverts what is under it: drawn twice the screen is as it was.
void DrawCrosshair(HWND pane, POINT at) {
  static HICON icon = LoadIconA(g_instance, "IDI_PUNCH_CROSSHAIR");
  HDC dc = GetDC(pane);
  if (!dc) return;
  if (icon) DrawIconEx(dc, at.x - 15, at.y - 15, icon, 0, 0, 0, nullptr, DI_NORMAL);
  ReleaseDC(pane, dc);
}

void HideCrosshair() {
  if (s_shown.pane && IsWindow(s_shown.pane)) DrawCrosshair(s_shown.pane, s_shown.at);
  s_shown.pane = nullptr;
}

PunchParams RegisterSettings() {
  PunchParams p{};
  p.source = g_PunchRegisterSource >= PUNCH_AT_POINT && g_PunchRegisterSource <= PUNCH_AT_CORNER ? g_PunchRegisterSource
                                                                                                 : PUNCH_AT_POINT;
  p.corner = g_PunchRegisterCorner >= PUNCH_UPPERLEFT && g_PunchRegisterCorner <= PUNCH_LOWERLEFT
                 ? g_PunchRegisterCorner
                 : PUNCH_LOWERLEFT;
  p.flags = (uint32_t)g_PunchRegisterFlag & (PUNCH_LINKS | PUNCH_PASTE);
  return p;
}

// The link's offset puts the source's registration point over the target's
// punch point. From the enumeration of the windows linked to a new punch
// point only a link registered at the punch point moves: a centre or corner
// does not change with it. 1 when the offset was set.
int PunchLinkOffset(WindowLinkRecord *link, bool fromEnumeration) {
  const ImageRecord *source = WindowRecord(link->source), *target = WindowRecord(link->target);
  if (!source || !target) return 0;
  const PunchParams options = RegisterSettings();
  if (fromEnumeration && options.source != PUNCH_AT_POINT) return 0;
  int32_t point[2];
  PunchImagePoint(source->Width, source->Height, source->Punch, options.source, options.corner, point);
  link->offsetX = point[0] - target->Punch[0];
  link->offsetY = point[1] - target->Punch[1];
  return 1;
}

int PunchUpdateWindow(WindowLinkRecord *link, bool fromEnumeration) {
  return RegisterSettings().flags & PUNCH_LINKS ? PunchLinkOffset(link, fromEnumeration) : 0;
}

// Re-applies the image's link at its new offset. A zoomed link of another
// size has no offsets, and a busy image keeps its link as it is.
void PunchUpdateLink(ImageRecord *record, bool fromEnumeration) {
  WindowLinkRecord *link = record ? record->Link : nullptr;
  if (!link || (link->sizeDiffers && link->resize == LINK_ZOOM) || IsMutexBusy(record->Mutex)) return;
  WindowLinkRecord copy = *link;
  if (PunchUpdateWindow(&copy, fromEnumeration)) SetWindowLink(&copy, 1);
}

RECT s_place;

struct PunchDialog {
  PunchParams params;
  const char *fileName;
};

void EnableCorners(HWND dlg, bool on) {
  for (int id = IDC_PUNCH_UPPERLEFT; id <= IDC_PUNCH_LOWERLEFT; id++) EnableWindow(GetDlgItem(dlg, id), on);
}

INT_PTR CALLBACK PunchOptionsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  PunchDialog *d = (PunchDialog *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      d = (PunchDialog *)lParam;
      SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)d);
      PlaceWindow(dlg, &s_place);
      char title[320];
      FormatText(title, sizeof title, "%s %s", "Punch point in:", d->fileName ? d->fileName : "");
      SetDlgItemTextA(dlg, IDC_PUNCH_TITLE, title);
      const int32_t widest = g_MaxImageWidth > 0 ? g_MaxImageWidth : 32767;
      SetWholeSpin(dlg, IDC_PUNCH_X, -widest, widest, d->params.x);
      SetWholeSpin(dlg, IDC_PUNCH_Y, -widest, widest, d->params.y);
      CheckRadioButton(dlg, IDC_PUNCH_ATPOINT, IDC_PUNCH_ATCORNER, d->params.source);
      CheckRadioButton(dlg, IDC_PUNCH_UPPERLEFT, IDC_PUNCH_LOWERLEFT, d->params.corner);
      EnableCorners(dlg, d->params.source == PUNCH_AT_CORNER);
      CheckDlgButton(dlg, IDC_PUNCH_LINKS, d->params.flags & PUNCH_LINKS ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, IDC_PUNCH_PASTE, d->params.flags & PUNCH_PASTE ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_DESTROY: GetWindowRect(dlg, &s_place); return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (!d) return FALSE;
      if (id >= IDC_PUNCH_ATPOINT && id <= IDC_PUNCH_ATCORNER) {
        d->params.source = id;
        EnableCorners(dlg, id == PUNCH_AT_CORNER);
        return TRUE;
      }
      if (id >= IDC_PUNCH_UPPERLEFT && id <= IDC_PUNCH_LOWERLEFT) {
        d->params.corner = id;
        return TRUE;
      }
      if (id == IDOK) {
        d->params.x = SpinWhole(dlg, IDC_PUNCH_X), d->params.y = SpinWhole(dlg, IDC_PUNCH_Y);
        d->params.flags = (IsDlgButtonChecked(dlg, IDC_PUNCH_LINKS) == BST_CHECKED ? PUNCH_LINKS : 0u) |
                          (IsDlgButtonChecked(dlg, IDC_PUNCH_PASTE) == BST_CHECKED ? PUNCH_PASTE : 0u);
      }
      return OptionsDialogButton(dlg, id, IDD_PUNCHOPTIONS) ? TRUE : FALSE;
    }
    default: return FALSE;
  }
}

// "Punch and Register Options" on params for window's image: 1 on OK with
// params updated.
int DoPunchOptions(HWND window, PunchParams *params) {
  const ImageRecord *r = WindowRecord(window);
  Locked<CritSec> lock(g_dialogLock);
  PunchDialog d{*params, r ? r->FileName : ""};
  if (RunDialogParam(g_instance, IDD_PUNCHOPTIONS, g_frame, PunchOptionsProc, (LPARAM)&d) != 1) return 0;
  *params = d.params;
  return 1;
}

// The source's punch point, when the paste shows an image that has one: the
// internal clipboard's picture, or a file's (whose point is its corner).
int PasteSourcePunch(const PasteOptions &p, int32_t out[2]) {
  out[0] = out[1] = 0;
  if (p.sourceKind == PASTE_FROM_CLIPBOARD && g_clipboard.image) {
    out[0] = g_clipboard.image->Punch[0], out[1] = g_clipboard.image->Punch[1];
    return 1;
  }
  return p.sourceKind == PASTE_FROM_FILE;
}

}  // namespace

int PunchKeyMouseHook(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  ImageRecord *r = WindowRecord(pane);
  if (!r || !(r->WindowState & WST_ACTIVEIMAGE)) return 0;
  switch (message) {
    case WM_KEYDOWN:
      if ((lParam & 0x40000000) || !BothKeysHeld()) return 0;
      if (!s_shown.pane) {
        POINT at = {r->Punch[0], r->Punch[1]};
        ImageToWindowInPlace(r, &at);
        DrawCrosshair(pane, at);
        s_shown = {pane, at};
      }
      return 1;
    case WM_KEYUP:
      if (!s_shown.pane || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0) return 0;
      HideCrosshair();
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if ((wParam & (MK_SHIFT | MK_CONTROL)) != (MK_SHIFT | MK_CONTROL)) return 0;
      const POINT click = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
      POINT at;
      WindowToImagePoint(r, &click, &at);
      HideCrosshair();
      s_clickTaken = true;
      r->Punch[0] = at.x, r->Punch[1] = at.y;
      PunchRegisterWindows(pane);
      return 1;
    }
    case WM_LBUTTONUP:
      if (!s_clickTaken) return 0;
      s_clickTaken = false;
      return 1;
    default: return 0;
  }
}

void PunchRegisterWindows(HWND pane) {
  ImageRecord *r = WindowRecord(pane);
  if (!r) return;
  if (RegisterSettings().flags & PUNCH_LINKS) {
    for (HWND w : ListImageWindows()) {
      ImageRecord *other = WindowRecord(w);
      if (other && other != r && other->Link && other->Link->source == r->Pane) PunchUpdateLink(other, true);
    }
    if (r->Link) PunchUpdateLink(r, false);
  }
  // A paste floating over the image follows the point (the frame is the
  // user's, on the user's thread).
  if (OnFrameThread()) RegisterFloatingPaste(r->Pane);
}

int PastePunchLocation(HWND window, PasteOptions *block) {
  const ImageRecord *r = WindowRecord(window);
  const PunchParams options = RegisterSettings();
  if (!r || !block || !(options.flags & PUNCH_PASTE)) return 0;
  PunchFrame frame{};
  frame.baseWidth = block->sourceWidth, frame.baseHeight = block->sourceHeight;
  frame.width = std::abs(block->width), frame.height = std::abs(block->height);
  frame.rotation = block->angle, frame.skew = block->skew;
  frame.fromImage = PasteSourcePunch(*block, frame.imagePunch);
  // A mirrored paste shows the point mirrored.
  if (block->scaleX < 0) frame.imagePunch[0] = block->sourceWidth - 1 - frame.imagePunch[0];
  if (block->scaleY < 0) frame.imagePunch[1] = block->sourceHeight - 1 - frame.imagePunch[1];
  PunchFramePlacement(r->Punch, options, &frame);
  // The place is the top-left of the turned box, y down from the top edge.
  const double size[2] = {frame.width, frame.height};
  const PunchBounds b = FrameCornerBounds(size, frame.skew, frame.rotation);
  block->locationX = frame.offsetX;
  block->locationY = r->Height - (frame.offsetY + (int32_t)std::lround(b.top - b.bottom));
  return 1;
}

void PasteShowRegisterOffsets(HWND dlg, HWND window, PasteOptions *block) {
  if (!PastePunchLocation(window, block)) return;
  SetSpinValue(dlg, IDC_PASTE_HORZ, block->locationX);
  SetSpinValue(dlg, IDC_PASTE_VERT, block->locationY);
}

int CmdWindowPunch(CommandCall &c) {
  if (!CommandGate(c) || !c.record) return 0;
  OptionBlock &o = ThreadOptions();
  PunchParams params;
  if (QueueSkipsDialog()) {
    params = o.punch;
  } else {
    params = RegisterSettings();
    params.x = c.record->Punch[0], params.y = c.record->Punch[1];
    if (!DoPunchOptions(c.pane, &params)) return 0;
  }
  if (params.source >= PUNCH_AT_POINT && params.source <= PUNCH_AT_CORNER) g_PunchRegisterSource = params.source;
  if (params.corner >= PUNCH_UPPERLEFT && params.corner <= PUNCH_LOWERLEFT) g_PunchRegisterCorner = params.corner;
  g_PunchRegisterFlag = (int32_t)(params.flags & (PUNCH_LINKS | PUNCH_PASTE));
  if (s_shown.pane == c.pane) HideCrosshair();
  c.record->Punch[0] = params.x, c.record->Punch[1] = params.y;
  o.punch = params;
  RecordCommand(c, CMD_WindowPunch);
  PunchRegisterWindows(c.pane);
  return 0;
}

int PunchQueueHook(HWND window, QueueContext *queue, int mode) {
  OptionBlock *o = queue ? queue->options : nullptr;
  if (!o || (mode != QH_TOKEN && mode != QH_INSERT)) return QR_DISPATCH;
  const PunchParams settings = RegisterSettings();
  o->punch.source = settings.source, o->punch.corner = settings.corner, o->punch.flags = settings.flags;
  const ImageRecord *r = WindowRecord(window);
  o->punch.x = r ? r->Punch[0] : 0, o->punch.y = r ? r->Punch[1] : 0;
  return QR_DISPATCH;
}
