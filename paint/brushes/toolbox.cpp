// The Brushes toolbox: a floating window showing the current brush, choosing
// the soft or hard brush, its size, connected strokes and line mode, with the
// palette of custom brushes; and the Brush Options dialog with the rules
// that follow its OK.
#include "paint/paint.h"
#include "paint/brushes/set.h"
#include "paint/brushes/shape.h"
#include "paint/brushes/ui.h"
#include "paint/brushes/custom.h"
#include "paint/rowkernels.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/commands/commandprocs.h"
#include "core/runtime/runtime.h"
#include "core/settings/settings.h"
#include "geometry/calibration/colortables.h"
#include "panels/panels.h"
#include "panels/tools/toolwin.h"
#include "platform/zaraz/numericvalue.h"
#include "platform/zaraz/zaraz.h"
#include "queue/language/qlang.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum {
  IDD_BRUSHBOX = 2700,
  ID_CAPTION = 2701,
  ID_PREVIEW = 2702,
  ID_SIZEEDIT = 2705,
  ID_SIZESLIDER = 2706,
  ID_SCROLL = 2710,
  ID_ANGLE = 2715,
  ID_ANGLELABEL = 2716,
  ID_PALETTE = 2720,
  ID_ANGLEPRESET = 2740,  // four buttons: 0, 45, 90 and 135 degrees
  IDD_BRUSHOPTIONS = 2850,
};
// The palette: 100 custom brush slots, ten to a row.
enum { kSlots = 100, kPerRow = 10, kRows = kSlots / kPerRow };

HWND s_box;
int s_firstRow;      // the palette's first visible row
bool s_settingSize;  // the size controls are being set, not typed
bool s_settingAngle, s_typingAngle;
bool s_typingSize;     // the size comes from the edit box, which keeps what is typed
bool s_lineThreshold;  // a BRUSH:OPTIONS line set the pressure threshold itself

HWND Caption() { return s_box ? GetDlgItem(s_box, ID_CAPTION) : nullptr; }

// Rows of the palette the box shows at once.
int VisibleRows() {
  RECT c = {0, 0, 0, 0};
  GetClientRect(GetDlgItem(s_box, ID_PALETTE), &c);
  const int cell = std::max<int>(1, (c.right - c.left) / kPerRow);
  return std::clamp<int>((c.bottom - c.top) / cell, 1, kRows);
}

void ShowPixels(HWND box, const std::vector<uint32_t> &pixels, int w, int h) {
  ShowBrushPicture(box, pixels.data(), w, h);
}

// The custom brush at its size and angle, as it paints over white: its
// pixels by its mask for image brushes, black by its mask for the others.
void DrawCustomPreview(HWND box, int w, int h, int size) {
  std::vector<uint32_t> pixels((size_t)w * h, 0xFFFFFFFFu);
  const CustomBrush *b = CurrentCustomBrush();
  if (b) {
    int32_t fw = 0, fh = 0;
    FitCustomBrushSize(size, b->words[BW_WIDTH], b->words[BW_HEIGHT], &fw, &fh);
    int32_t bw = fw, bh = fh;
    RotateCustomBrushSize(CurrentBrushAngle(), &bw, &bh);
    const CustomBrushRequest q = {fw, fh, CurrentBrushAngle(), bw, bh, false, ConvertCMYKBufferPlain, nullptr};
    std::vector<uint8_t> image, mask;
    const int mode = b->words[BW_MODE];
    const bool paints = mode == BRUSH_IMAGEALPHA || mode == BRUSH_IMAGEONLY;
    if (BrushBufferBytes(bw, bh, 4) > 0) {
      image.resize((size_t)bw * bh * 4), mask.resize((size_t)bw * bh);
      if (RenderCustomBrush(*b, q, image.data(), mask.data()) == ZE_OK)
        for (int y = 0; y < h; y++)
          for (int x = 0; x < w; x++) {
            const int sx = x - (w - bw) / 2, sy = y - (h - bh) / 2;
            if (sx < 0 || sy < 0 || sx >= bw || sy >= bh) continue;
            const size_t i = (size_t)sy * bw + sx;
            const int a = mask[i];
            uint32_t v = 0xFF000000u;
            for (int k = 0; k < 3; k++) {
              const int c = paints ? image[i * 4 + k] : 0;
              v |= (uint32_t)((c * a + 255 * (255 - a) + 127) / 255) << (8 * k);
            }
            pixels[(size_t)(h - 1 - y) * w + x] = v;
          }
    }
  }
  ShowPixels(box, pixels, w, h);
}

// The soft or hard brush at its size, black blended over white by its mask,
// centred and cut to the preview's size.
void DrawBrushPreview() {
  HWND box = GetDlgItem(s_box, ID_PREVIEW);
  RECT c = {0, 0, 0, 0};
  GetClientRect(box, &c);
  const int w = c.right, h = c.bottom, size = CurrentBrushSize();
  if (w <= 0 || h <= 0) return;
  if (CurrentBrushShape() == CMD_BrushCustom) {
    DrawCustomPreview(box, w, h, size);
    return;
  }
  const bool hard = CurrentBrushShape() == CMD_BrushHard;
  std::vector<uint32_t> pixels((size_t)w * h, 0xFFFFFFFFu);
  std::vector<uint32_t> black((size_t)w);
  for (int y = 0; y < h; y++) {
    const int dy = y - h / 2;
    if (dy < -size || dy > size) continue;
    for (int x = 0; x < w; x++) {
      const int dx = x - w / 2;
      const int a = dx < -size || dx > size ? 0 : hard ? HardBrushWeight(size, dx, dy) : SoftBrushWeight(size, dx, dy);
      black[(size_t)x] = (uint32_t)a << 24;
    }
    BlendRowByAlpha((const uint8_t *)black.data(), (uint8_t *)&pixels[(size_t)y * w], w, 0, nullptr, 4);
  }
  for (uint32_t &p : pixels) p |= 0xFF000000u;
  ShowPixels(box, pixels, w, h);
}

// The palette's cells from its first visible row: each brush of the set
// fitted into its cell, the current slot framed in red.
void DrawPalette() {
  HWND box = GetDlgItem(s_box, ID_PALETTE);
  RECT c = {0, 0, 0, 0};
  GetClientRect(box, &c);
  const int w = c.right, h = c.bottom;
  if (w <= 0 || h <= 0) return;
  const int cell = std::max(1, w / kPerRow), inner = cell - 3;
  std::vector<uint32_t> pixels((size_t)w * h, 0xFFFFFFFFu), stamp;
  // Row 0 the top here; the box's pictures count from the bottom.
  auto at = [&](int x, int y) -> uint32_t & { return pixels[(size_t)(h - 1 - y) * w + x]; };
  const CustomBrushSet *set = CustomBrushes();
  const bool custom = CurrentBrushShape() == CMD_BrushCustom;
  for (int row = 0; row * cell < h; row++)
    for (int col = 0; col < kPerRow; col++) {
      const int slot = (s_firstRow + row) * kPerRow + col, x0 = col * cell, y0 = row * cell;
      if (slot >= kSlots) continue;
      for (int y = y0; y < std::min(y0 + cell, h); y++)
        for (int x = x0; x < std::min(x0 + cell, w); x++) {
          const int cx = x - x0, cy = y - y0;
          if (cx == 0 || cy == 0)
            at(x, y) = 0xFF808080u;
          else if (custom && slot == g_customBrushSlot && (cx == 1 || cy == 1 || cx == cell - 1 || cy == cell - 1))
            at(x, y) = 0xFFFF0000u;
        }
      // The brush fitted, keeping its proportions, inside its frame.
      const CustomBrush *b = set ? &set->slot[slot] : nullptr;
      if (!b || !b->used() || inner <= 0) continue;
      stamp.assign((size_t)inner * inner, 0xFFFFFFFFu);
      RenderBrushStamp(*b, 0, stamp.data(), inner, inner);
      for (int y = 0; y < inner && y0 + 2 + y < h; y++)
        for (int x = 0; x < inner && x0 + 2 + x < w; x++) at(x0 + 2 + x, y0 + 2 + y) = stamp[(size_t)y * inner + x];
    }
  ShowPixels(box, pixels, w, h);
}

void SetScrollBar() {
  SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, kRows - 1, (UINT)VisibleRows(), s_firstRow, 0};
  SetScrollInfo(GetDlgItem(s_box, ID_SCROLL), SB_CTL, &si, TRUE);
}

void Scroll(int code) {
  const int page = VisibleRows(), last = kRows - page;
  SCROLLINFO si = {sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(GetDlgItem(s_box, ID_SCROLL), SB_CTL, &si);
  int row = s_firstRow;
  switch (code) {
    case SB_LINEUP: row--; break;
    case SB_LINEDOWN: row++; break;
    case SB_PAGEUP: row -= 2; break;
    case SB_PAGEDOWN: row += 2; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: row = si.nTrackPos; break;
    case SB_TOP: row = 0; break;
    case SB_BOTTOM: row = last; break;
    default: return;
  }
  s_firstRow = std::clamp(row, 0, std::max(last, 0));
  SetScrollBar();
  DrawPalette();
}

// The size typed into the edit box or set by the slider.
void SizeChosen(int size) {
  if (size != CurrentBrushSize()) ChooseBrushSize(size);
}

// The custom brushes' angle typed in degrees.
void AngleTyped() {
  if (s_settingAngle) return;
  char text[16] = "";
  GetDlgItemTextA(s_box, ID_ANGLE, text, sizeof text);
  if (!text[0] || (text[0] == '-' && !text[1])) return;
  s_typingAngle = true;
  SetBrushAngle(atoi(text) % 360 * 10);
  s_typingAngle = false;
}

void SizeTyped() {
  if (s_settingSize) return;
  char text[16] = "";
  GetDlgItemTextA(s_box, ID_SIZEEDIT, text, sizeof text);
  if (!text[0]) return;
  int minimum = 0, maximum = 0;
  BrushSizeRange(&minimum, &maximum);
  const int size = std::clamp(atoi(text), minimum, maximum);
  s_settingSize = true;
  SetSpinValue(s_box, ID_SIZESLIDER, (int32_t)size);
  s_settingSize = false;
  s_typingSize = true;
  SizeChosen(size);
  s_typingSize = false;
}

void SizeSlid() {
  if (s_settingSize) return;
  const int size = SpinWhole(s_box, ID_SIZESLIDER);
  s_settingSize = true;
  SetDlgItemInt(s_box, ID_SIZEEDIT, (UINT)size, FALSE);
  s_settingSize = false;
  SizeChosen(size);
}

// A click on the palette: the slot under the pointer. A brush there becomes
// the current one (Ctrl+click deletes it); an empty slot gets a new brush,
// got from the picture when its dialog asks for that.
void PalettePressed() {
  HWND box = GetDlgItem(s_box, ID_PALETTE);
  RECT c = {0, 0, 0, 0};
  GetClientRect(box, &c);
  const LRESULT point = SendMessageA(box, PBM_GETPOINT, 0, 0);
  const int cell = std::max<int>(1, c.right / kPerRow);
  const int x = (short)LOWORD(point), y = (short)HIWORD(point);
  const int slot = std::clamp((s_firstRow + y / cell) * kPerRow + std::min(x / cell, kPerRow - 1), 0, kSlots - 1);
  CustomBrushSet *set = CustomBrushes();
  if (!set || !g_frame) return;
  CustomBrush &b = set->slot[slot];
  g_customBrushSlot = slot;
  if (b.used()) {
    if (GetKeyState(VK_CONTROL) < 0) {
      b = CustomBrush{};
      SendMessageA(g_frame, WM_COMMAND, CMD_BrushSoft, 0);
    } else {
      SendMessageA(g_frame, WM_COMMAND, CMD_BrushCustom, 0);
    }
    return;
  }
  CustomBrush fresh{};
  fresh.words[BW_ID] = kFirstCustomBrushId + slot;
  fresh.words[BW_MODE] = BRUSH_IMAGEONLY;
  if (RunCustomBrushDialog(g_frame, &fresh) != 1) return;
  b = std::move(fresh);
  // The box a click takes: as large as the brush that was current.
  const int side = CurrentBrushShape() == CMD_BrushCustom ? CurrentBrushSize() - 1 : 2 * CurrentBrushSize();
  SendMessageA(g_frame, WM_COMMAND, CMD_BrushCustom, 0);
  if (b.words[BW_GETNEW] & 1) StartBrushCapture(slot, side);
}

// The box at the frame's right below the lasso box, or where it was last.
void Place(HWND dlg) {
  RECT frame = {0, 0, 0, 0}, client = {0, 0, 0, 0}, box = {0, 0, 0, 0};
  if (g_frame) GetWindowRect(g_frame, &frame), GetClientRect(g_frame, &client);
  GetWindowRect(dlg, &box);
  const int w = box.right - box.left;
  int x = frame.right - 15 - GetSystemMetrics(SM_CXFRAME) - w, y = frame.bottom - client.bottom + 175;
  GetToolWindowPos(IDD_BRUSHBOX, &x, &y);
  SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void InitMenu(HMENU menu) {
  ShowRollMenuItem(menu, Caption());
  for (int id : {CMD_BrushOptions, CMD_BrushesLoad, CMD_BrushesAppend, CMD_BrushesSave, CMD_BrushesNew})
    EnableMenuItem(menu, (UINT)id, MF_BYCOMMAND | MF_ENABLED);
}

INT_PTR CALLBACK BrushBoxProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      s_box = dlg;
      SetWindowTextA(dlg, "Brushes");
      SendDlgItemMessageA(dlg, ID_SIZEEDIT, EM_LIMITTEXT, 5, 0);
      Place(dlg);
      return FALSE;
    }
    case WM_ACTIVATE: TrackModelessDialog(dlg, wParam); break;
    case WM_INITMENUPOPUP: InitMenu((HMENU)wParam); return TRUE;
    case WM_VSCROLL:
      if ((HWND)lParam == GetDlgItem(dlg, ID_SCROLL)) Scroll(LOWORD(wParam));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case ID_CAPTION: return TRUE;
        case ID_ROLLMENU: ToggleRollUp(Caption()); return TRUE;
        case ID_SIZEEDIT:
          if (code == EN_CHANGE) SizeTyped();
          if (code == EN_KILLFOCUS) RefreshBrushToolbox(dlg);
          return TRUE;
        case ID_SIZESLIDER:
          if (code == NCN_CHANGED) SizeSlid();
          return TRUE;
        case ID_PREVIEW: return TRUE;
        case ID_ANGLE:
          if (code == EN_CHANGE) AngleTyped();
          return TRUE;
        case ID_ANGLEPRESET:
        case ID_ANGLEPRESET + 1:
        case ID_ANGLEPRESET + 2:
        case ID_ANGLEPRESET + 3:
          // The turns used most, a click away; the edit box follows.
          if (code == BN_CLICKED) SetBrushAngle((id - ID_ANGLEPRESET) * 450);
          RefreshBrushToolbox(dlg);
          return TRUE;
        case ID_PALETTE:
          if (code == PBN_PRESS) PalettePressed();
          return TRUE;
        case CMD_BrushSoft:
        case CMD_BrushHard:
        case CMD_BrushConnect:
        case CMD_BrushLine:
          if (code == BBN_CLICK && g_frame) SendMessageA(g_frame, WM_COMMAND, (WPARAM)id, 0);
          // The buttons show what the command made of the click.
          RefreshBrushToolbox(dlg);
          return TRUE;
        default:
          // The caption menu's commands go to the frame as the main menu's do.
          if (!lParam && g_frame) SendMessageA(g_frame, WM_COMMAND, (WPARAM)id, 0);
          return TRUE;
      }
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        HideBrushToolbox();
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      break;
    case WM_CLOSE: HideBrushToolbox(); return TRUE;
    case WM_TIMER:
      if (ToolWindowRaiseTimer(dlg, wParam)) return TRUE;
      break;
    case WM_DESTROY:
      SaveToolWindowPos(IDD_BRUSHBOX, dlg);
      if (g_modelessDialog == dlg) g_modelessDialog = nullptr;
      s_box = nullptr;
      break;
  }
  return FALSE;
}

// ---- Brush Options

// The settings the dialog shows, copied in whole and back on OK.
struct BrushOptionValues {
  int32_t undoRepeat, undoMode, optionsFlag, densResp, sizeResp, spacing, maxRadius, cycle;
  int32_t cursor[3];  // soft, hard, custom
};

enum {
  ID_UNDOREPEAT = 2851,
  ID_UNDOWINDOW = 2852,
  ID_UNDOBRUSH = 2853,
  ID_CYCLECOLOUR = 2854,
  ID_CYCLEALPHA = 2855,
  ID_CURSORS = 2856,  // three groups of three radio buttons
  ID_SPACING = 2867,
  ID_PRSURDENS = 2868,
  ID_PRSURSIZE = 2869,
  ID_DECRSIZE = 2870,
  ID_DENSRESP = 2871,
  ID_SIZERESP = 2872,
  ID_DECRDENS = 2873,
  ID_MAXSIZE = 3305,
};
// The pressure bits of BrushOptionsFlag.
enum : int32_t { PRSUR_DENS = 0x80, PRSUR_SIZE = 0x100, DECR_SIZE = 0x400, DECR_DENS = 0x800 };
const struct {
  int id;
  int32_t bit;
} kFlagBoxes[] = {
    {ID_PRSURDENS, PRSUR_DENS}, {ID_DECRDENS, DECR_DENS}, {ID_PRSURSIZE, PRSUR_SIZE}, {ID_DECRSIZE, DECR_SIZE}};

bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

// Each Decrease box and response spin works while its pressure box is checked.
void EnablePressure(HWND dlg) {
  const bool dens = Checked(dlg, ID_PRSURDENS), size = Checked(dlg, ID_PRSURSIZE);
  EnableWindow(GetDlgItem(dlg, ID_DECRDENS), dens);
  EnableWindow(GetDlgItem(dlg, ID_DENSRESP), dens);
  EnableWindow(GetDlgItem(dlg, ID_DECRSIZE), size);
  EnableWindow(GetDlgItem(dlg, ID_SIZERESP), size);
}

INT_PTR CALLBACK BrushOptionsProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  BrushOptionValues *v = (BrushOptionValues *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      v = (BrushOptionValues *)lParam;
      SetWholeSpin(dlg, ID_UNDOREPEAT, 0, 999, v->undoRepeat);
      CheckDlgButton(dlg, ID_UNDOWINDOW, (v->undoMode & 2) ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, ID_UNDOBRUSH, (v->undoMode & 4) ? BST_CHECKED : BST_UNCHECKED);
      for (const auto &b : kFlagBoxes)
        CheckDlgButton(dlg, b.id, (v->optionsFlag & b.bit) ? BST_CHECKED : BST_UNCHECKED);
      SetWholeSpin(dlg, ID_DENSRESP, 1, 999, v->densResp);
      SetWholeSpin(dlg, ID_SIZERESP, 1, 999, v->sizeResp);
      SetWholeSpin(dlg, ID_SPACING, 0, 9999, v->spacing);
      SetWholeSpin(dlg, ID_MAXSIZE, 0, 9999, v->maxRadius);
      CheckDlgButton(dlg, ID_CYCLECOLOUR, (v->cycle & 7) ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, ID_CYCLEALPHA, (v->cycle & 8) ? BST_CHECKED : BST_UNCHECKED);
      for (int k = 0; k < 3; k++)
        CheckRadioButton(dlg, ID_CURSORS + 3 * k, ID_CURSORS + 3 * k + 2,
                         ID_CURSORS + 3 * k + std::clamp(v->cursor[k], 1, 3) - 1);
      EnablePressure(dlg);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == ID_PRSURDENS || id == ID_PRSURSIZE) EnablePressure(dlg);
      if (id == IDOK) {
        v->undoRepeat = SpinWhole(dlg, ID_UNDOREPEAT);
        v->undoMode = (v->undoMode & ~6) | (Checked(dlg, ID_UNDOWINDOW) ? 2 : 0) | (Checked(dlg, ID_UNDOBRUSH) ? 4 : 0);
        for (const auto &b : kFlagBoxes) v->optionsFlag = (v->optionsFlag & ~b.bit) | (Checked(dlg, b.id) ? b.bit : 0);
        v->densResp = SpinWhole(dlg, ID_DENSRESP);
        v->sizeResp = SpinWhole(dlg, ID_SIZERESP);
        v->spacing = SpinWhole(dlg, ID_SPACING);
        v->maxRadius = SpinWhole(dlg, ID_MAXSIZE);
        v->cycle = (v->cycle & ~15) | (Checked(dlg, ID_CYCLECOLOUR) ? 7 : 0) | (Checked(dlg, ID_CYCLEALPHA) ? 8 : 0);
        for (int k = 0; k < 3; k++)
          for (int b = 0; b < 3; b++)
            if (Checked(dlg, ID_CURSORS + 3 * k + b)) v->cursor[k] = b + 1;
      }
      if (OptionsDialogButton(dlg, id, IDD_BRUSHOPTIONS)) return TRUE;
      break;
    }
  }
  return FALSE;
}

bool s_optionsOpen;

}  // namespace

HWND CreateBrushToolbox() {
  if (s_box) return s_box;
  HWND dlg = CreateToolWindow(IDD_BRUSHBOX, BrushBoxProc);
  if (!dlg) return nullptr;
  g_tools.brushToolbox = dlg;
  if (g_BrushToolboxRolledUp == 1) SendMessageA(Caption(), TCM_ROLLUP, 0, 0);
  SetScrollBar();
  int minimum = 0, maximum = 0;
  BrushSizeRange(&minimum, &maximum);
  SetBrushSizeSlider(dlg, CurrentBrushSize(), minimum, maximum, 0);
  RefreshBrushToolbox(dlg);
  return dlg;
}

void DestroyBrushToolbox() {
  if (!s_box) return;
  g_BrushToolboxRolledUp = IsRolledUp(Caption()) ? 1 : 0;
  HWND dlg = s_box;
  g_tools.brushToolbox = nullptr;
  DestroyWindow(dlg);
}

void HideBrushToolbox() {
  if (s_box) ShowWindow(s_box, SW_HIDE);
  CheckMenus(CMD_WindowShowBrushes, false);
  g_BrushToolboxVisible = 0;
}

void ShowBrushToolbox() {
  const bool made = !s_box;
  if (!s_box && !CreateBrushToolbox()) return;
  if (g_BrushToolboxVisible != 1) return;
  // Made at start-up, it comes over the pictures only once the brush is the tool.
  if (made && ThreadOptions().words[OB_TOOL] != CMD_ToolsBrush) return;
  ShowWindow(s_box, SW_SHOWNOACTIVATE);
  CheckMenus(CMD_WindowShowBrushes, true);
  KeepToolWindowAbove(s_box);
}

void RefreshBrushToolbox(HWND box) {
  if (!box || box != s_box) return;
  const int shape = CurrentBrushShape();
  // The angle goes with the custom brushes.
  s_settingAngle = true;
  if (!s_typingAngle) SetDlgItemInt(box, ID_ANGLE, (UINT)(CurrentBrushAngle() / 10), TRUE);
  s_settingAngle = false;
  EnableWindow(GetDlgItem(box, ID_ANGLE), shape == CMD_BrushCustom);
  EnableWindow(GetDlgItem(box, ID_ANGLELABEL), shape == CMD_BrushCustom);
  for (int i = 0; i < 4; i++) EnableWindow(GetDlgItem(box, ID_ANGLEPRESET + i), shape == CMD_BrushCustom);
  for (int id : {CMD_BrushSoft, CMD_BrushHard})
    SendDlgItemMessageA(box, id, id == shape ? BBM_PRESS : BBM_RELEASE, 0, 0);
  SendDlgItemMessageA(box, CMD_BrushConnect, g_BrushConnect ? BBM_PRESS : BBM_RELEASE, 0, 0);
  SendDlgItemMessageA(box, CMD_BrushLine, g_BrushLine ? BBM_PRESS : BBM_RELEASE, 0, 0);
  SetBrushSizeSlider(box, CurrentBrushSize(), -1, -1, 0);
  DrawBrushPreview();
  DrawPalette();
}

void SetBrushSizeSlider(HWND box, int value, int minimum, int maximum, int redraw) {
  if (!box || box != s_box) return;
  s_settingSize = true;
  if (minimum >= 0) SendDlgItemMessageA(box, ID_SIZESLIDER, NCM_SETMIN, 4, (LPARAM)&minimum);
  if (maximum >= 0) SendDlgItemMessageA(box, ID_SIZESLIDER, NCM_SETMAX, 4, (LPARAM)&maximum);
  if (value >= 0) {
    SetSpinValue(box, ID_SIZESLIDER, (int32_t)value);
    // The edit box follows unless the size is being typed there.
    if (!s_typingSize) SetDlgItemInt(box, ID_SIZEEDIT, (UINT)value, FALSE);
  }
  s_settingSize = false;
  if (redraw) DrawBrushPreview();
}

int DoBrushOptions(HWND window) {
  if (s_optionsOpen) return 2;
  Locked<CritSec> lock(g_dialogLock);
  BrushOptionValues v = {
      g_BrushUndoRepeat,    g_BrushUndoMode,      g_BrushOptionsFlag,
      g_BrushPrsurDensResp, g_BrushPrsurSizeResp, g_BrushLineSpacing,
      g_MaxBrushRadius,     g_BrushCycle,         {g_BrushCursorSoft, g_BrushCursorHard, g_BrushCursorCustom}};
  s_optionsOpen = true;
  const INT_PTR result = RunDialogParam(g_instance, IDD_BRUSHOPTIONS, window, BrushOptionsProc, (LPARAM)&v);
  s_optionsOpen = false;
  if (result != 1) return 2;
  g_BrushUndoRepeat = v.undoRepeat, g_BrushUndoMode = v.undoMode, g_BrushOptionsFlag = v.optionsFlag;
  g_BrushPrsurDensResp = v.densResp, g_BrushPrsurSizeResp = v.sizeResp, g_BrushLineSpacing = v.spacing;
  g_MaxBrushRadius = v.maxRadius, g_BrushCycle = v.cycle;
  g_BrushCursorSoft = v.cursor[0], g_BrushCursorHard = v.cursor[1], g_BrushCursorCustom = v.cursor[2];
  return 1;
}

int CmdBrushOptions(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  if (!QueueSkipsDialog() && DoBrushOptions(g_frame) != 1) return 0;
  ClearShowDialog();
  // What follows an OK, or a queue line that set the options.
  if (g_BrushUndoRepeat != 0)
    g_BrushUndoMode |= 1;
  else
    g_BrushUndoMode &= ~1;
  // Pressure is read only while it drives the size or the density, unless
  // a queue line set the threshold itself.
  if (!(s_lineThreshold && QueuePlaying()))
    g_StylusPressure = (g_BrushOptionsFlag & (PRSUR_DENS | PRSUR_SIZE)) ? 40 : 0;
  s_lineThreshold = false;
  BuildBrushCurves();
  // The soft and hard brushes' largest size; a custom brush keeps its own.
  if (CurrentBrushShape() != CMD_BrushCustom) {
    LimitBrushSize(g_MaxBrushRadius);
    SetBrushSizeSlider(s_box, CurrentBrushSize(), 0, g_MaxBrushRadius, 1);
  } else {
    g_BrushSize = std::min(g_BrushSize, std::max(g_MaxBrushRadius, 0));
  }
  RecordCommand(c, c.command);
  if (g_frame) SendMessageA(g_frame, WM_COMMAND, CMD_ToolsBrush, 0);
  return 0;
}

int CmdShowBrushToolbox(CommandCall &c) {
  return ToggleToolWindow(c, s_box && IsWindowVisible(s_box), &g_BrushToolboxVisible, ShowBrushToolbox,
                          HideBrushToolbox);
}

int QueueBrushOptions(HWND, QueueContext *queue, int mode) {
  if (!queue) return QR_DISPATCH;
  switch (mode) {
    case QH_TOKEN:
      g_brushFileName[0] = 0;
      s_lineThreshold = false;
      return QR_DISPATCH;
    case QH_PARAM: {
      // CUSTCURSOR= takes the words of the other cursors, MINPRESSURE= the
      // threshold's range; any other word or number is the line's error.
      static const QueueChoice kCursor[] = {{"SHAPE", 0, 1}, {"CROSS", 0, 2}, {"RECT", 0, 3}, {}};
      static QueueValue cursor[] = {{QV_CHOICE, 0, (void *)&g_BrushCursorCustom, 0, {1, 0, 2}, {}, kCursor}};
      static QueueValue threshold[] = {{QV_INT, 0, (void *)&g_StylusPressure, 0, {40, 0, 100}, {}, nullptr}};
      static const QueueParam kParams[] = {{"CUSTCURSOR=", 0, 1, cursor, 0}, {"MINPRESSURE=", 0, 1, threshold, 0}};
      char *text = queue->parseCursor;
      char *eq = text ? strchr(text, '=') : nullptr;
      if (!eq) return QR_DISPATCH;
      for (const QueueParam &p : kParams) {
        if (strlen(p.keyword) != (size_t)(eq - text + 1) || _strnicmp(text, p.keyword, strlen(p.keyword)) != 0)
          continue;
        const QueueParam *was = queue->param;
        queue->param = &p;
        if (g_queueHost.lockOptions) g_queueHost.lockOptions(1);
        const int r = ParseQueueParams(queue, eq + 1);
        if (g_queueHost.lockOptions) g_queueHost.lockOptions(0);
        queue->param = was;
        if (p.values == threshold && r == QR_DISPATCH) s_lineThreshold = true;
        return r;
      }
      return QR_DISPATCH;
    }
    case QH_PARSED:
      // A brush file the line names replaces the set (it says why it could not).
      if (g_brushFileName[0] && (queue->flags & QF_PLAYING)) LoadCustomBrushes(g_brushFileName, false, false);
      return QR_DISPATCH;
    default: return QR_DISPATCH;
  }
}
