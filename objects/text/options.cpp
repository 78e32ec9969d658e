// Text Options (2132): the common font dialog on the program's template,
// with the text tool's size, width, alignment, tracking, spacing and a
// preview of a sample string; under a queue the line's TEXT:OPTIONS values
// stand instead. EDIT:TEXT's queue hook makes playback use the selected
// text object's settings. User-interface thread (the hook: the queue's).
#include "core/app/app.h"
#include "core/commands/commandprocs.h"
#include "core/runtime/options.h"
#include "core/runtime/runtime.h"
#include "objects/objects.h"
#include "objects/text/texttool.h"
#include "objects/text/layout.h"
#include "core/memory/imagerec.h"
#include "platform/handles.h"
#include "platform/zaraz/zaraz.h"
#include "queue/language/qlang.h"
#include "resources/resource.h"
#include <commdlg.h>
#include <dlgs.h>
#include <cctype>
#include <cstring>

// Gets the font and text settings from the font dialog, or from the thread's options when the
// queue skips dialogs, and makes them the current block. ObjTextOptions hands a copy of that block
// to TextOptionsDialog and stores it back only on the answer 1, then rebuilds the font and relays
// out a selected text. While the dialog is open, the hook and its handlers work on one DialogState
// through s_dialog. The chosen face and style reach the settings by way of the preview's painting.
// The sample string and the window's place last from one dialog to the next.
static_assert(IDC_TEXT_LEFT == TEXT_ALIGNLEFT && IDC_TEXT_CENTER == TEXT_ALIGNCENTER &&
                  IDC_TEXT_RIGHT == TEXT_ALIGNRIGHT,
              "the alignment is the chosen button's id");

namespace {

const UINT kHelpText = 2132;

char s_sample[256] = "AaBbYyZz";
bool s_firstCallDone;
RECT s_place;

struct DialogState {
  TextStateBlock block;
  LOGFONTA font;
  bool ready;  // initialised: edits now change the values
};
// Set only while ChooseFontA runs, because the state lives on TextOptionsDialog's stack; the hook
// answers 0 when it is null.
DialogState *s_dialog;

// An empty name and "(none)" in either letter case both mean no face, so FontFromSettings then
// keeps the face the description already has.
bool FaceNamed(const char *face) { return face[0] && _stricmp(face, "(none)") != 0; }

// The description's weight, italic and (when one is named) face from the settings.
void FontFromSettings(TextStateBlock *block) {
  const TextSettings &s = block->settings;
  block->font.weight = (s.style & TEXT_BOLD) ? 700 : 400;
  block->font.italic = (s.style & TEXT_ITALIC) ? 1 : 0;
  if (FaceNamed(s.face)) CopyText(block->font.faceName, sizeof block->font.faceName, s.face);
}

void SetSpin(HWND dlg, int id, int32_t min, int32_t max, int32_t value) {
  const int32_t range[2] = {min, max};
  SendDlgItemMessageA(dlg, id, NCM_WHOLE, 4, (LPARAM)range);
  SendDlgItemMessageA(dlg, id, NCM_SETVALUE, 4, (LPARAM)&value);
}
// The control answers with a pointer to its value. A null answer reads as 0, which
// TextClampSettings brings into range before the block is handed back.
int32_t SpinValue(HWND dlg, int id) {
  const int32_t *v = (const int32_t *)SendDlgItemMessageA(dlg, id, NCM_GETVALUE, 4, 0);
  return v ? *v : 0;
}

void RedrawPreview(HWND dlg) { InvalidateRect(GetDlgItem(dlg, IDC_TEXT_PREVIEW), nullptr, TRUE); }

// Besides painting, this copies the dialog's current face and style into the settings, so a change
// in the font lists must cause a repaint to be noticed.
void DrawPreview(HWND dlg, const DRAWITEMSTRUCT *item) {
  DialogState &d = *s_dialog;
  RECT r = item->rcItem;
  HDC dc = item->hDC;
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  LOGFONTA lf = {};
  // The common dialog fills the caller's LOGFONT only on OK, so the selection of the moment has to
  // be asked for.
  SendMessageA(dlg, WM_CHOOSEFONT_GETLOGFONT, 0, (LPARAM)&lf);
  TextSettings &s = d.block.settings;
  // The chosen face becomes the settings' face and shows as Current.
  if (lf.lfFaceName[0] && _stricmp(lf.lfFaceName, s.face) != 0) {
    CopyText(s.face, sizeof s.face, lf.lfFaceName);
    SetDlgItemTextA(dlg, IDC_TEXT_CURRENT, s.face);
  }
  s.style = (lf.lfWeight >= 700 ? TEXT_BOLD : 0) | (lf.lfItalic ? TEXT_ITALIC : 0);
  lf.lfHeight = r.bottom - r.top;
  // Width 0 gives the face's natural proportions, which are measured first so that the percentage
  // has something to apply to.
  lf.lfWidth = 0;
  GdiObject<HFONT> first(CreateFontIndirectA(&lf));
  int average = 0;
  {
    SelectGuard chosen(dc, first.get());
    TEXTMETRICA tm;
    if (GetTextMetricsA(dc, &tm)) average = tm.tmAveCharWidth;
  }
  // Rounded to the nearest pixel: width 80 with an average of 13 gives (1040 + 50) / 100 = 10. If
  // the metrics failed, the average 0 leaves the natural width.
  lf.lfWidth = (s.width * average + 50) / 100;
  GdiObject<HFONT> font(CreateFontIndirectA(&lf));
  SelectGuard chosen(dc, font.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  ABC m = {};
  GetCharABCWidthsA(dc, 'M', 'M', &m);
  // Tracking is in half percents of the black width of an 'M': tracking 50 with an 'M' of 30
  // pixels gives (1500 + 100) / 200 = 8 pixels.
  const int track = (int)((s.tracking * (int)m.abcB + 100) / 200);
  int x = r.left + 2;
  for (const char *c = s_sample; *c; c++) {
    TextOutA(dc, x, r.top, c, 1);
    ABC abc = {};
    // ABC widths exist only for TrueType fonts; on failure the whole text extent stands in as the
    // black width. The cast keeps characters above 127 from turning negative.
    if (!GetCharABCWidthsA(dc, (uint8_t)*c, (uint8_t)*c, &abc)) {
      SIZE size;
      GetTextExtentPoint32A(dc, c, 1, &size);
      abc.abcB = (UINT)size.cx;
    }
    x += track + abc.abcA + (int)abc.abcB;
  }
}

void InitDialog(HWND dlg) {
  DialogState &d = *s_dialog;
  const TextSettings &s = d.block.settings;
  CheckRadioButton(dlg, TEXT_ALIGNLEFT, TEXT_ALIGNRIGHT, s.alignment);
  SetSpin(dlg, IDC_TEXT_SIZE, 1, 999, s.size);
  SetSpin(dlg, IDC_TEXT_WIDTH, 1, 999, s.width);
  SetSpin(dlg, IDC_TEXT_TRACKING, -250, 250, s.tracking);
  SetSpin(dlg, IDC_TEXT_SPACING, -250, 250, s.spacing);
  SetDlgItemInt(dlg, IDC_TEXT_TRACKINGEDIT, (UINT)s.tracking, TRUE);
  SetDlgItemInt(dlg, IDC_TEXT_SPACINGEDIT, (UINT)s.spacing, TRUE);
  SetDlgItemTextA(dlg, IDC_TEXT_CURRENT, s.face);
  SendDlgItemMessageA(dlg, IDC_TEXT_SAMPLE, EM_LIMITTEXT, sizeof s_sample - 1, 0);
  SetDlgItemTextA(dlg, IDC_TEXT_SAMPLE, s_sample);
  if (s_place.right > s_place.left) PlaceWindow(dlg, &s_place);
  // Set last: filling the edit controls above raises EN_CHANGE, which OnCommand must not take for
  // the user's typing.
  d.ready = true;
}

void OnCommand(HWND dlg, int id, int code) {
  DialogState &d = *s_dialog;
  TextSettings &s = d.block.settings;
  switch (id) {
    case IDC_TEXT_SIZE:
      // No repaint for the size: the preview is always as high as its frame.
      if (code == NCN_CHANGED) s.size = SpinValue(dlg, id);
      return;
    case IDC_TEXT_WIDTH:
      if (code == NCN_CHANGED) s.width = SpinValue(dlg, id), RedrawPreview(dlg);
      return;
    case TEXT_ALIGNLEFT:
    case TEXT_ALIGNCENTER:
    case TEXT_ALIGNRIGHT:
      // The button's id is itself the alignment value, as the assertion at the top guarantees.
      if (code == BN_CLICKED) s.alignment = id;
      return;
    case IDC_TEXT_TRACKING:
    case IDC_TEXT_SPACING:
      if (code != NCN_CHANGED) return;
      (id == IDC_TEXT_TRACKING ? s.tracking : s.spacing) = SpinValue(dlg, id);
      // Each edit's id is one above its spin's, and the edit's case goes back with id - 1. Setting
      // the text raises EN_CHANGE, so that case runs within this call.
      SetDlgItemInt(dlg, id + 1, (UINT)SpinValue(dlg, id), TRUE);
      if (id == IDC_TEXT_TRACKING) RedrawPreview(dlg);
      return;
    case IDC_TEXT_TRACKINGEDIT:
    case IDC_TEXT_SPACINGEDIT: {
      if (code != EN_CHANGE || !d.ready) return;
      BOOL ok = FALSE;
      const int value = (int)GetDlgItemInt(dlg, id, &ok, TRUE);
      // An empty field or a lone minus sign is no number yet; the last value stays while the user
      // is typing.
      if (!ok) return;
      int32_t &field = id == IDC_TEXT_TRACKINGEDIT ? s.tracking : s.spacing;
      // Typing 300 stores 250, and the spin is given the limited value too.
      field = value < -250 ? -250 : value > 250 ? 250 : value;
      SendDlgItemMessageA(dlg, id - 1, NCM_SETVALUE, 4, (LPARAM)&field);
      if (id == IDC_TEXT_TRACKINGEDIT) RedrawPreview(dlg);
      return;
    }
    case IDC_TEXT_SAMPLE:
      if (code == EN_CHANGE && d.ready) {
        GetDlgItemTextA(dlg, id, s_sample, sizeof s_sample);
        RedrawPreview(dlg);
      }
      return;
    case cmb1:
    case cmb2:
      if (code == CBN_SELCHANGE) RedrawPreview(dlg);
      return;
    case IDC_HELPBUTTON: OptionsDialogButton(dlg, id, kHelpText); return;
  }
}

UINT_PTR CALLBACK TextOptionsDlgProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!s_dialog) return 0;
  switch (message) {
    case WM_INITDIALOG: InitDialog(dlg); return TRUE;
    // Answers 0 even for commands handled here, so the common dialog also does its own work on its
    // lists and buttons.
    case WM_COMMAND: OnCommand(dlg, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_DRAWITEM:
      if (wParam == IDC_TEXT_PREVIEW) {
        DrawPreview(dlg, (const DRAWITEMSTRUCT *)lParam);
        return TRUE;
      }
      return 0;
    case WM_MOVE: GetWindowRect(dlg, &s_place); return 0;
  }
  return 0;
}

}  // namespace

// Answers 1 when the caller's block was replaced and 2 when it was left alone.
int TextOptionsDialog(HWND owner, TextStateBlock *block) {
  if (QueueSkipsDialog()) {
    // The queue's values stand; the face and style it names choose the font.
    *block = ThreadOptions().text;
    TextClampSettings(&block->settings);
    FontFromSettings(block);
    return 1;
  }
  DialogState state = {};
  state.block = *block;
  if (QueuePlaying()) FontFromSettings(&state.block);
  if (!s_firstCallDone) {
    // The first call of a run starts from the system font, plain, in Times New Roman.
    LOGFONTA system = {};
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    system.lfWeight = 400;
    system.lfItalic = 0;
    CopyText(system.lfFaceName, sizeof system.lfFaceName, "Times New Roman");
    memcpy(&state.block.font, &system, sizeof system);
  }
  // The dialog edits this copy, so the block's own font changes only after OK.
  memcpy(&state.font, &state.block.font, sizeof state.font);
  CHOOSEFONTA cf = {};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = owner;
  cf.lpLogFont = &state.font;
  // CF_TTONLY because text is built from glyph outlines; CF_NOSIZESEL because the size comes from
  // the template's own control.
  cf.Flags = CF_SCREENFONTS | CF_ENABLEHOOK | CF_ENABLETEMPLATE | CF_INITTOLOGFONTSTRUCT | CF_TTONLY | CF_NOSIZESEL;
  cf.lpfnHook = TextOptionsDlgProc;
  cf.hInstance = g_instance;
  cf.lpTemplateName = MAKEINTRESOURCEA(IDD_TEXTOPTIONS);
  // Must be set before ChooseFontA, which sends WM_INITDIALOG to the hook from inside the call.
  s_dialog = &state;
  EnableToolWindows(0);
  const BOOL ok = ChooseFontA(&cf);
  EnableToolWindows(1);
  s_dialog = nullptr;
  const bool first = !s_firstCallDone;
  s_firstCallDone = true;
  if (ok) {
    memcpy(&state.block.font, &state.font, sizeof state.font);
    CopyText(state.block.faceInUse, sizeof state.block.faceInUse, state.font.lfFaceName);
  }
  // The run's first dialog replaces the block even on Cancel, giving the program its starting
  // font; later ones need OK.
  if (ok || first) {
    TextClampSettings(&state.block.settings);
    *block = state.block;
    ClearShowDialog();
    return 1;
  }
  // A plain Cancel leaves no extended error: only a real failure is told.
  if (const DWORD error = CommDlgExtendedError())
    ErrorBox(owner, nullptr, MB_OK | MB_ICONEXCLAMATION, "The Font Dialog Failed (Error %lu)", (unsigned long)error);
  return 2;
}

int ObjTextOptions(CommandCall &c) {
  if (!CommandGate(c)) return 0;
  TextStateBlock block = TextCurrentBlock();
  if (TextOptionsDialog(g_frame, &block) != 1) return 0;
  TextCurrentBlock() = block;
  // Both copies are needed: TextStart reloads the current block from the thread's options at each
  // click.
  ThreadOptions().text = block;
  RecordCommand(c, c.command);
  if (!TextCreateFont()) return 0;
  if (c.draw && c.record && ObjSingleSelected(c.record) && ObjSelectedIsText(c.record)) ObjTextRelayout(c.record);
  return 0;
}

// Acts only at QH_TOKEN and only for an image window that has a pane; the answer is 0 either way.
int QueueEditText(HWND window, QueueContext *, int mode) {
  ImageRecord *r = WindowRecord(window);
  if (mode == QH_TOKEN && r && r->Pane) ObjChildMessage(r->Pane, WM_COMMAND, CMD_ObjTakeTextOptions, 0);
  return 0;
}
