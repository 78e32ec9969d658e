// The filter options dialogs: one procedure over the four templates of the
// built-in filters (size, Sharpen's sharpness, Relief's angle and colour,
// Unsharp's limit and percent), each with its live preview. The Custom
// filter's dialog is in effects/filters/customdlg.cpp.
#include "effects/filters/dialogs.h"
#include "effects/preview/preview.h"
#include "core/app/app.h"
#include "core/app/frame.h"
#include "core/settings/settings.h"
#include "platform/zaraz/zaraz.h"
#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

struct FilterDialog {
  FilterParams block;  // the dialog's working copy
  HWND pane;           // the image previewed
};

// One row per template: the placeKey array is handed to the preview, so each of the four templates
// has its own.
struct Template {
  int command;
  UINT id;
  int32_t *placeKey;
};

// The last row doubles as the fallback, so a command without a template of its own, such as Blur,
// gets the plain size dialog. It must stay at index 3.
const Template &TemplateOf(int command) {
  static const Template kTemplates[] = {
      {FILTER_SHARPEN, IDD_FILTERSHARPEN, g_EfxSharpDlgRect},
      {FILTER_UNSHARP, IDD_FILTERUNSHARP, g_EfxUnsharpDlgRect},
      {FILTER_RELIEF, IDD_FILTERRELIEF, g_EfxReliefDlgRect},
      {0, IDD_FILTEROPTIONS, g_EfxFilterDlgRect},
  };
  for (const Template &t : kTemplates)
    if (t.command == command) return t;
  return kTemplates[3];
}

}  // namespace

void SetSpin(HWND dialog, int id, int32_t low, int32_t high, int32_t value) {
  HWND spin = GetDlgItem(dialog, id);
  int32_t range[2] = {low, high};
  // Both messages pass addresses of locals; SendMessageA returns only once the control has handled
  // them, so the pointers hold long enough.
  SendMessageA(spin, NCM_WHOLE, 4, (LPARAM)range);
  SendMessageA(spin, NCM_SETVALUE, 4, (LPARAM)&value);
}

int32_t SpinValue(HWND dialog, int id) {
  // The control answers with a pointer to its value, read at once; a null answer counts as 0.
  const int32_t *v = (const int32_t *)SendDlgItemMessageA(dialog, id, NCM_GETVALUE, 4, 0);
  return v ? *v : 0;
}

// Nothing checks the offset: it must be that of an aligned int32_t inside the block.
static int32_t &BlockWord(void *block, size_t at) { return *(int32_t *)((char *)block + at); }

void ShowBlockWords(HWND dialog, void *block, std::span<const SpinWord> spins, std::span<const CheckBit> checks) {
  for (const SpinWord &s : spins) {
    int32_t &v = BlockWord(block, s.at);
    // With limits 0 to 255, a word of 300 becomes 255 in the block as well, so block and control
    // agree even if the user touches nothing.
    v = std::clamp(v, s.low, s.high);
    SetSpin(dialog, s.id, s.low, s.high, v);
  }
  for (const CheckBit &c : checks)
    CheckDlgButton(dialog, c.id, (BlockWord(block, c.at) & c.bit) ? BST_CHECKED : BST_UNCHECKED);
}

bool TakeSpinWord(HWND dialog, void *block, std::span<const SpinWord> spins, int id) {
  for (const SpinWord &s : spins)
    if (s.id == id) return BlockWord(block, s.at) = SpinValue(dialog, id), true;
  return false;
}

bool TakeCheckBit(HWND dialog, void *block, std::span<const CheckBit> checks, int id) {
  for (const CheckBit &c : checks)
    if (c.id == id) {
      int32_t &w = BlockWord(block, c.at);
      // Only this box's bit changes: clearing bit 1 in a word of 5 leaves 4.
      w = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? w | c.bit : w & ~c.bit;
      return true;
    }
  return false;
}

void FilterDialogTitle(HWND dialog, int command) {
  std::string title = FilterName(command);
  // Starting at 1 keeps the first letter's case, so "BLUR" becomes "Blur". The cast is needed
  // because tolower is undefined for negative char values.
  for (size_t i = 1; i < title.size(); i++) title[i] = (char)tolower((unsigned char)title[i]);
  title += GetResString(IDS_FILTEROPTIONS);
  SetWindowTextA(dialog, title.c_str());
}

namespace {

INT_PTR CALLBACK FilterOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  FilterDialog *d = (FilterDialog *)GetWindowLongPtrA(dialog, DWLP_USER);
  switch (message) {
    case WM_INITDIALOG: {
      // Later messages find the block through this pointer; those sent before WM_INITDIALOG read
      // null.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      d = (FilterDialog *)lParam;
      int32_t *w = d->block.words;
      const int command = w[FP_COMMAND];
      FilterDialogTitle(dialog, command);
      SetSpin(dialog, IDC_FILTER_RADIUSX, 0, g_MaxEfxSize, w[FP_RADIUSX]);
      SetSpin(dialog, IDC_FILTER_RADIUSY, 0, g_MaxEfxSize, w[FP_RADIUSY]);
      // Levels count from 1, so level 1 checks IDC_SHARPEN_LOW itself; the click branch below does
      // the reverse.
      if (command == FILTER_SHARPEN)
        CheckRadioButton(dialog, IDC_SHARPEN_LOW, IDC_SHARPEN_HIGH, IDC_SHARPEN_LOW - 1 + w[FP_LEVEL]);
      // Filters share words: FP_LEVEL is Sharpen's 1 to 3 but Unsharp's limit, and FP_CHOICE1 is
      // Unsharp's percent but Relief's angle button id. A block's words mean nothing without its
      // command.
      if (command == FILTER_UNSHARP) {
        SetSpin(dialog, IDC_UNSHARP_LIMIT, 0, 255, w[FP_LEVEL]);
        SetSpin(dialog, IDC_UNSHARP_PERCENT, 0, 500, w[FP_CHOICE1]);
      }
      if (command == FILTER_RELIEF) {
        CheckRadioButton(dialog, IDC_RELIEF_45, IDC_RELIEF_315, w[FP_CHOICE1]);
        CheckRadioButton(dialog, IDC_RELIEF_NATURAL, IDC_RELIEF_PALETTE, w[FP_CHOICE2]);
      }
      PreviewAttach attach{};
      attach.pane = d->pane;
      attach.command = EFFECT_FILTER;
      // The preview gets the address of the working copy, so edits show before OK while the
      // caller's block stays untouched.
      attach.params = &d->block;
      attach.placeKey = TemplateOf(command).placeKey;
      if (AttachPreview(dialog, &attach, 1)) UpdatePreview(DialogPreview(dialog), 1);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      int32_t *w = d ? d->block.words : nullptr;
      if (!w) break;
      bool changed = false;
      if (id == IDC_FILTER_RADIUSX && code == NCN_CHANGED) {
        // A new X radius also sets Y, so an uneven window needs X first: X to 5 gives 5 and 5,
        // then Y to 3 gives 5 and 3.
        w[FP_RADIUSX] = w[FP_RADIUSY] = SpinValue(dialog, IDC_FILTER_RADIUSX);
        int32_t y = w[FP_RADIUSY];
        SendDlgItemMessageA(dialog, IDC_FILTER_RADIUSY, NCM_SETVALUE, 4, (LPARAM)&y);
        changed = true;
      } else if (id == IDC_FILTER_RADIUSY && code == NCN_CHANGED) {
        w[FP_RADIUSY] = SpinValue(dialog, IDC_FILTER_RADIUSY);
        changed = true;
      } else if (id >= IDC_SHARPEN_LOW && id <= IDC_SHARPEN_HIGH && code == BN_CLICKED) {
        w[FP_LEVEL] = id - IDC_SHARPEN_LOW + 1;
        changed = true;
      } else if (id >= IDC_RELIEF_45 && id <= IDC_RELIEF_315 && code == BN_CLICKED) {
        w[FP_CHOICE1] = id;
        changed = true;
      } else if ((id == IDC_RELIEF_NATURAL || id == IDC_RELIEF_PALETTE) && code == BN_CLICKED) {
        w[FP_CHOICE2] = id;
        changed = true;
      } else if (id == IDC_UNSHARP_LIMIT && code == NCN_CHANGED) {
        w[FP_LEVEL] = SpinValue(dialog, IDC_UNSHARP_LIMIT);
        changed = true;
      } else if (id == IDC_UNSHARP_PERCENT && code == NCN_CHANGED) {
        w[FP_CHOICE1] = SpinValue(dialog, IDC_UNSHARP_PERCENT);
        changed = true;
      } else if (id == IDOK) {
        EndDialog(dialog, 1);
        return TRUE;
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 2);
        return TRUE;
      } else if (id == kHelpButton) {
        ShowHelpContext((UINT)w[FP_COMMAND]);
        return TRUE;
      }
      if (changed) UpdatePreview(DialogPreview(dialog), 4);
      return changed;
    }
  }
  return FALSE;
}

}  // namespace

int FilterOptionsDialog(HWND window, int command, FilterParams *params) {
  if (!params) return 2;
  if (command == FILTER_CUSTOM) return FilterCustomDialog(window, params, &ThreadOptions().customFilter);
  Locked<CritSec> lock(g_dialogLock);
  // The dialog holds a pointer to this local, which lives until RunDialogParam returns with the
  // dialog's result.
  FilterDialog d;
  d.block = *params;
  // The dialog procedure takes its command from the block, whatever the caller's block held there.
  d.block.words[FP_COMMAND] = command;
  d.pane = window;
  const INT_PTR rc = RunDialogParam(g_instance, TemplateOf(command).id, window, FilterOptionsDlgProc, (LPARAM)&d);
  // Any result but OK's 1, a dialog that failed to open included, counts as Cancel and leaves
  // *params as it was.
  if (rc != 1) return 2;
  *params = d.block;
  return 1;
}
