// Colour picking: the one entry point through which a colour is chosen
// (PickColor), colour wells painted from a swatch, and the eyedropper tool's click.
#include "panels/panels.h"
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/memory/imagerec.h"
#include "core/settings/settings.h"
#include "core/windows/imagewin.h"
#include "core/app/frame.h"
#include "formats/dialogs/filedialogs.h"
#include "paint/paint.h"
#include "objects/objects.h"
#include "platform/zaraz/zaraz.h"
#include "queue/language/qlang.h"
#include "resources/resource.h"
#include <vector>

int PickColor(HWND owner, ColorSwatch *swatch, int picker) {
  if (!swatch) return 2;
  if (picker == PICKER_SETTING) picker = g_ColorPickerType;
  if (picker == PICKER_PALETTE) return RunPaletteDialog(owner, ThreadOptions().palettePtr, swatch, nullptr, 0);
  uint32_t word = (uint32_t)swatch->red << 16 | (uint32_t)swatch->green << 8 | swatch->blue;
  if (ChooseColorDialog(owner, &word) != 1) return 2;
  ColorSwatch chosen = *swatch;
  chosen.blue = (uint8_t)word, chosen.green = (uint8_t)(word >> 8), chosen.red = (uint8_t)(word >> 16);
  // The HLS bytes from the new colour (a grey keeps its hue), the alpha bytes
  // as they were, then the inks.
  const uint8_t alpha2 = chosen.alpha2;
  ConvertSwatchColor(&chosen, 0);
  chosen.alpha2 = alpha2;
  *swatch = chosen;
  return 1;
}

namespace {
// A well's properties: the fill and the shape it was last sent.
const char kShownFill[] = "ZanSwatchFill", kShownShape[] = "ZanSwatchShape";
}  // namespace

void FillColorSwatchWindow(HWND control, const ColorSwatch *swatch, int flags) {
  if (!control || !swatch) return;
  RECT c;
  GetClientRect(control, &c);
  const int w = c.right, h = c.bottom;
  if (w <= 0 || h <= 0) return;
  const bool cmyk =
      !(flags & 2) && ((flags & 8) || (!(flags & 4) && SwatchColorModel(GetActiveImageRecord()) == COLORMODEL_CMYK));
  uint32_t fill;
  if (flags & 2)
    fill = swatch->alpha * 0x010101u;
  else if (cmyk)
    fill =
        swatch->yellow | (uint32_t)swatch->magenta << 8 | (uint32_t)swatch->cyan << 16 | (uint32_t)swatch->black << 24;
  else
    fill = (uint32_t)swatch->red << 16 | (uint32_t)swatch->green << 8 | swatch->blue;
  // What the well shows already is not sent again: the tool windows set
  // every well at each refresh, and from a queue's thread each send wakes
  // the interface thread. The well keeps what it was sent as two properties.
  const uintptr_t shape = 0x80000000u | (uintptr_t)(flags & 3) << 28 | (uintptr_t)cmyk << 27 |
                          (uintptr_t)std::min(w, 4095) << 12 | (uintptr_t)std::min(h, 4095);
  const bool sized = w < 4096 && h < 4096;
  if (sized && (uintptr_t)GetPropA(control, kShownShape) == shape &&
      (uint32_t)(uintptr_t)GetPropA(control, kShownFill) == fill)
    return;
  std::vector<uint32_t> pixels;
  try {
    pixels.assign((size_t)w * (size_t)h, fill);
  } catch (const std::bad_alloc &) {
    return;
  }
  if (flags & 1) DrawSwatchFrame(pixels.data(), w, h, w, h, 0, cmyk);
  PictureBoxImage picture = {};
  picture.flags = PBF_PIXELS | PBF_SCALE | (cmyk ? (uint32_t)PBF_CMYK : 0u);
  picture.pixels = pixels.data();
  picture.bitsPerPixel = 32;
  picture.width = w, picture.height = h;
  if (SendMessageA(control, PBM_SETPICTURE, 0, (LPARAM)&picture) && sized) {
    SetPropA(control, kShownShape, (HANDLE)shape);
    SetPropA(control, kShownFill, (HANDLE)(uintptr_t)fill);
  } else {
    RemovePropA(control, kShownShape);
  }
}

int EyedropperPick(HWND pane, UINT message, WPARAM wParam, LPARAM lParam) {
  ImageRecord *r = WindowRecord(pane);
  if (!r) return 1;
  if (message != WM_LBUTTONDOWN && !(message == WM_CHAR && wParam == 13)) return 1;
  POINT p = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
  if (message == WM_CHAR) {
    // Enter picks under the cursor: the character carries no point.
    GetCursorPos(&p);
    ScreenToClient(pane, &p);
  }
  ColorSwatch picked = {};
  DensitometerParams params = CurrentDensitometerParams();
  if (!SampleImageColor(r, &params, &picked, &p)) return 0;
  // The keyboard as it is now chooses the well.
  PutPickedColor(picked, GetAsyncKeyState);
  return 0;
}

void PutPickedColor(const ColorSwatch &picked, SHORT(WINAPI *keyState)(int)) {
  OptionBlock &o = ThreadOptions();
  // Ctrl wins over Alt: both held pick the canvas colour.
  int command = CMD_ColorPrimary;
  if (keyState(VK_CONTROL) < 0)
    command = CMD_ColorCanvas, o.canvas = picked;
  else if (keyState(VK_MENU) < 0)
    command = CMD_ColorSecondary, o.secondary = picked;
  else
    o.primary = picked;
  SendMessageA(g_frame, WM_COMMAND, MAKEWPARAM(command, COLORWELL_SET), 0);
}

int CmdToolsEyedropper(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  ThreadOptions().words[OB_TOOL] = c.command;
  NotifyImageChanged(c.window);
  RecordCommand(c, c.command);
  return 0;
}

int ApplyRampsQueueHook(HWND window, QueueContext *queue, int mode) {
  // A line's range is of the palette, whatever table an object brought.
  if (mode == QH_TOKEN && queue && queue->options) queue->options->ramp.ownTable = 0;
  if (mode != QH_PARSED || !queue || !queue->options || !(queue->flags & QF_PLAYING)) return QR_DISPATCH;
  const ImageRecord *r = window ? WindowRecord(window) : nullptr;
  if (r && r->Pane && InDrawMode(r))
    ObjChildMessage(r->Pane, WM_COMMAND, CMD_ObjTakeRamp, (LPARAM)&queue->options->ramp);
  return QR_DISPATCH;
}
