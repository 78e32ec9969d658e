// The colour effects' options dialogs: one procedure over the Remap, Hi-Con,
// Posterize, Monochrome, Pixellate, Pointillize and Image Control templates, each with its
// live preview, the densitometer picks of the range dialogs and the image
// control's curve types, channels and LUT files. The dialog edits a working
// copy of its block and writes it back only on OK.
#include "effects/colour/procs.h"
#include "effects/filters/dialogs.h"
#include "effects/preview/preview.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/runtime/options.h"
#include "core/settings/settings.h"
#include "core/util/pixel.h"
#include "formats/dialogs/filedialogs.h"
#include "panels/panels.h"
#include "platform/zaraz/zaraz.h"
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

struct Template {
  int command;
  UINT id;
  int32_t *placeKey;
};

const Template kTemplates[] = {
    {CMD_EfxImageControl, IDD_IMAGECONTROL, g_ImageCtrlDlgRect},
    {CMD_EfxRemap, IDD_REMAP, g_EfxRemapDlgRect},
    {CMD_EfxHiCon, IDD_HICON, g_EfxHiConDlgRect},
    {CMD_EfxPosterize, IDD_POSTERIZE, g_EfxPosterDlgRect},
    {CMD_EfxMonochrome, IDD_MONOCHROME, g_EfxMonoDlgRect},
    {CMD_EfxPixellate, IDD_PIXELLATE, g_EfxPixellateDlgRect},
    {CMD_EfxPointillize, IDD_POINTILLIZE, g_EfxPointillizeDlgRect},
};

const Template *TemplateOf(int command) {
  for (const Template &t : kTemplates)
    if (t.command == command) return &t;
  return nullptr;
}

struct ColourDialog {
  int command;
  HWND pane;
  bool cmyk;  // the image's colour model is CMYK
  RemapParams remap;
  HiConParams hiCon;
  PosterizeParams poster;
  MonochromeParams mono;
  PixellateParams pixellate;
  PointillizeParams pointillize;
  std::unique_ptr<ImageControlParams> control;
  // The curve graph's mouse editing: the set before the last left press
  // (right click restores it), the point grabbed and the last mouse position.
  std::unique_ptr<CurveSet> undo;
  WNDPROC graphProc, pickProc;
  bool dragging, previewed;
  int grabbed, grabbedChannel;
  POINT last;
  int freeX, freeY;              // the free-hand stroke's last level point
  GdiObject<HBITMAP> faces[10];  // the bitmap buttons' faces, while the dialog runs
  std::vector<uint8_t> thumb;    // the image control's thumbnail as read, before the tables
  int32_t toolBeforePick;        // the tool word a densitometer pick replaced, or 0
  SIZE thumbSize;
  void *Block() {
    switch (command) {
      case CMD_EfxImageControl: return control.get();
      case CMD_EfxRemap: return &remap;
      case CMD_EfxHiCon: return &hiCon;
      case CMD_EfxPosterize: return &poster;
      case CMD_EfxMonochrome: return &mono;
      case CMD_EfxPointillize: return &pointillize;
      default: return &pixellate;
    }
  }
};

void SetCheck(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

// ---- Remap, hi-con, posterize, monochrome, pixellate

int32_t *RemapValue(RemapParams &p, int index) {
  int32_t *pairs[6] = {p.hueIn, p.hueOut, p.litIn, p.litOut, p.satIn, p.satOut};
  return &pairs[index / 2][index % 2];
}
int32_t *PosterValue(PosterizeParams &p, int index) {
  int32_t *pairs[4] = {p.hueIn, p.litIn, p.satIn, p.range};
  return &pairs[index / 2][index % 2];
}

void RemapEnables(HWND dialog, const RemapParams &p) {
  for (int k = 0; k < 3; k++) {
    SetCheck(dialog, IDC_REMAP_CHECK1 + k, p.flags & (1 << k));
    for (int i = 0; i < 4; i++) Enable(dialog, IDC_REMAP_SPIN1 + 4 * k + i, p.flags & (1 << k));
  }
}

void PosterEnables(HWND dialog, const PosterizeParams &p) {
  const int plane = p.plane - POSTERIZE_HUE;
  CheckRadioButton(dialog, IDC_POSTER_HUE, IDC_POSTER_SAT, p.plane);
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < 2; i++) Enable(dialog, IDC_POSTER_SPIN1 + 2 * k + i, k == plane);
}

// Pointillize's controls over the block's words: spins, check boxes (a bit
// each) and radio groups (the value is the checked button's id).
int32_t &DotWord(PointillizeParams &p, size_t at) { return *(int32_t *)((char *)&p + at); }
const SpinWord kDotSpins[] = {
    {IDC_PT_WIDTH, offsetof(PointillizeParams, width), 1, 8192},
    {IDC_PT_HEIGHT, offsetof(PointillizeParams, height), 1, 8192},
    {IDC_PT_SIZEMIN, offsetof(PointillizeParams, sizeMin), 0, 999},
    {IDC_PT_SIZEMAX, offsetof(PointillizeParams, sizeMax), 0, 999},
    {IDC_PT_ANGLE, offsetof(PointillizeParams, angle), 0, 359},
    {IDC_PT_ANGLEMIN, offsetof(PointillizeParams, angleMin), -359, 359},
    {IDC_PT_ANGLEMAX, offsetof(PointillizeParams, angleMax), -359, 359},
    {IDC_PT_OVERLAPX, offsetof(PointillizeParams, overlap), -99, 99},
    {IDC_PT_OVERLAPY, offsetof(PointillizeParams, overlap) + 4, -99, 99},
    {IDC_PT_POSNRANGE, offsetof(PointillizeParams, positionRange), 1, 999},
    {IDC_PT_SHAPERANGE, offsetof(PointillizeParams, shapeRange), 1, 999},
};
const CheckBit kDotChecks[] = {
    {IDC_PT_VARYSIZE, offsetof(PointillizeParams, sizeOptions), 1},
    {IDC_PT_RANDSIZE, offsetof(PointillizeParams, sizeOptions), 2},
    {IDC_PT_VARYANGLE, offsetof(PointillizeParams, angleOptions), 1},
    {IDC_PT_RANDANGLE, offsetof(PointillizeParams, angleOptions), 2},
    {IDC_PT_RANDPOSN, offsetof(PointillizeParams, positionOptions), 2},
    {IDC_PT_ANTIALIAS, offsetof(PointillizeParams, flags), PT_ANTIALIAS},
    {IDC_PT_OVERUNDER, offsetof(PointillizeParams, flags), PT_OVERUNDER},
    {IDC_PT_RANDSHAPE, offsetof(PointillizeParams, flags), PT_RANDSHAPE},
    {IDC_PT_RANDTABLE, offsetof(PointillizeParams, flags), PT_RANDTABLE},
};
struct DotRadios {
  int first, last;
  size_t at;
};
const DotRadios kDotRadios[] = {
    {IDC_PT_OVAL, IDC_PT_RECT, offsetof(PointillizeParams, shape)},
    {IDC_PT_SIZEHUE, IDC_PT_SIZESAT, offsetof(PointillizeParams, varySizeBy)},
    {IDC_PT_ANGLEHUE, IDC_PT_ANGLESAT, offsetof(PointillizeParams, varyAngleBy)},
    {IDC_PT_IMAGE, IDC_PT_CANVAS, offsetof(PointillizeParams, background)},
};

// Controls that depend on an option that is off are disabled.
void PointillizeEnables(HWND dialog, const PointillizeParams &p) {
  for (int id = IDC_PT_SIZEHUE; id <= IDC_PT_SIZESAT; id++) Enable(dialog, id, p.sizeOptions & 1);
  for (int id = IDC_PT_ANGLEHUE; id <= IDC_PT_ANGLESAT; id++) Enable(dialog, id, p.angleOptions & 1);
  Enable(dialog, IDC_PT_SIZEMIN, p.sizeOptions & 3), Enable(dialog, IDC_PT_SIZEMAX, p.sizeOptions & 3);
  Enable(dialog, IDC_PT_ANGLEMIN, p.angleOptions & 3), Enable(dialog, IDC_PT_ANGLEMAX, p.angleOptions & 3);
  Enable(dialog, IDC_PT_POSNRANGE, p.positionOptions & 2);
  Enable(dialog, IDC_PT_SHAPERANGE, p.flags & PT_RANDSHAPE);
  Enable(dialog, IDC_PT_RESEED, p.flags & PT_RANDTABLE);
}

void InitPointillize(HWND dialog, PointillizeParams &p) {
  ShowBlockWords(dialog, &p, kDotSpins, kDotChecks);
  for (const DotRadios &r : kDotRadios)
    CheckRadioButton(dialog, r.first, r.last, std::clamp<int32_t>(DotWord(p, r.at), r.first, r.last));
  PointillizeEnables(dialog, p);
}

bool PointillizeCommand(HWND dialog, PointillizeParams &p, int id, int code) {
  if (code == NCN_CHANGED) return TakeSpinWord(dialog, &p, kDotSpins, id);
  if (code != BN_CLICKED) return false;
  if (id == IDC_PT_RESEED) return RandomTable(1, nullptr, 0, 0, 0) == ZE_OK;
  if (TakeCheckBit(dialog, &p, kDotChecks, id)) {
    PointillizeEnables(dialog, p);
    return true;
  }
  for (const DotRadios &r : kDotRadios)
    if (id >= r.first && id <= r.last) return DotWord(p, r.at) = id, true;
  return false;
}

void InitRangeDialog(HWND dialog, ColourDialog *d) {
  switch (d->command) {
    case CMD_EfxRemap:
      for (int k = 0; k < 3; k++) FillHLSStrip(GetDlgItem(dialog, IDC_REMAP_RAMP1 + k), k, true);
      for (int i = 0; i < 12; i++) SetSpin(dialog, IDC_REMAP_SPIN1 + i, 0, 255, *RemapValue(d->remap, i));
      RemapEnables(dialog, d->remap);
      break;
    case CMD_EfxHiCon:
      FillHLSStrip(GetDlgItem(dialog, IDC_HICON_RAMP), 1, true);
      SetSpin(dialog, IDC_HICON_LOW, 0, 255, d->hiCon.setPoint[0]);
      SetSpin(dialog, IDC_HICON_HIGH, 0, 255, d->hiCon.setPoint[1]);
      break;
    case CMD_EfxPosterize:
      for (int k = 0; k < 3; k++) FillHLSStrip(GetDlgItem(dialog, IDC_POSTER_RAMP1 + k), k, true);
      for (int i = 0; i < 8; i++)
        SetSpin(dialog, IDC_POSTER_SPIN1 + (i < 6 ? i : 9 + i), 0, 255, *PosterValue(d->poster, i));
      if (d->poster.plane < POSTERIZE_HUE || d->poster.plane > POSTERIZE_SAT) d->poster.plane = POSTERIZE_LIT;
      PosterEnables(dialog, d->poster);
      break;
    case CMD_EfxMonochrome: {
      int32_t &method = d->cmyk ? d->mono.methodCMYK : d->mono.methodRGB;
      // An RGB image has no black; a CMYK image no luminance, channels or planes.
      for (int id = IDC_MONO_FIRST; id <= IDC_MONO_LAST; id++) {
        const bool rgbOnly = id >= MONO_LUM && id <= MONO_SAT;
        Enable(dialog, id, d->cmyk ? !rgbOnly : id != MONO_BLK);
      }
      if (method < IDC_MONO_FIRST || method > IDC_MONO_LAST) method = MONO_AVG;
      CheckRadioButton(dialog, IDC_MONO_FIRST, IDC_MONO_LAST, method);
      break;
    }
    case CMD_EfxPointillize: InitPointillize(dialog, d->pointillize); break;
    case CMD_EfxPixellate:
      SetSpin(dialog, IDC_PIXELLATE_WIDTH, 1, 8192, d->pixellate.width);
      SetSpin(dialog, IDC_PIXELLATE_HEIGHT, 1, 8192, d->pixellate.height);
      CheckRadioButton(dialog, IDC_PIXELLATE_SAMPLE, IDC_PIXELLATE_AVERAGE,
                       d->pixellate.method == PIXELLATE_SAMPLE ? IDC_PIXELLATE_SAMPLE : IDC_PIXELLATE_AVERAGE);
      SetCheck(dialog, IDC_PIXELLATE_ALIGN, d->pixellate.flags & 1);
      break;
  }
}

// A control's change into the block: true when the block changed.
bool RangeCommand(HWND dialog, ColourDialog *d, int id, int code) {
  const bool spin = code == NCN_CHANGED, click = code == BN_CLICKED;
  switch (d->command) {
    case CMD_EfxPointillize: return PointillizeCommand(dialog, d->pointillize, id, code);
    case CMD_EfxRemap:
      if (spin && id >= IDC_REMAP_SPIN1 && id < IDC_REMAP_SPIN1 + 12) {
        *RemapValue(d->remap, id - IDC_REMAP_SPIN1) = SpinValue(dialog, id);
        return true;
      }
      if (click && id >= IDC_REMAP_CHECK1 && id < IDC_REMAP_CHECK1 + 3) {
        d->remap.flags ^= 1 << (id - IDC_REMAP_CHECK1);
        RemapEnables(dialog, d->remap);
        return true;
      }
      return false;
    case CMD_EfxHiCon:
      if (spin && (id == IDC_HICON_LOW || id == IDC_HICON_HIGH)) {
        d->hiCon.setPoint[id - IDC_HICON_LOW] = SpinValue(dialog, id);
        return true;
      }
      return false;
    case CMD_EfxPosterize:
      if (spin && id >= IDC_POSTER_SPIN1 && id < IDC_POSTER_SPIN1 + 6) {
        *PosterValue(d->poster, id - IDC_POSTER_SPIN1) = SpinValue(dialog, id);
        return true;
      }
      if (spin && (id == IDC_POSTER_RANGE1 || id == IDC_POSTER_RANGE1 + 1)) {
        d->poster.range[id - IDC_POSTER_RANGE1] = SpinValue(dialog, id);
        return true;
      }
      if (click && id == IDC_POSTER_PALETTE) {
        // The palette editor chooses a range (flags 2) from the one shown
        // and hands its choice back on OK; Cancel changes nothing.
        g_PaletteIxStart = d->poster.range[0], g_PaletteIxEnd = d->poster.range[1];
        if (RunPaletteDialog(dialog, ThreadOptions().palettePtr, nullptr, nullptr, PALDLG_SETRANGE) != 1) return false;
        for (int k = 0; k < 2; k++) {
          d->poster.range[k] = std::clamp<int32_t>(k ? g_PaletteIxEnd : g_PaletteIxStart, 0, 255);
          SetSpin(dialog, IDC_POSTER_RANGE1 + k, 0, 255, d->poster.range[k]);
        }
        return true;
      }
      if (click && id >= IDC_POSTER_HUE && id <= IDC_POSTER_SAT) {
        d->poster.plane = id;
        PosterEnables(dialog, d->poster);
        return true;
      }
      return false;
    case CMD_EfxMonochrome:
      if (click && id >= IDC_MONO_FIRST && id <= IDC_MONO_LAST) {
        (d->cmyk ? d->mono.methodCMYK : d->mono.methodRGB) = id;
        CheckRadioButton(dialog, IDC_MONO_FIRST, IDC_MONO_LAST, id);
        return true;
      }
      return false;
    case CMD_EfxPixellate:
      if (spin && id == IDC_PIXELLATE_WIDTH) {
        // The width is copied into the height too.
        d->pixellate.width = d->pixellate.height = SpinValue(dialog, id);
        int32_t h = d->pixellate.height;
        SendDlgItemMessageA(dialog, IDC_PIXELLATE_HEIGHT, NCM_SETVALUE, 4, (LPARAM)&h);
        return true;
      }
      if (spin && id == IDC_PIXELLATE_HEIGHT) {
        d->pixellate.height = SpinValue(dialog, id);
        return true;
      }
      if (click && (id == IDC_PIXELLATE_SAMPLE || id == IDC_PIXELLATE_AVERAGE)) {
        d->pixellate.method = id == IDC_PIXELLATE_SAMPLE ? PIXELLATE_SAMPLE : PIXELLATE_AVERAGE;
        return true;
      }
      if (click && id == IDC_PIXELLATE_ALIGN) {
        d->pixellate.flags = (d->pixellate.flags & ~1) | (Checked(dialog, id) ? 1 : 0);
        return true;
      }
      return false;
  }
  return false;
}

// A spin set from a pick, as if typed.
void SetSpinValue(HWND dialog, int id, int32_t value) {
  HWND spin = GetDlgItem(dialog, id);
  SendMessageA(spin, NCM_SETVALUE, 4, (LPARAM)&value);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, NCN_CHANGED), (LPARAM)spin);
}

// The densitometer's pick: each plane's level of the picked colour to the
// first values, or with Alt held to the last ones.
void Picked(HWND dialog, ColourDialog *d, const ColorSwatch &s) {
  const bool alt = GetKeyState(VK_MENU) < 0;
  const int levels[3] = {s.hue, s.lightness, s.saturation};
  switch (d->command) {
    case CMD_EfxRemap:
      for (int k = 0; k < 3; k++)
        if (d->remap.flags & (1 << k)) {
          SetSpinValue(dialog, IDC_REMAP_SPIN1 + 4 * k + (alt ? 1 : 0), levels[k]);
          SetSpinValue(dialog, IDC_REMAP_SPIN1 + 4 * k + (alt ? 3 : 2), levels[k]);
        }
      break;
    case CMD_EfxHiCon: {
      // The level as the row computes it; a CMYK image's inverted.
      int level = (std::max({s.red, s.green, s.blue}) + std::min({s.red, s.green, s.blue})) >> 1;
      if (d->cmyk)
        level =
            255 -
            ((std::max({s.cyan, s.magenta, s.yellow, s.black}) + std::min({s.cyan, s.magenta, s.yellow, s.black})) >>
             1);
      SetSpinValue(dialog, IDC_HICON_HIGH, level);
      if (!alt) SetSpinValue(dialog, IDC_HICON_LOW, level);
      break;
    }
    case CMD_EfxPosterize: {
      const int plane = d->poster.plane - POSTERIZE_HUE;
      SetSpinValue(dialog, IDC_POSTER_SPIN1 + 2 * plane + (alt ? 1 : 0), levels[plane]);
      break;
    }
  }
}

// ---- Range bars: each range's two markers on a strip along its ramp (the
// in range above, the out range below), dragged with the mouse

struct RangeBar {
  int command, bar, ramp;
  int lowSpin;  // the range's first value; its last is the next spin
  bool above;   // above the ramp, the markers pointing down at it
  unsigned flags;
};
const RangeBar kRangeBars[] = {
    {CMD_EfxRemap, IDC_REMAP_BAR1, IDC_REMAP_RAMP1, IDC_REMAP_SPIN1, true, PickCompanion},
    {CMD_EfxRemap, IDC_REMAP_BAR1 + 1, IDC_REMAP_RAMP1, IDC_REMAP_SPIN1 + 2, false, PickCompanion | PickCompanionBelow},
    {CMD_EfxRemap, IDC_REMAP_BAR1 + 2, IDC_REMAP_RAMP1 + 1, IDC_REMAP_SPIN1 + 4, true, PickCompanion},
    {CMD_EfxRemap, IDC_REMAP_BAR1 + 3, IDC_REMAP_RAMP1 + 1, IDC_REMAP_SPIN1 + 6, false,
     PickCompanion | PickCompanionBelow},
    {CMD_EfxRemap, IDC_REMAP_BAR1 + 4, IDC_REMAP_RAMP1 + 2, IDC_REMAP_SPIN1 + 8, true, PickCompanion},
    {CMD_EfxRemap, IDC_REMAP_BAR1 + 5, IDC_REMAP_RAMP1 + 2, IDC_REMAP_SPIN1 + 10, false,
     PickCompanion | PickCompanionBelow},
    {CMD_EfxHiCon, IDC_HICON_BAR, IDC_HICON_RAMP, IDC_HICON_LOW, false, 0},
    {CMD_EfxPosterize, IDC_POSTER_BAR1, IDC_POSTER_RAMP1, IDC_POSTER_SPIN1, false, 0},
    {CMD_EfxPosterize, IDC_POSTER_BAR1 + 1, IDC_POSTER_RAMP1 + 1, IDC_POSTER_SPIN1 + 2, false, 0},
    {CMD_EfxPosterize, IDC_POSTER_BAR1 + 2, IDC_POSTER_RAMP1 + 2, IDC_POSTER_SPIN1 + 4, false, 0},
};
// The strip reaches this far past each end of its ramp, so that a marker at
// either end shows whole.
const int kBarMargin = 5;

std::vector<uint32_t> FacePixels(int w, int h) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  return std::vector<uint32_t>((size_t)w * h,
                               0xFF000000u | GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face));
}

// A disabled range shows no markers.
void DrawRangeBar(HWND dialog, const RangeBar &b) {
  HWND bar = GetDlgItem(dialog, b.bar);
  if (!bar) return;
  RECT client{};
  GetClientRect(bar, &client);
  const int w = std::max<int>(1, client.right), h = std::max<int>(1, client.bottom);
  std::vector<uint32_t> pixels = FacePixels(w, h);
  if (IsWindowEnabled(GetDlgItem(dialog, b.lowSpin))) {
    auto column = [&](int spin) {
      return kBarMargin + RangeColumn(SpinValue(dialog, spin), 0, 255, w - 2 * kBarMargin);
    };
    DrawRangeMarkers(pixels.data(), w, h, column(b.lowSpin), column(b.lowSpin + 1), b.above ? 1 : 0);
  }
  ShowBoxPixels(bar, pixels.data(), w, h);
}

// The posterize palette range spread over the strip's width.
void DrawPaletteStrip(HWND dialog, const PosterizeParams &p) {
  HWND strip = GetDlgItem(dialog, IDC_POSTER_STRIP);
  if (!strip) return;
  RECT client{};
  GetClientRect(strip, &client);
  const int w = std::clamp<int>(client.right, 1, 256), h = std::max<int>(1, client.bottom);
  std::vector<ColorSwatch> slots((size_t)w);
  DistributePalette(ThreadOptions().palettePtr, p.range[0], p.range[1], slots.data(), w);
  std::vector<uint32_t> pixels((size_t)w * h);
  for (int x = 0; x < w; x++)
    pixels[(size_t)x] = 0xFF000000u | (uint32_t)slots[x].red << 16 | (uint32_t)slots[x].green << 8 | slots[x].blue;
  for (int y = 1; y < h; y++) std::copy(pixels.begin(), pixels.begin() + w, pixels.begin() + (size_t)y * w);
  ShowBoxPixels(strip, pixels.data(), w, h);
}

void DrawRangeBars(HWND dialog, const ColourDialog *d) {
  for (const RangeBar &b : kRangeBars)
    if (b.command == d->command) DrawRangeBar(dialog, b);
  if (d->command == CMD_EfxPosterize) DrawPaletteStrip(dialog, d->poster);
}

void PlaceRangeBars(HWND dialog, const ColourDialog *d) {
  for (const RangeBar &b : kRangeBars) {
    if (b.command != d->command) continue;
    RECT ramp{};
    GetClientRect(GetDlgItem(dialog, b.ramp), &ramp);
    PlaceRangeMarker(dialog, b.bar, b.ramp, ramp.right, b.above ? 1 : 0);
  }
}

// A press, drag or double click on a range bar moves the nearer marker.
bool RangeBarEvent(HWND dialog, const ColourDialog *d, int id, int code) {
  for (const RangeBar &b : kRangeBars) {
    if (b.command != d->command || b.bar != id) continue;
    if (!IsWindowEnabled(GetDlgItem(dialog, b.lowSpin)) && code != PBN_RELEASE && code != PBN_CAPTURELOST) return true;
    // The event's own point: a busy dialog reads a release after the pointer
    // has moved on.
    POINT at{};
    SendMessageA(GetDlgItem(dialog, id), PBM_GETPOINT, 0, (LPARAM)&at);
    PreviewPickColor(dialog, code, id, at, b.lowSpin, b.lowSpin + 1, 0, 255, b.flags, kBarMargin);
    return true;
  }
  return false;
}

// ---- Image control

const char kLutFilter[] = "RGB Luts (*.LUT)\0*.LUT\0CMYK Luts (*.LKT)\0*.LKT\0All Files (*.*)\0*.*\0";

CurveSet &CurrentSet(ImageControlParams &p) { return p.sets[std::clamp(p.currentSet, 0, 2)]; }
int Channels(const ImageControlParams &p) { return p.currentSet == IC_SET_CMYK ? 4 : 3; }
bool AllChannels(const ImageControlParams &p) { return p.channel == 4 || (p.channelMask & 16); }

CurveGraph GraphOf(HWND box, const ImageControlParams &p) {
  RECT client{};
  GetClientRect(box, &client);
  return {std::max<int32_t>(4, client.right), std::max<int32_t>(4, client.bottom), (p.state & IC_INVERTED) != 0};
}

void DrawDensitometer(HWND dialog, const ImageControlParams &p, bool maskBuild);
bool MaskBuilding(HWND pane) {
  const ImageRecord *r = pane ? WindowRecord(pane) : nullptr;
  return r && r->MaskMode == MASK_BUILD;
}

// The graph's pixels, rows from the top: a black field whose curves add up
// (OR), or for inks a white one whose curves take away (AND).
struct GraphCanvas {
  CurveGraph g;
  std::vector<uint32_t> pixels;
  void Plot(int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= g.width || y >= g.height) return;
    // The picture's rows count from the bottom.
    uint32_t &px = pixels[(size_t)(g.height - 1 - y) * g.width + x];
    px = g.inverted ? (px & colour) | 0xFF000000u : px | colour;
  }
};

// The table's levels first..last as one line, each column joined to the one before it.
void DrawCurvePolyline(GraphCanvas &c, const uint8_t *table, int first, int last, uint32_t colour) {
  int lastX = -1, lastY = 0;
  for (int level = first; level <= last; level++) {
    int px, py;
    LevelToPixel(c.g, level, table[level], &px, &py);
    if (px == lastX) continue;
    const int from = lastX < 0 ? py : lastY;
    for (int y = std::min(from, py); y <= std::max(from, py); y++) c.Plot(px, y, colour);
    lastX = px, lastY = py;
  }
}

// The channel's control points with x in first..last, as 3 x 3 squares.
void DrawCurvePoints(GraphCanvas &c, const CurveSet &set, int channel, int first, int last, uint32_t colour) {
  for (int i = 0; i < std::clamp(set.pointCount, 0, (int32_t)IC_MAXPOINTS); i++) {
    const CurvePoint &pt = set.points[channel][i];
    if (pt.x < first || pt.x > last) continue;
    int px, py;
    LevelToPixel(c.g, pt.x, pt.y, &px, &py);
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++) c.Plot(px + dx, py + dy, colour);
  }
}

// One channel of the current set between input levels first and last, in its
// colour, with its points in the curve type.
void DrawChannelCurve(GraphCanvas &c, const ImageControlParams &p, int first, int last, int channel) {
  static const uint32_t kRGB[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u};
  static const uint32_t kInks[4] = {0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFF00u, 0xFF000000u};
  const uint32_t colour = c.g.inverted ? kInks[channel] : kRGB[channel];
  const CurveSet &set = p.sets[std::clamp(p.currentSet, 0, 2)];
  DrawCurvePolyline(c, set.tables[channel], first, last, colour);
  if (p.curveType == IC_CURVE) DrawCurvePoints(c, set, channel, first, last, colour);
}

// The graph painted: the field, and every channel's curve over 0..255.
void DrawGraph(HWND dialog, ImageControlParams &p) {
  HWND box = GetDlgItem(dialog, IDC_IMGCTL_GRAPH);
  GraphCanvas c{GraphOf(box, p), {}};
  c.pixels.assign((size_t)c.g.width * c.g.height, c.g.inverted ? 0xFFFFFFFFu : 0xFF000000u);
  for (int channel = 0; channel < Channels(p); channel++) DrawChannelCurve(c, p, 0, 255, channel);
  ShowBoxPixels(box, c.pixels.data(), c.g.width, c.g.height);
  // A readout through the tables follows them.
  if (p.densitometerMode == IC_THRULUT) DrawDensitometer(dialog, p, false);
}

// The densitometer's readout: on the dialog's face, a triangle a channel at
// the sample's level in the channel's colour (inks mirrored for CMY).
void DrawDensitometer(HWND dialog, const ImageControlParams &p, bool maskBuild) {
  HWND box = GetDlgItem(dialog, IDC_IMGCTL_READOUT);
  if (!box) return;
  RECT client{};
  GetClientRect(box, &client);
  const int w = std::max<int>(8, client.right), h = std::max<int>(4, client.bottom);
  std::vector<uint32_t> pixels = FacePixels(w, h);
  ColorSwatch sample{};
  memcpy(&sample, p.sample, sizeof sample);
  int levels[4];
  const int n = DensitometerLevels(p, sample, p.densitometerMode == IC_THRULUT, maskBuild, levels);
  static const uint32_t kRGB[4] = {0xFFFF0000u, 0xFF00C000u, 0xFF0000FFu, 0xFF000000u};
  static const uint32_t kInks[4] = {0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFF00u, 0xFF000000u};
  const bool inverted = p.model == IC_CMY || p.model == IC_CMYK;
  for (int c = 0; c < n; c++) {
    const int level = p.model == IC_CMY ? 255 - levels[c] : levels[c];
    const int centre = 3 + level * (w - 7) / 255;
    // Rows count from the bottom: the point at the bottom, the base at the top.
    for (int y = 0; y < h; y++)
      for (int dx = -std::min(y, 3); dx <= std::min(y, 3); dx++)
        pixels[(size_t)y * w + centre + dx] = inverted ? kInks[c] : kRGB[c];
  }
  ShowBoxPixels(box, pixels.data(), w, h);
}

// The fields for the curve type and the channel shown: contrast -100..100 or
// gamma 1..500, brightness (line only).
void UpdateImageControlFields(HWND dialog, ImageControlParams &p) {
  const CurveSet &set = CurrentSet(p);
  const int c = AllChannels(p) ? 4 : std::clamp(p.channel, 0, 3);
  const bool line = p.curveType == IC_LINE, gamma = p.curveType == IC_GAMMA;
  SetDlgItemTextA(dialog, 30716, gamma ? "Ga&mma" : "C&ontrast");
  if (gamma)
    SetSpin(dialog, IDC_IMGCTL_VALUE, 1, 500, set.gamma[c]);
  else
    SetSpin(dialog, IDC_IMGCTL_VALUE, -100, 100, set.contrast[c]);
  SetSpin(dialog, IDC_IMGCTL_BRIGHTNESS, -255, 255, set.brightness[c]);
  Enable(dialog, IDC_IMGCTL_VALUE, line || gamma);
  Enable(dialog, IDC_IMGCTL_BRIGHTNESS, line);
  const int first = p.model == IC_CMYK ? IDC_IMGCTL_CMYK1 : IDC_IMGCTL_CHANNEL1;
  for (int k = 0; k < Channels(p); k++) SetCheck(dialog, first + k, !AllChannels(p) && p.channel == k);
  static const char *const kLabels[3][3] = {
      {"R&ed", "&Grn", "&Blu"}, {"Cy&a", "&Mag", "&Yel"}, {"H&ue", "&Lit", "&Sat"}};
  if (p.model != IC_CMYK) {
    const int row = p.model == IC_CMY ? 1 : p.model == IC_HLS ? 2 : 0;
    for (int k = 0; k < 3; k++) SetDlgItemTextA(dialog, IDC_IMGCTL_CHANNEL1 + k, kLabels[row][k]);
  }
}

// Every channel's table rebuilt for the line or gamma type.
void RebuildAll(ImageControlParams &p) {
  CurveSet &set = CurrentSet(p);
  for (int c = 0; c < Channels(p); c++)
    RebuildChannelTable(&p, p.curveType == IC_GAMMA ? set.gamma[c] : set.contrast[c], set.brightness[c], c);
}

// The tables of the current set made for a curve type: line and gamma from
// their fields, the curve type's points from the tables.
void ApplyCurveType(ImageControlParams &p, int type) {
  p.curveType = type;
  if (type == IC_LINE || type == IC_GAMMA) RebuildAll(p);
  if (type == IC_CURVE)
    for (int c = 0; c < Channels(p); c++) DefaultCurvePoints(&CurrentSet(p), c);
}

void SetCurveType(ImageControlParams &p, int type) {
  if (type == p.curveType)
    ResetImageControl(&p);
  else
    ApplyCurveType(p, type);
}

// The curve type last used with the RGB and CMY models (0) and with the HLS
// model (1), kept from run to run of the dialog (under the dialog lock).
int32_t s_familyType[2];

// A switch to or from the HLS model: the family left keeps its type, the one
// entered takes its own back.
void SwitchFamily(ImageControlParams &p, bool toHls) {
  s_familyType[toHls ? 0 : 1] = p.curveType;
  const int32_t type = s_familyType[toHls ? 1 : 0];
  if (type >= IC_LINE && type <= IC_FREE && type != p.curveType) ApplyCurveType(p, type);
}

// A field's new value: to the one channel edited, or to every channel by its
// difference from the mean, clamped to the field's range.
void ApplySliderChange(ImageControlParams &p, int id, int value) {
  CurveSet &set = CurrentSet(p);
  const bool gamma = id == IDC_IMGCTL_VALUE && p.curveType == IC_GAMMA;
  int32_t *values = id == IDC_IMGCTL_BRIGHTNESS ? set.brightness : gamma ? set.gamma : set.contrast;
  const int low = id == IDC_IMGCTL_BRIGHTNESS ? -255 : gamma ? 1 : -100;
  const int high = id == IDC_IMGCTL_BRIGHTNESS ? 255 : gamma ? 500 : 100;
  const int n = Channels(p);
  if (AllChannels(p)) {
    const int by = value - values[4];
    for (int c = 0; c < n; c++) values[c] = std::clamp(values[c] + by, low, high);
  } else {
    values[std::clamp(p.channel, 0, 3)] = std::clamp(value, low, high);
  }
  ImageControlMeans(&set, n);
  RebuildAll(p);
  if (p.model == IC_HLS) p.hlsInUse = 1;
}

void ShowModel(HWND dialog, const ImageControlParams &p, bool cmyk) {
  for (int k = 0; k < 3; k++) ShowWindow(GetDlgItem(dialog, IDC_IMGCTL_CHANNEL1 + k), cmyk ? SW_HIDE : SW_SHOW);
  for (int k = 0; k < 4; k++) ShowWindow(GetDlgItem(dialog, IDC_IMGCTL_CMYK1 + k), cmyk ? SW_SHOW : SW_HIDE);
  Enable(dialog, IDC_IMGCTL_RGB, !cmyk);
  Enable(dialog, IDC_IMGCTL_HLS, !cmyk);
  CheckRadioButton(dialog, IDC_IMGCTL_RGB, IDC_IMGCTL_HLS,
                   cmyk || p.model == IC_CMY ? IDC_IMGCTL_CMY
                   : p.model == IC_HLS       ? IDC_IMGCTL_HLS
                                             : IDC_IMGCTL_RGB);
}

void LoadOrSaveLut(HWND dialog, ImageControlParams &p, bool save) {
  OptionBlock &o = ThreadOptions();
  int index = p.model == IC_CMYK ? 2 : 1;
  char path[MAX_PATH];
  CopyText(path, sizeof path, o.lutName);
  if (FileDialog(dialog, path, g_LutFilePath, p.model == IC_CMYK ? "LKT" : "LUT", save ? FDLG_SAVE : FDLG_OPEN,
                 save ? "Save LUT File" : "Load LUT File", kLutFilter, &index) != 1)
    return;
  // The name chosen stays, whatever becomes of the dialog.
  CopyText(o.lutName, sizeof o.lutName, path);
  LoadSaveImageControlLut(path, save ? 1 : 0, &p);
}

// A model button (RGB, CMY, HLS) or a channel box: a model edits all its
// channels; a channel box edits that channel alone, and again all of them.
void SetModelOrChannel(HWND dialog, ColourDialog *d, int id) {
  ImageControlParams &p = *d->control;
  if (id >= IDC_IMGCTL_RGB && id <= IDC_IMGCTL_HLS) {
    const bool family = (p.model == IC_HLS) != (id == IDC_IMGCTL_HLS);
    p.model = id;
    p.currentSet = id == IDC_IMGCTL_HLS ? IC_SET_HLS : IC_SET_RGB;
    p.channelMask = 31, p.channel = 4;
    if (family) SwitchFamily(p, id == IDC_IMGCTL_HLS);
    p.state = id == IDC_IMGCTL_CMY ? (p.state | IC_INVERTED) : (p.state & ~IC_INVERTED);
    ShowModel(dialog, p, d->cmyk);
    return;
  }
  const int c = id - (id >= IDC_IMGCTL_CMYK1 ? IDC_IMGCTL_CMYK1 : IDC_IMGCTL_CHANNEL1);
  if (!AllChannels(p) && p.channel == c)
    p.channelMask = 31, p.channel = 4;
  else
    p.channelMask = 1 << c, p.channel = c;
}

// A control's change into the image control's block: true when the tables changed.
bool ImageControlCommand(HWND dialog, ColourDialog *d, int id, int code) {
  ImageControlParams &p = *d->control;
  if (code == BN_CLICKED && id >= IDC_IMGCTL_LINE && id <= IDC_IMGCTL_FREE) {
    SetCurveType(p, id);
  } else if (code == BN_CLICKED && ((id >= IDC_IMGCTL_RGB && id <= IDC_IMGCTL_HLS && !d->cmyk) ||
                                    (id >= IDC_IMGCTL_CHANNEL1 && id < IDC_IMGCTL_CHANNEL1 + 3) ||
                                    (id >= IDC_IMGCTL_CMYK1 && id < IDC_IMGCTL_CMYK1 + 4))) {
    SetModelOrChannel(dialog, d, id);
  } else if (code == NCN_CHANGED && (id == IDC_IMGCTL_VALUE || id == IDC_IMGCTL_BRIGHTNESS)) {
    const int value = SpinValue(dialog, id);
    const CurveSet &set = CurrentSet(p);
    const int c = AllChannels(p) ? 4 : std::clamp(p.channel, 0, 3);
    const int now = id == IDC_IMGCTL_BRIGHTNESS ? set.brightness[c]
                    : p.curveType == IC_GAMMA   ? set.gamma[c]
                                                : set.contrast[c];
    if (value == now) return false;
    ApplySliderChange(p, id, value);
    DrawGraph(dialog, p);
    return true;
  } else if (code == BN_CLICKED && id >= IDC_IMGCTL_REALTIME && id < IDC_IMGCTL_REALTIME + 4) {
    // Real Time and Delay, for RGB/CMY curves and for HLS curves.
    const int bit = id < IDC_IMGCTL_REALTIME + 2 ? 1 : 2;
    p.realTime = (id - IDC_IMGCTL_REALTIME) % 2 == 0 ? (p.realTime | bit) : (p.realTime & ~bit);
    return false;
  } else if (code == BN_CLICKED && (id == IC_DIRECT || id == IC_THRULUT)) {
    p.densitometerMode = id;
    DrawDensitometer(dialog, p, MaskBuilding(d->pane));
    return false;
  } else if (code == BN_CLICKED && (id == IDC_IMGCTL_LOADLUT || id == IDC_IMGCTL_SAVELUT)) {
    LoadOrSaveLut(dialog, p, id == IDC_IMGCTL_SAVELUT);
  } else {
    return false;
  }
  UpdateImageControlFields(dialog, p);
  DrawGraph(dialog, p);
  return true;
}

// Whether an edit refreshes the preview at once: RGB and CMY curves need the
// first real-time choice, and while the HLS tables are in use the second too.
bool RealTime(const ImageControlParams &p) { return (p.realTime & 1) && (!p.hlsInUse || (p.realTime & 2)); }

// The delayed preview of the contrast, gamma and brightness fields: rendered
// once they have rested this long, so that a run of changes renders once.
enum { kDelayTimer = 1, kDelayMs = 300 };

// The image control's thumbnail: the whole image through the tables as they
// stand, as the apply maps it (in MaskBuild the mask alone, tinted).
void DrawThumbnail(HWND dialog, const ColourDialog *d) {
  HWND box = GetDlgItem(dialog, IDC_PREVIEWIMAGE);
  const size_t n = (size_t)d->thumbSize.cx * (size_t)d->thumbSize.cy;
  if (!box || !d->control || !n || d->thumb.size() % n) return;
  const int pb = (int)(d->thumb.size() / n);
  std::vector<uint8_t> pixels(d->thumb);
  const bool mask = MaskBuilding(d->pane);
  ImageControlPixels(*d->control, pixels.data(), (int)n, pb, mask);
  if (mask) TintByMask(pixels.data(), n, pb);
  ShowPreviewPixels(box, pixels.data(), d->thumbSize.cx, d->thumbSize.cy, pb);
}

// The preview rendered again, and the image control's thumbnail with it.
void Recompute(HWND dialog, const ColourDialog *d) {
  UpdatePreview(DialogPreview(dialog), 4);
  if (d->command == CMD_EfxImageControl) DrawThumbnail(dialog, d);
}

// An edit of the curves shown: marked changed (the HLS tables then in use),
// the graph redrawn and, when the real-time flags allow it during a drag, the
// preview recomputed.
void CurvesEdited(HWND dialog, ColourDialog *d, bool final) {
  ImageControlParams &p = *d->control;
  p.state |= IC_CHANGED;
  if (p.model == IC_HLS) p.hlsInUse = 1;
  DrawGraph(dialog, p);
  if (final ? !d->previewed : RealTime(p)) {
    Recompute(dialog, d);
    d->previewed = !final;
  }
}

void FreehandTo(HWND box, ColourDialog *d, int mx, int my, bool start) {
  ImageControlParams &p = *d->control;
  int x, y;
  MouseToLevel(GraphOf(box, p), mx, my, &x, &y);
  x = std::clamp(x, 0, 255), y = std::clamp(y, 0, 255);
  if (start) d->freeX = x, d->freeY = y;
  CurveSet &set = CurrentSet(p);
  for (int c = 0; c < Channels(p); c++)
    if (ChannelSelected(p.channelMask, c)) DrawFreehandLine(set.tables[c], d->freeX, d->freeY, x, y);
  d->freeX = x, d->freeY = y;
}

// The graph's mouse in the curve and free types; the picture box has the rest.
LRESULT CALLBACK CurveGraphWndProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = GetParent(box);
  ColourDialog *d = (ColourDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  if (!d || !d->control || !d->graphProc) return DefWindowProcA(box, message, wParam, lParam);
  ImageControlParams &p = *d->control;
  const bool curve = p.curveType == IC_CURVE, free = p.curveType == IC_FREE;
  if (!curve && !free) return CallWindowProcA(d->graphProc, box, message, wParam, lParam);
  const int mx = (short)LOWORD(lParam), my = (short)HIWORD(lParam);
  CurveSet &set = CurrentSet(p);
  const CurveGraph g = GraphOf(box, p);
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (curve && (wParam & MK_SHIFT)) return CurveGraphWndProc(box, WM_LBUTTONDBLCLK, wParam, lParam);
      d->grabbed = -1;
      if (curve) {
        int channel = 0;
        d->grabbed = HitCurvePoint(g, set, p.channelMask, Channels(p), mx, my, &channel);
        if (d->grabbed < 0 && !(wParam & MK_CONTROL)) {
          // The curve is unchanged by a new point, so the undo copy may follow it.
          if (AddCurvePoint(g, &set, p.channelMask, Channels(p), mx, my) >= 0) DrawGraph(dialog, p);
          d->grabbed = HitCurvePoint(g, set, p.channelMask, Channels(p), mx, my, &channel);
        }
        if (d->grabbed < 0) return 0;
        d->grabbedChannel = channel;
      }
      SetCapture(box);
      d->dragging = true, d->previewed = false;
      p.state &= ~IC_CHANGED;
      d->last = {mx, my};
      if (d->undo) *d->undo = set;
      if (free) {
        FreehandTo(box, d, mx, my, true);
        CurvesEdited(dialog, d, false);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (!d->dragging) return 0;
      if (curve && d->grabbed >= 0 && my != d->last.y) {
        DragCurvePoint(g, &set, p.channelMask, Channels(p), d->grabbed, my - d->last.y);
        CurvesEdited(dialog, d, false);
      } else if (free && (mx != d->last.x || my != d->last.y)) {
        FreehandTo(box, d, mx, my, false);
        CurvesEdited(dialog, d, false);
      }
      d->last = {mx, my};
      return 0;
    case WM_LBUTTONUP:
      if (!d->dragging) return 0;
      d->dragging = false;
      ReleaseCapture();
      if (p.state & IC_CHANGED) CurvesEdited(dialog, d, true);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (curve) {
        int channel = 0;
        const int hit = HitCurvePoint(g, set, p.channelMask, Channels(p), mx, my, &channel);
        if (hit >= 0 && DeleteCurvePoint(&set, hit)) DrawGraph(dialog, p);
      }
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      if ((p.state & IC_CHANGED) && d->undo) {
        set = *d->undo;
        p.state &= ~IC_CHANGED;
        DrawGraph(dialog, p);
        Recompute(dialog, d);
      }
      return 0;
  }
  return CallWindowProcA(d->graphProc, box, message, wParam, lParam);
}

void SubclassCurveGraph(HWND dialog, ColourDialog *d) {
  HWND box = GetDlgItem(dialog, IDC_IMGCTL_GRAPH);
  d->undo.reset(new (std::nothrow) CurveSet{});
  if (!box) return;
  d->graphProc = (WNDPROC)SetWindowLongPtrA(box, GWLP_WNDPROC, (LONG_PTR)CurveGraphWndProc);
}

// The graph square, the smaller of its sides, centred where it stood.
void SquareGraph(HWND dialog) {
  HWND box = GetDlgItem(dialog, IDC_IMGCTL_GRAPH);
  RECT r{};
  if (!box || !GetWindowRect(box, &r)) return;
  MapWindowPoints(nullptr, dialog, (POINT *)&r, 2);
  const int side = std::min(r.right - r.left, r.bottom - r.top);
  SetWindowPos(box, nullptr, (r.left + r.right - side) / 2, (r.top + r.bottom - side) / 2, side, side,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The image window's mouse while the densitometer picks: the tool word holds
// the image control's mode, and the tool comes back when the pick ends (and
// at the latest when the dialog does).
void PickModeOn(ColourDialog *d) {
  int32_t &tool = ThreadOptions().words[OB_TOOL];
  if (tool == ImageControlMode) return;
  d->toolBeforePick = tool;
  tool = ImageControlMode;
}
void PickModeOff(ColourDialog *d) {
  int32_t &tool = ThreadOptions().words[OB_TOOL];
  if (tool == ImageControlMode && d->toolBeforePick) tool = d->toolBeforePick;
  d->toolBeforePick = 0;
}

// The densitometer's button: shown pressed while the pick runs; when the pick
// ends, a readout through the tables is drawn again.
LRESULT CALLBACK DensitometerButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = GetParent(button);
  ColourDialog *d = (ColourDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  if (!d || !d->pickProc) return DefWindowProcA(button, message, wParam, lParam);
  if (message != BBM_PRESS && message != BBM_RELEASE)
    return CallWindowProcA(d->pickProc, button, message, wParam, lParam);
  const LRESULT was = (CallWindowProcA(d->pickProc, button, BM_GETSTATE, 0, 0) & BST_PUSHED) ? 1 : 0;
  CallWindowProcA(d->pickProc, button, BM_SETSTATE, message == BBM_PRESS, 0);
  if (message == BBM_PRESS) {
    PickModeOn(d);
  } else {
    PickModeOff(d);
  }
  if (message == BBM_RELEASE && d->control && d->control->densitometerMode == IC_THRULUT)
    DrawDensitometer(dialog, *d->control, MaskBuilding(d->pane));
  return was;
}

// The bitmap buttons' faces: light grey takes the button face colour.
void SetButtonFaces(HWND dialog, ColourDialog *d) {
  static const struct {
    int button, bitmap;
  } kFaces[] = {
      {IDC_IMGCTL_LINE, BMP_IMAGECTRL_LINE},      {IDC_IMGCTL_LINE + 1, BMP_IMAGECTRL_GAMMA},
      {IDC_IMGCTL_LINE + 2, BMP_IMAGECTRL_CURVE}, {IDC_IMGCTL_FREE, BMP_IMAGECTRL_FREE},
      {IDC_IMGCTL_PICK, BMP_DENSITOMETER},        {IDC_REMAP_PICK, BMP_DENSITOMETER},
      {IDC_HICON_PICK, BMP_DENSITOMETER},         {IDC_POSTER_PICK, BMP_DENSITOMETER},
      {IDC_POSTER_PALETTE, BMP_POSTER_PALETTE},
  };
  size_t n = 0;
  for (const auto &f : kFaces) {
    HWND button = GetDlgItem(dialog, f.button);
    if (!button || n >= std::size(d->faces)) continue;
    d->faces[n].reset(
        (HBITMAP)LoadImageA(g_instance, MAKEINTRESOURCEA(f.bitmap), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)d->faces[n++].get());
  }
}

INT_PTR CALLBACK ColourDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ColourDialog *d = (ColourDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      d = (ColourDialog *)lParam;
      SetButtonFaces(dialog, d);
      if (d->command == CMD_EfxImageControl) {
        SquareGraph(dialog);
        SubclassCurveGraph(dialog, d);
        if (HWND pick = GetDlgItem(dialog, IDC_IMGCTL_PICK))
          d->pickProc = (WNDPROC)SetWindowLongPtrA(pick, GWLP_WNDPROC, (LONG_PTR)DensitometerButtonProc);
        ShowModel(dialog, *d->control, d->cmyk);
        ImageControlParams &p = *d->control;
        if (p.densitometerMode != IC_THRULUT) p.densitometerMode = IC_DIRECT;
        CheckRadioButton(dialog, IC_DIRECT, IC_THRULUT, p.densitometerMode);
        for (int k = 0; k < 2; k++)
          CheckRadioButton(dialog, IDC_IMGCTL_REALTIME + 2 * k, IDC_IMGCTL_REALTIME + 2 * k + 1,
                           IDC_IMGCTL_REALTIME + 2 * k + ((p.realTime >> k) & 1 ? 0 : 1));
        DrawDensitometer(dialog, p, MaskBuilding(d->pane));
        UpdateImageControlFields(dialog, *d->control);
        DrawGraph(dialog, *d->control);
        if (DrawPreviewImage(d->pane, dialog, nullptr, &d->thumb, &d->thumbSize) == ZE_OK) DrawThumbnail(dialog, d);
      } else {
        InitRangeDialog(dialog, d);
        PlaceRangeBars(dialog, d);
        DrawRangeBars(dialog, d);
      }
      PreviewAttach attach{};
      attach.pane = d->pane;
      attach.command = d->command;
      attach.params = d->Block();
      attach.placeKey = TemplateOf(d->command)->placeKey;
      if (AttachPreview(dialog, &attach, 1)) UpdatePreview(DialogPreview(dialog), 1);
      return TRUE;
    }
    case UM_IMAGEPICKED:
      if (d && lParam && d->command == CMD_EfxImageControl) {
        memcpy(d->control->sample, (const void *)lParam, sizeof(ColorSwatch));
        DrawDensitometer(dialog, *d->control, MaskBuilding(d->pane));
      } else if (d && lParam) {
        Picked(dialog, d, *(const ColorSwatch *)lParam);
      }
      return TRUE;
    case WM_COMMAND: {
      if (!d) break;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (EffectDialogButton(dialog, id, d->command)) return TRUE;
      if (code == BN_CLICKED &&
          (id == IDC_REMAP_PICK || id == IDC_HICON_PICK || id == IDC_POSTER_PICK || id == IDC_IMGCTL_PICK)) {
        DlgImagePickProc(dialog, message, wParam, lParam);
        return TRUE;
      }
      if (RangeBarEvent(dialog, d, id, code)) return TRUE;
      const bool changed = d->command == CMD_EfxImageControl ? ImageControlCommand(dialog, d, id, code)
                                                             : RangeCommand(dialog, d, id, code);
      if (changed && d->command != CMD_EfxImageControl) DrawRangeBars(dialog, d);
      // A field of the image control without real time renders once it rests.
      if (changed && d->command == CMD_EfxImageControl && code == NCN_CHANGED && !RealTime(*d->control))
        SetTimer(dialog, kDelayTimer, kDelayMs, nullptr);
      else if (changed)
        Recompute(dialog, d);
      return changed;
    }
    case WM_TIMER:
      if (wParam != kDelayTimer) break;
      KillTimer(dialog, kDelayTimer);
      Recompute(dialog, d);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

int ColourEffectDialog(HWND pane, int command) {
  const Template *t = TemplateOf(command);
  if (!t) return 2;
  Locked<CritSec> lock(g_dialogLock);
  OptionBlock &o = ThreadOptions();
  const ImageRecord *r = pane ? WindowRecord(pane) : nullptr;
  ColourDialog d{};
  d.command = command;
  d.pane = pane;
  d.cmyk = r && r->ColorModel == COLORMODEL_CMYK;
  d.remap = o.remap, d.hiCon = o.hiCon, d.poster = o.posterize, d.mono = o.monochrome, d.pixellate = o.pixellate;
  d.pointillize = o.pointillize;
  if (command == CMD_EfxImageControl) {
    d.control.reset(new (std::nothrow) ImageControlParams(o.imageControl));
    if (!d.control) return ReportError(ZE_NOMEM, nullptr), 2;
    ImageControlParams &p = *d.control;
    if (!(p.state & IC_TABLESREADY)) InitImageControl(&p);
    if (d.cmyk) {
      p.model = IC_CMYK, p.currentSet = IC_SET_CMYK, p.channels = 4, p.hlsInUse = 0;
    } else {
      if (p.model == IC_CMYK) p.model = IC_RGB;
      p.channels = 3;
      p.hlsInUse = (p.state & IC_HLSVALID) != 0;
      p.currentSet = p.model == IC_HLS ? IC_SET_HLS : IC_SET_RGB;
    }
    p.state = (p.model == IC_CMY || p.model == IC_CMYK) ? (p.state | IC_INVERTED) : (p.state & ~IC_INVERTED);
    p.state &= ~(IC_CHANGED | 64);
  }
  const INT_PTR rc = RunDialogParam(g_instance, t->id, pane, ColourDlgProc, (LPARAM)&d);
  PickModeOff(&d);
  if (d.control) {
    ImageControlParams &p = *d.control;
    s_familyType[p.model == IC_HLS ? 1 : 0] = p.curveType;
    if (p.hlsInUse)
      p.state |= IC_HLSVALID;
    else if (p.model != IC_CMYK)
      p.state &= ~IC_HLSVALID;
  }
  if (rc != 1) return 2;
  switch (command) {
    case CMD_EfxImageControl: o.imageControl = *d.control; break;
    case CMD_EfxRemap: o.remap = d.remap; break;
    case CMD_EfxHiCon: o.hiCon = d.hiCon; break;
    case CMD_EfxPosterize: o.posterize = d.poster; break;
    case CMD_EfxMonochrome: o.monochrome = d.mono; break;
    case CMD_EfxPointillize: o.pointillize = d.pointillize; break;
    default: o.pixellate = d.pixellate; break;
  }
  return 1;
}

int ImageControlNoop(HWND, UINT, WPARAM, LPARAM) { return 0; }

int EfxImageControlDialog(HWND pane) { return ColourEffectDialog(pane, CMD_EfxImageControl); }

int EfxHiConDialog(HWND pane) { return ColourEffectDialog(pane, CMD_EfxHiCon); }
