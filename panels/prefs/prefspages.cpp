// The Preferences pages and VUVO Advanced: each binds its controls through
// InitPrefsPage and adds only what a control needs beyond its setting (the
// colour wells over their hidden hex edits, radio buttons and lists that
// stand for a hidden value, the shortcut editor, the toolbar's lists).
// User-interface thread.
#include "panels/prefs/prefs.h"
#include "panels/colour/swatch.h"
#include "panels/tools/toolbarcalc.h"
#include "core/app/frame.h"
#include "core/commands/accel.h"
#include "core/commands/commandtable.h"
#include "core/runtime/runtime.h"
#include "core/settings/settingbounds.h"
#include "core/settings/settings.h"
#include "formats/dialogs/filedialogs.h"
#include "formats/plugins/plugins.h"
#include "paint/paint.h"
#include "platform/plugins/pluginwire.h"
#include "platform/zaraz/zaraz.h"
#include "resources/prefsids.h"
#include "resources/resource.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// clang-format off
const int kColorControls[] = {3400, 3156, 3405, 3406, 3408, 3407, 3409, 0};
// In these lists the order matters: InitPrefsPage focuses the first control present, and the
// enabled controls nearest each end are where Tab enters and leaves the page.
const int kToolbarControls[] = {3451, 0};
const int kDisplayControls[] = {3177, 3173, 3183, 3174, 3170, 3175, 3176, 3153, 3154, 3151, 3152, 3155, 0};
const int kKeyboardControls[] = {3650, 0};
const int kObjectsControls[] = {3359, 3358, 3350, 3351, 3362, 3363, 3352, 3370, 3365, 3366, 3367, 3361, 3371, 3360, 3368, 0};
const int kPersonalityControls[] = {3600, 3601, 3602, 3603, 3604, 3605, 3606, 3186, 3607, 3608, 3609, 3610, 3185, 0};
const int kPluginsControls[] = {3550, 3551, 3559, 3560, 3561, 0};
const int kSystemControls[] = {3226, 3227, 3239, 3238, 3237, 3243, 3245, 3228, 3229, 3232, 3233, 3240, 3242, 3230, 3208, 0};
const int kVmmControls[] = {3279, 3285, 3286, 3258, 3290, 3271, 3276, 3291, 0};
const int kWarningsControls[] = {3570, 3590, 3591, 3592, 3593, 0};
// clang-format on

template <size_t N>
constexpr int Count(const int (&)[N]) {
  // Counts the closing 0 as well, which is what PrefsPage::count and the tab ring expect: {3451,
  // 0} gives 2.
  return (int)N;
}

// Callers treat an entry's index as its value, so the order of the texts must match the numbers
// the setting uses.
void FillCombo(HWND dlg, int id, std::initializer_list<const char *> texts) {
  for (const char *t : texts) SendDlgItemMessageA(dlg, id, CB_ADDSTRING, 0, (LPARAM)t);
}

// Gives at most MAX_PATH characters, without trailing blanks and tabs. A control that is missing
// or empty gives "", which atoi then turns into 0.
std::string ItemText(HWND dlg, int id) {
  char text[MAX_PATH + 1] = "";
  GetDlgItemTextA(dlg, id, text, sizeof text);
  std::string t = text;
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  return t;
}

void EnableItem(HWND dlg, int id, bool on) {
  if (HWND w = GetDlgItem(dlg, id)) EnableWindow(w, on);
}

// A spin button is switched by its own messages.
void EnableSpin(HWND dlg, int id, bool on) {
  if (HWND w = GetDlgItem(dlg, id)) SendMessageA(w, on ? NCM_ENABLE : NCM_DISABLE, 0, 0);
}

// The control answers with a pointer to its value, not with the value. A missing control or a null
// answer gives the caller's fallback.
int32_t SpinValue(HWND dlg, int id, int32_t otherwise) {
  HWND w = GetDlgItem(dlg, id);
  const int32_t *v = w ? (const int32_t *)SendMessageA(w, NCM_GETVALUE, 4, 0) : nullptr;
  return v ? *v : otherwise;
}

// A folder from the chooser into the edit, between the page's modal calls.
void BrowseFolderInto(HWND dlg, int edit) {
  char folder[MAX_PATH] = "";
  EnableFrameForModal(1);
  // The edit's current text goes in as the first argument; its temporary string lives until the
  // call returns. The edit is rewritten only for an answer of 1, so any other outcome keeps the
  // old path.
  int chosen = ChooseDirectory(ItemText(dlg, edit).c_str(), folder, sizeof folder);
  EnableFrameForModal(0);
  if (chosen == 1) SetDlgItemTextA(dlg, edit, folder);
}

// ---- Color

struct Well {
  // Pairs a colour well with the edit that holds its ColorSwatch as hex. The edit is the real
  // value; the well only paints it.
  int well, edit;
};
const Well kWells[] = {{IDC_PREFS_CANVASWELL, IDC_PREFS_CANVAS},
                       {IDC_PREFS_MASKWELL, IDC_PREFS_MASKCOLOR},
                       {IDC_PREFS_FILLWELL, IDC_PREFS_FILLCOLOR}};
// The picker type chosen on the page at the moment, so that a press on a well uses the new choice
// before it is saved.
int s_chooser;

ColorSwatch WellSwatch(HWND dlg, const Well &w) {
  // Zeroed first, because a short or empty hex text fills only part of the swatch.
  ColorSwatch s{};
  std::string hex = ItemText(dlg, w.edit);
  HexBytes(&s, hex.data(), (int)sizeof s, 0);
  return s;
}

void PaintWell(HWND dlg, const Well &w) {
  ColorSwatch s = WellSwatch(dlg, w);
  FillColorSwatchWindow(GetDlgItem(dlg, w.well), &s, 0);
}

INT_PTR CALLBACK ColorPageProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // The entries must exist before InitPrefsPage, which selects one from the setting; the
      // selection is read back just below.
      FillCombo(dlg, IDC_PREFS_CHOOSER, {"&Default", "Windows"});
      InitPrefsPage(kColorControls, dlg, 1);
      for (const Well &w : kWells) PaintWell(dlg, w);
      // The list counts from 0 and the setting from its minimum: with a minimum of 1, entry 0
      // would stand for 1.
      s_chooser =
          (int)SendDlgItemMessageA(dlg, IDC_PREFS_CHOOSER, CB_GETCURSEL, 0, 0) + SettingBounds::g_ColorPickerType::min;
      // FALSE tells the dialog manager to leave the focus alone, since InitPrefsPage has already
      // placed it.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_PREFS_CHOOSER && HIWORD(wParam) == CBN_SELCHANGE) {
        s_chooser = (int)SendDlgItemMessageA(dlg, IDC_PREFS_CHOOSER, CB_GETCURSEL, 0, 0) +
                    SettingBounds::g_ColorPickerType::min;
        return TRUE;
      }
      for (const Well &w : kWells)
        if (LOWORD(wParam) == w.well && HIWORD(wParam) == PBN_PRESS) {
          ColorSwatch s = WellSwatch(dlg, w);
          // The frame stays disabled exactly as long as the picker is open; the two calls must
          // stay paired on every path.
          EnableFrameForModal(1);
          const int picked = PickColor(dlg, &s, s_chooser);
          EnableFrameForModal(0);
          if (picked == 1) {
            // Two digits for each byte of the swatch and one place for the terminator.
            char hex[2 * sizeof s + 1];
            HexBytes(&s, hex, (int)sizeof s, 1);
            SetDlgItemTextA(dlg, w.edit, hex);
          }
          // Runs after a cancelled pick too and reads the edit again, so the well shows what the
          // edit holds.
          PaintWell(dlg, w);
          return TRUE;
        }
      return FALSE;
    // A dialog gets WM_DESTROY before its child windows are destroyed, so the controls can still
    // be read here.
    case WM_DESTROY: InitPrefsPage(kColorControls, dlg, 0); return FALSE;
  }
  return FALSE;
}

// ---- Display

void UpdateCacheControls(HWND dlg) {
  // The button states are the only input, so the radio button must be set before this runs. The
  // spins go through EnableSpin, the labels through EnableItem.
  const bool on = IsDlgButtonChecked(dlg, IDC_PREFS_CACHEOFF) != BST_CHECKED;
  EnableItem(dlg, IDC_PREFS_CACHEROWSLABEL, on);
  EnableItem(dlg, IDC_PREFS_THOLDLABEL, on);
  EnableSpin(dlg, IDC_PREFS_CACHEROWS, on);
  EnableSpin(dlg, IDC_PREFS_THOLD, on);
  const bool tips = IsDlgButtonChecked(dlg, IDC_PREFS_QTIPS) == BST_CHECKED;
  EnableItem(dlg, IDC_PREFS_QTIPSDELAYLABEL, tips);
  EnableSpin(dlg, IDC_PREFS_QTIPSDELAY, tips);
}

INT_PTR CALLBACK DisplayPageProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      InitPrefsPage(kDisplayControls, dlg, 1);
      // The flags live in a control of their own, and the three radio buttons only stand for them.
      // An empty text reads as 0 and selects all windows.
      const int radio = CacheFlagsRadio((int32_t)atoi(ItemText(dlg, IDC_PREFS_CACHEFLAGS).c_str()));
      CheckRadioButton(dlg, IDC_PREFS_CACHEOFF, IDC_PREFS_CACHEALL, radio);
      UpdateCacheControls(dlg);
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PREFS_CACHEOFF:
        case IDC_PREFS_CACHETOP:
        case IDC_PREFS_CACHEALL:
        case IDC_PREFS_QTIPS: UpdateCacheControls(dlg); return TRUE;
      }
      return FALSE;
    case WM_DESTROY: {
      // Without a check on either of the first two buttons the answer is all windows, the same
      // default that CacheFlagsRadio uses.
      int radio = IsDlgButtonChecked(dlg, IDC_PREFS_CACHEOFF) == BST_CHECKED   ? IDC_PREFS_CACHEOFF
                  : IsDlgButtonChecked(dlg, IDC_PREFS_CACHETOP) == BST_CHECKED ? IDC_PREFS_CACHETOP
                                                                               : IDC_PREFS_CACHEALL;
      // Must come before InitPrefsPage, which reads this control and not the radio buttons. The
      // value written is 1, 2 or 4, so a setting of 0 shown as all windows leaves as 4.
      SetDlgItemInt(dlg, IDC_PREFS_CACHEFLAGS, (UINT)CacheRadioFlags(radio), FALSE);
      InitPrefsPage(kDisplayControls, dlg, 0);
      return FALSE;
    }
  }
  return FALSE;
}

// ---- Keyboard

// The commands a shortcut may run: the menu commands that have a name.
std::vector<int> AssignableCommands() {
  std::vector<int> list;
  int rows = 0;
  // Each row covers a range of ids from first to last. Of these only 6000 to 6999 with a non-empty
  // name are taken.
  const CommandEntry *row = CommandRows(&rows);
  for (int i = 0; i < rows; i++)
    for (int c = row[i].first; c <= row[i].last && c < 7000; c++)
      if (c >= 6000 && SplitCommandHelp((UINT)c, 1)[0]) list.push_back(c);
  return list;
}

// The list's index is used directly in the key table, so WM_INITDIALOG must add the names in table
// order. Null means that nothing is selected.
const AccelKeyName *ChosenKey(HWND dlg) {
  int count = 0;
  const AccelKeyName *keys = AcceleratorKeyNames(&count);
  LRESULT sel = SendDlgItemMessageA(dlg, IDC_PREFS_KEY, CB_GETCURSEL, 0, 0);
  return sel >= 0 && sel < count ? &keys[sel] : nullptr;
}

// Builds a table entry from the key list and the three boxes. Without a chosen key the key code is
// 0.
AccelKey ChosenEntry(HWND dlg, int command) {
  const AccelKeyName *k = ChosenKey(dlg);
  AccelKey e{AK_VIRTKEY, (uint16_t)(k ? k->key : 0), (uint16_t)command};
  if (IsDlgButtonChecked(dlg, IDC_PREFS_CTRL) == BST_CHECKED) e.flags |= AK_CTRL;
  if (IsDlgButtonChecked(dlg, IDC_PREFS_SHIFT) == BST_CHECKED) e.flags |= AK_SHIFT;
  if (IsDlgButtonChecked(dlg, IDC_PREFS_ALT) == BST_CHECKED) e.flags |= AK_ALT;
  return e;
}

// The question is which command owns the combination, so the entry is passed with command 0.
void ShowBoundCommand(HWND dlg) {
  AccelKey e = ChosenEntry(dlg, 0);
  SetDlgItemTextA(dlg, IDC_PREFS_BOUNDTO, GetAcceleratorCommandText(&e));
}

std::string CommandItemText(int command) {
  // The tab separates the name from the shortcut; DrawCommandItem turns it into a second column.
  return std::string(SplitCommandHelp((UINT)command, 1)) + "\t" + GetAcceleratorText(command);
}

int SelectedCommand(HWND dlg) {
  LRESULT sel = SendDlgItemMessageA(dlg, IDC_PREFS_COMMANDS, LB_GETCURSEL, 0, 0);
  // 0 can stand for no selection because the listed commands start at 6000.
  return sel == LB_ERR ? 0 : (int)SendDlgItemMessageA(dlg, IDC_PREFS_COMMANDS, LB_GETITEMDATA, (WPARAM)sel, 0);
}

void UpdateKeyButtons(HWND dlg) {
  const int command = SelectedCommand(dlg);
  // The command is tested first, so nothing is looked up for the 0 of an empty selection.
  const bool has = command && CommandHasAccelerator(command);
  EnableItem(dlg, IDC_PREFS_KEYADD, command != 0);
  SetDlgItemTextA(dlg, IDC_PREFS_KEYADD, has ? "C&hange" : "&Add");
  EnableItem(dlg, IDC_PREFS_KEYDELETE, has);
}

void RebuildCommandItem(HWND dlg, int command) {
  HWND list = GetDlgItem(dlg, IDC_PREFS_COMMANDS);
  const int n = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++)
    if ((int)SendMessageA(list, LB_GETITEMDATA, (WPARAM)i, 0) == command) {
      // A list box has no message that changes a row's text, so the row is deleted and inserted at
      // the same index. This loses its item data and the selection, and both are set again.
      SendMessageA(list, LB_DELETESTRING, (WPARAM)i, 0);
      SendMessageA(list, LB_INSERTSTRING, (WPARAM)i, (LPARAM)CommandItemText(command).c_str());
      SendMessageA(list, LB_SETITEMDATA, (WPARAM)i, (LPARAM)command);
      SendMessageA(list, LB_SETCURSEL, (WPARAM)i, 0);
      break;
    }
  // Also reached when no row matches, as for command 0, so the buttons and the bound command are
  // refreshed in any case.
  UpdateKeyButtons(dlg);
  ShowBoundCommand(dlg);
}

// Fits the modifier boxes to those the chosen key allows. If it allows Ctrl and Alt and only Shift
// is checked, Shift is cleared and disabled, no check is left, and Ctrl gets one. A key that
// allows none leaves all three boxes clear.
void ChooseKey(HWND dlg) {
  const AccelKeyName *k = ChosenKey(dlg);
  const uint8_t mods = k ? k->mods : 0;
  const struct {
    int id;
    uint8_t flag;
  } boxes[] = {{IDC_PREFS_CTRL, AK_CTRL}, {IDC_PREFS_SHIFT, AK_SHIFT}, {IDC_PREFS_ALT, AK_ALT}};
  bool any = false;
  for (const auto &b : boxes) {
    EnableItem(dlg, b.id, mods & b.flag);
    if (!(mods & b.flag)) CheckDlgButton(dlg, b.id, BST_UNCHECKED);
    // Read after the clearing above, so a modifier the key does not allow cannot count as a check.
    any = any || IsDlgButtonChecked(dlg, b.id) == BST_CHECKED;
  }
  if (!any)
    for (const auto &b : boxes)
      if (mods & b.flag) {
        CheckDlgButton(dlg, b.id, BST_CHECKED);
        break;
      }
  ShowBoundCommand(dlg);
}

void FillKeyboardPage(HWND dlg) {
  SendDlgItemMessageA(dlg, IDC_PREFS_COMMANDS, LB_RESETCONTENT, 0, 0);
  for (int c : AssignableCommands()) {
    // LB_ADDSTRING answers with the row's index, which in a sorted list need not be the last one.
    // The command is attached at that index.
    LRESULT at = SendDlgItemMessageA(dlg, IDC_PREFS_COMMANDS, LB_ADDSTRING, 0, (LPARAM)CommandItemText(c).c_str());
    if (at >= 0) SendDlgItemMessageA(dlg, IDC_PREFS_COMMANDS, LB_SETITEMDATA, (WPARAM)at, (LPARAM)c);
  }
  SendDlgItemMessageA(dlg, IDC_PREFS_KEY, CB_SETCURSEL, 0, 0);
  // Checked before ChooseKey, which keeps Ctrl if the first key allows it and otherwise replaces
  // it.
  CheckDlgButton(dlg, IDC_PREFS_CTRL, BST_CHECKED);
  ChooseKey(dlg);
  // The refilled list has no selection, so there is no command to add a key to or to delete one
  // from.
  EnableItem(dlg, IDC_PREFS_KEYADD, false);
  EnableItem(dlg, IDC_PREFS_KEYDELETE, false);
}

void DrawCommandItem(const DRAWITEMSTRUCT *d) {
  // An item id of -1 marks an empty list that only has the focus; there is no row to read.
  if (d->itemID == (UINT)-1) return;
  const bool selected = d->itemState & ODS_SELECTED;
  FillRect(d->hDC, &d->rcItem, SysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  char text[256] = "";
  SendMessageA(d->hwndItem, LB_GETTEXT, d->itemID, (LPARAM)text);
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  // One tab stop at half the row's width, counted from the row's left edge: in a row 300 wide the
  // shortcut starts at 150.
  int stop = (d->rcItem.right - d->rcItem.left) / 2;
  TabbedTextOutA(d->hDC, d->rcItem.left + 2, d->rcItem.top, text, (int)strlen(text), 1, &stop, d->rcItem.left);
}

INT_PTR CALLBACK KeyboardPageProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      InitPrefsPage(kKeyboardControls, dlg, 1);
      SaveRestoreAccelerators(0);
      int count = 0;
      const AccelKeyName *keys = AcceleratorKeyNames(&count);
      // Added in table order, on which ChosenKey relies.
      for (int i = 0; i < count; i++) SendDlgItemMessageA(dlg, IDC_PREFS_KEY, CB_ADDSTRING, 0, (LPARAM)keys[i].name);
      FillKeyboardPage(dlg);
      return FALSE;
    }
    case WM_MEASUREITEM: {
      TEXTMETRICA tm{};
      WindowDC dc(dlg);
      // The metrics must be those of the page's font, so it is selected into the device context
      // before measuring. A font 16 high gives rows of 13; one 10 high is held at the least height
      // of 8.
      HGDIOBJ font = (HGDIOBJ)SendMessageA(dlg, WM_GETFONT, 0, 0);
      SelectGuard keep(dc, font);
      GetTextMetricsA(dc, &tm);
      ((MEASUREITEMSTRUCT *)lParam)->itemHeight = (UINT)std::max<LONG>(tm.tmHeight - 3, 8);
      return TRUE;
    }
    case WM_DRAWITEM: DrawCommandItem((const DRAWITEMSTRUCT *)lParam); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PREFS_KEY:
          if (HIWORD(wParam) == CBN_SELCHANGE) ChooseKey(dlg);
          return TRUE;
        case IDC_PREFS_CTRL:
        case IDC_PREFS_SHIFT:
        case IDC_PREFS_ALT: ShowBoundCommand(dlg); return TRUE;
        case IDC_PREFS_COMMANDS:
          if (HIWORD(wParam) == LBN_SELCHANGE) UpdateKeyButtons(dlg);
          return TRUE;
        case IDC_PREFS_KEYADD: {
          const int command = SelectedCommand(dlg);
          if (!command) return TRUE;
          AccelKey e = ChosenEntry(dlg, command);
          // A copy goes into the search because the owner's command is read from it afterwards,
          // while e must keep the selected command for AssignAccelerator.
          AccelKey bound = e;
          // A combination that is already in use is refused and never taken over. No exception is
          // made here when the selected command itself holds it.
          if (FindAcceleratorByKey(&bound)) {
            char keys[64];
            FormatShortcut(e, keys, sizeof keys);
            EnableFrameForModal(1);
            ErrorBox(dlg, nullptr, MB_OK | MB_ICONINFORMATION,
                     "The key combination '%s' is already assigned\nto the '%s' command.\n\nPlease select another "
                     "key combination.",
                     keys, SplitCommandHelp(bound.command, 1));
            EnableFrameForModal(0);
            return TRUE;
          }
          AssignAccelerator(e);
          RebuildCommandItem(dlg, command);
          return TRUE;
        }
        case IDC_PREFS_KEYDELETE: {
          const int command = SelectedCommand(dlg);
          // Only the command is filled in; the key stays 0 because the entry is meant for the
          // command and not for a combination.
          AccelKey e{AK_VIRTKEY, 0, (uint16_t)command};
          if (command) EditAcceleratorTable(&e, 0);
          RebuildCommandItem(dlg, command);
          return TRUE;
        }
        // A plain press goes back through SaveRestoreAccelerators. With Ctrl held
        // ResetAccelerators runs instead, and Shift held as well changes its argument. A negative
        // GetKeyState means that the key is down.
        case IDC_PREFS_KEYRESET:
          if (GetKeyState(VK_CONTROL) < 0) {
            ResetAccelerators(GetKeyState(VK_SHIFT) < 0);
          } else {
            SaveRestoreAccelerators(1);
            // The same call that WM_INITDIALOG makes, so further edits start from the state the
            // page has on opening.
            SaveRestoreAccelerators(0);
          }
          // A reset can change the shortcut of many commands at once, so the whole list is built
          // again instead of one row.
          FillKeyboardPage(dlg);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY: {
      // Sized for a full table: AK_TEXTPERENTRY characters for each of AK_MAXENTRIES entries, and
      // the terminator.
      char text[AK_MAXENTRIES * AK_TEXTPERENTRY + 1];
      // The order matters: the table is written as text, the text goes into the bound control,
      // InitPrefsPage reads that control, and only then are the working accelerators released.
      WriteAcceleratorSetting(text, sizeof text);
      SetDlgItemTextA(dlg, IDC_PREFS_KEYS, text);
      InitPrefsPage(kKeyboardControls, dlg, 0);
      ReleaseWorkingAccelerators();
      return FALSE;
    }
  }
  return FALSE;
}

// ---- Objects, Personality, System

INT_PTR CALLBACK ObjectsPageProc(HWND dlg, UINT message, WPARAM, LPARAM) {
  switch (message) {
    // The lists are filled before InitPrefsPage so that a setting's entry is there to be selected.
    // The order of the texts within a list is the order of the setting's values.
    case WM_INITDIALOG:
      FillCombo(dlg, IDC_PREFS_OBJSCALE, {"Replicate/Decimate", "Interpolation", "VizadEvad (best)"});
      FillCombo(dlg, IDC_PREFS_OBJROTATE, {"Nearest Neighbor", "Interpolation", "VizadEvad (best)"});
      FillCombo(dlg, IDC_PREFS_OBJDRAWMODE, {"Freehand", "Bezier"});
      FillCombo(dlg, IDC_PREFS_OBJCURSOR, {"Pencil", "1Cross", "2Cross", "Point"});
      FillCombo(dlg, IDC_PREFS_OBJDRAG, {"Object Outline", "Frame Tool"});
      FillCombo(dlg, IDC_PREFS_OBJEDIT, {"Outline", "Layout"});
      InitPrefsPage(kObjectsControls, dlg, 1);
      return FALSE;
    case WM_DESTROY: InitPrefsPage(kObjectsControls, dlg, 0); return FALSE;
  }
  return FALSE;
}

INT_PTR CALLBACK PersonalityPageProc(HWND dlg, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: InitPrefsPage(kPersonalityControls, dlg, 1); return FALSE;
    case WM_DESTROY: InitPrefsPage(kPersonalityControls, dlg, 0); return FALSE;
  }
  return FALSE;
}

INT_PTR CALLBACK SystemPageProc(HWND dlg, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillCombo(dlg, IDC_PREFS_CLIPDEPTH, {"24 bits", "32 bits"});
      // The queue size can be changed only while a tablet is open; label and spin follow the same
      // answer.
      EnableItem(dlg, IDC_PREFS_TABLETQUEUELABEL, TabletIsOpen());
      EnableSpin(dlg, IDC_PREFS_TABLETQUEUE, TabletIsOpen());
      InitPrefsPage(kSystemControls, dlg, 1);
      return FALSE;
    case WM_DESTROY: InitPrefsPage(kSystemControls, dlg, 0); return FALSE;
  }
  return FALSE;
}

// ---- Plugins

INT_PTR CALLBACK PluginsPageProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // Goes through the hundred command ids 6900 to 6999 and sorts the plug-ins found into two
      // lists by kind. Other kinds and those without a name are passed over.
      for (int command = 6900; command < 7000; command++) {
        const int kind = GetPluginKind(GetPluginIndex(command));
        char name[MAX_PATH];
        // The kind is tested before the name is asked for, and name is used only after
        // GetPluginName has succeeded.
        if ((kind != PLK_ACQUIRE && kind != PLK_EXPORT) || !GetPluginName(command, name, sizeof name)) continue;
        SendDlgItemMessageA(dlg, kind == PLK_ACQUIRE ? IDC_PREFS_ACQUIRE : IDC_PREFS_EXPORT, CB_ADDSTRING, 0,
                            (LPARAM)name);
      }
      InitPrefsPage(kPluginsControls, dlg, 1);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_PREFS_PLUGINBROWSE) {
        BrowseFolderInto(dlg, IDC_PREFS_PLUGINPATH);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY: InitPrefsPage(kPluginsControls, dlg, 0); return FALSE;
  }
  return FALSE;
}

// ---- VMM and VUVO Advanced

INT_PTR CALLBACK VuvoProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: InitPrefsPage(g_vuvoControls, dlg, 1); return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PREFS_BROWSECLIP:
        case IDC_PREFS_BROWSEIMAGE:
        case IDC_PREFS_BROWSEUNDO:
          // Each browse button's id lies 3 above the id of its folder edit. Renumbering either in
          // the resources breaks this pairing.
          if (HIWORD(wParam) == BN_CLICKED) BrowseFolderInto(dlg, LOWORD(wParam) - 3);
          return TRUE;
        case IDOK: EndDialog(dlg, 1); return TRUE;
        case IDCANCEL: EndDialog(dlg, 2); return TRUE;
        case kHelpButton: ShowHelpContext(PrefsHelpContext()); return TRUE;
      }
      return FALSE;
    // Either way out, the edits go to Preferences, whose OK or Cancel decides.
    case WM_DESTROY: InitPrefsPage(g_vuvoControls, dlg, 0); return FALSE;
  }
  return FALSE;
}

INT_PTR CALLBACK VmmPageProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      FillCombo(dlg, IDC_PREFS_VMMTYPE, {"VUVO", "Windows"});
      InitPrefsPage(kVmmControls, dlg, 1);
      // At set-up the setting decides, later the list's selection. Entry 1 is "Windows", so the
      // button works only for "VUVO".
      EnableItem(dlg, IDC_PREFS_ADVANCED, g_VMMType != 1);
      // The process value sits in its own control and the two radio buttons stand for it. Anything
      // but 128, an empty text included, shows as normal.
      const bool high = atoi(ItemText(dlg, IDC_PREFS_PROCESS).c_str()) == 128;
      CheckRadioButton(dlg, IDC_PREFS_HIGHLEVEL, IDC_PREFS_NORMALLEVEL,
                       high ? IDC_PREFS_HIGHLEVEL : IDC_PREFS_NORMALLEVEL);
      FillCombo(dlg, IDC_PREFS_THREADLIST, {"High", "Normal", "Low", "Idle"});
      // The list must be filled by now, since an entry can be selected only when it exists. A
      // stored -2 selects entry 2, Low.
      SendDlgItemMessageA(dlg, IDC_PREFS_THREADLIST, CB_SETCURSEL,
                          (WPARAM)ThreadPriorityEntry(atoi(ItemText(dlg, IDC_PREFS_THREAD).c_str())), 0);
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PREFS_VMMTYPE:
          if (HIWORD(wParam) == CBN_SELCHANGE)
            EnableItem(dlg, IDC_PREFS_ADVANCED, SendDlgItemMessageA(dlg, IDC_PREFS_VMMTYPE, CB_GETCURSEL, 0, 0) == 0);
          return TRUE;
        case IDC_PREFS_ADVANCED: {
          EnableFrameForModal(1);
          // The help context belongs to the whole program, so it is kept aside for the time of the
          // inner dialog and put back before the frame is enabled again.
          const UINT keep = g_helpContext;
          g_helpContext = IDD_PREFS_VUVO;
          // The dialog's result is not used: VuvoProc hands its edits over in WM_DESTROY on either
          // way out. The owner is the window around the page, not the page.
          DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_PREFS_VUVO), GetParent(dlg), VuvoProc, 0);
          g_helpContext = keep;
          EnableFrameForModal(0);
          return TRUE;
        }
      }
      return FALSE;
    case WM_DESTROY: {
      const bool normal = IsDlgButtonChecked(dlg, IDC_PREFS_NORMALLEVEL) == BST_CHECKED;
      // Both controls must be written before InitPrefsPage reads them. High is whatever is not
      // checked as normal.
      SetDlgItemInt(dlg, IDC_PREFS_PROCESS, (UINT)ProcessPriorityValue(!normal), TRUE);
      LRESULT sel = SendDlgItemMessageA(dlg, IDC_PREFS_THREADLIST, CB_GETCURSEL, 0, 0);
      // TRUE writes a signed number: Low appears as -2 and not as 4294967294. Without a selection
      // the index is -1 and the value is that of Normal.
      SetDlgItemInt(dlg, IDC_PREFS_THREAD, (UINT)ThreadPriorityValue((int)sel), TRUE);
      InitPrefsPage(kVmmControls, dlg, 0);
      return FALSE;
    }
  }
  return FALSE;
}

// ---- Warnings

char s_waveName[MAX_PATH + 1];
// Outlives the page, so the Windows folder is filled in only while it is still empty.
char s_waveFolder[MAX_PATH];

// The number in this control is the state of all eight boxes; a click on a box reads it, changes
// one bit and writes it back.
int32_t WarnFlags(HWND dlg) { return (int32_t)atoi(ItemText(dlg, IDC_PREFS_WARNFLAGS).c_str()); }

// The beep box rules everything: without it all the sound controls are off. With it, the wave box
// chooses between frequency and time on one side and the file controls on the other.
void UpdateWarningControls(HWND dlg) {
  const bool beep = IsDlgButtonChecked(dlg, IDC_PREFS_BEEP) == BST_CHECKED;
  const bool wave = IsDlgButtonChecked(dlg, IDC_PREFS_PLAYWAV) == BST_CHECKED;
  EnableSpin(dlg, IDC_PREFS_FREQ, beep && !wave);
  EnableSpin(dlg, IDC_PREFS_TIME, beep && !wave);
  EnableItem(dlg, IDC_PREFS_FREQLABEL, beep && !wave);
  EnableItem(dlg, IDC_PREFS_TIMELABEL, beep && !wave);
  EnableItem(dlg, IDC_PREFS_WAVFILE, beep && wave);
  EnableItem(dlg, IDC_PREFS_WAVBROWSE, beep && wave);
  // A tone can be tested at once, a wave file only when a name has been entered.
  EnableItem(dlg, IDC_PREFS_TEST, beep && (!wave || s_waveName[0]));
  EnableItem(dlg, IDC_PREFS_PLAYWAV, beep);
  // Index 9 is the Warnings row of g_prefsPages; moving that row means changing this number.
  const PrefsPage &p = g_prefsPages[9];
  // Controls at the end of the list may just have changed their state, and the ring's ends are
  // worked out only when it is set.
  SetPrefsTabRing(p.controls, p.count);
}

// Plays what the controls show and not what the settings hold, so an edit can be heard before OK.
void TestSound(HWND dlg) {
  if (IsDlgButtonChecked(dlg, IDC_PREFS_PLAYWAV) != BST_CHECKED) {
    PlayBeep((DWORD)SpinValue(dlg, IDC_PREFS_FREQ, 100), (DWORD)SpinValue(dlg, IDC_PREFS_TIME, 100));
    return;
  }
  const std::string name = ItemText(dlg, IDC_PREFS_WAVFILE);
  // An empty name is passed over silently; the message appears only when a named file fails to
  // play.
  if (!name.empty() && !PlayWaveFile(name.c_str())) {
    EnableFrameForModal(1);
    ErrorBox(dlg, "Preferences", MB_OK | MB_ICONSTOP, "Unable to Play Sound File '%s'", name.c_str());
    EnableFrameForModal(0);
  }
}

void BrowseSound(HWND dlg) {
  char path[MAX_PATH] = "";
  // Pairs of a description and a pattern, each ended by a zero. The literal's own terminator adds
  // the second zero that closes the list.
  static const char kFilter[] = "Audio Files (*.WAV)\0*.wav\0All Files (*.*)\0*.*\0";
  int index = 1;
  EnableFrameForModal(1);
  int chosen = FileDialog(dlg, path, s_waveFolder, "wav", 0, GetResString(IDS_SELECTAUDIOFILE), kFilter, &index);
  EnableFrameForModal(0);
  // Setting the text raises EN_CHANGE, and the handler there updates s_waveName and the Test
  // button.
  if (chosen == 1) SetDlgItemTextA(dlg, IDC_PREFS_WAVFILE, path);
}

INT_PTR CALLBACK WarningsPageProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      InitPrefsPage(kWarningsControls, dlg, 1);
      // The boxes are not bound themselves, so they are set from the number after InitPrefsPage
      // has filled its control.
      const int32_t flags = WarnFlags(dlg);
      for (int b = 0; b < PREFS_WARN_BOXES; b++)
        CheckDlgButton(dlg, PREFS_WARN_FIRST + b, WarningBoxChecked(flags, b) ? BST_CHECKED : BST_UNCHECKED);
      CopyText(s_waveName, sizeof s_waveName, g_WarnBeepFile);
      if (!s_waveFolder[0]) CopyText(s_waveFolder, sizeof s_waveFolder, g_windowsFolder);
      // Comes last because it reads the boxes and s_waveName, which the lines above have just set.
      UpdateWarningControls(dlg);
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= PREFS_WARN_FIRST && id < PREFS_WARN_FIRST + PREFS_WARN_BOXES) {
        const bool on = IsDlgButtonChecked(dlg, id) == BST_CHECKED;
        // Written at every click, so WM_DESTROY has nothing left to collect from the boxes.
        SetDlgItemInt(dlg, IDC_PREFS_WARNFLAGS, (UINT)SetWarningBox(WarnFlags(dlg), id - PREFS_WARN_FIRST, on), TRUE);
        // Of the eight boxes only this one switches other controls.
        if (id == IDC_PREFS_BEEP) UpdateWarningControls(dlg);
        return TRUE;
      }
      switch (id) {
        case IDC_PREFS_PLAYWAV: UpdateWarningControls(dlg); return TRUE;
        case IDC_PREFS_WAVFILE:
          if (HIWORD(wParam) == EN_CHANGE) {
            CopyText(s_waveName, sizeof s_waveName, ItemText(dlg, IDC_PREFS_WAVFILE).c_str());
            UpdateWarningControls(dlg);
          }
          return TRUE;
        case IDC_PREFS_WAVBROWSE: BrowseSound(dlg); return TRUE;
        case IDC_PREFS_TEST: TestSound(dlg); return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY: InitPrefsPage(kWarningsControls, dlg, 0); return FALSE;
  }
  return FALSE;
}

// ---- Toolbar

struct ToolbarPageState {
  std::vector<int> kept;            // the layout at set-up, for Reset
  HBITMAP images[TOOLBAR_BUTTONS];  // each entry's picture in the lists
  // LoadCursorA returns a shared cursor, so unlike arrow it is not destroyed with the page.
  HCURSOR dragDrop;
  HICON arrow;
  // Null while the page is closed; the mouse hook tests it before it touches the lists.
  HWND page;
  // Set only during a drag, and so also the sign that one is running.
  HHOOK mouseHook;
  HWND dragFrom;  // the list the press was in
  int dragItem;   // the item pressed in Current, -1 for none
  int markSlot;   // the slot marked in Current, -1 for none
  int scroll;     // -1 up, 1 down, 0 still
} s_tb;

enum : UINT_PTR { kScrollTimer = 1 };
// kItemHeight is both the height given in WM_MEASUREITEM and the divisor that turns a mouse
// position into a slot, so drawing and dropping agree only while they share it.
enum { kItemHeight = 26, kImageLeft = 4, kNameGap = 12, kScrollMs = 50 };

// Parses the live setting and not the list box, so after StoreToolbarPageItems it gives the new
// layout.
std::vector<int> CurrentItems() {
  int list[TOOLBAR_MAX_ITEMS];
  int n = ParseToolbarItems(g_ToolbarItems, list);
  return std::vector<int>(list, list + n);
}

std::string ItemName(int index) {
  return index == 0 ? std::string("Separator") : std::string(SplitCommandHelp((UINT)kToolbarButtons[index].command, 1));
}

// The separator may stand on the toolbar any number of times, a button once.
bool UsedOnce(int index) { return index != 0; }

void MakeListImages() {
  // Starts at 1 because entry 0 is the separator, which has no picture.
  for (int index = 1; index < TOOLBAR_BUTTONS; index++) {
    HBITMAP face = LoadToolbarFace(index);
    // The entry's picture stays null, and DrawToolbarItem leaves a blank of button width for it.
    if (!face) continue;
    BITMAP info{};
    GetObjectA(face, sizeof info, &info);
    // The width is at least a button's, while the height is the face's plus 6 but at most a
    // button's.
    const int w = std::max<int>(info.bmWidth, TOOLBAR_BUTTON_SIZE),
              h = std::min<int>(info.bmHeight + 6, TOOLBAR_BUTTON_SIZE);
    MakeButtonFaceBitmaps(w, h, face, SRCCOPY, &s_tb.images[index], nullptr, nullptr);
    // The face was only the source for the composed picture that the page keeps.
    DeleteObject(face);
  }
}

void FreeListImages() {
  for (HBITMAP &b : s_tb.images) {
    if (b) DeleteObject(b);
    // Cleared so that a second set-up by ToolbarReplace starts empty and no freed handle is drawn.
    b = nullptr;
  }
}

// Inserts at a given index, or at the end for -1, without sorting. The table index goes into the
// item data, from which the rest of the page reads it.
void AddListItem(HWND list, int at, int index) {
  LRESULT i = SendMessageA(list, LB_INSERTSTRING, (WPARAM)at, (LPARAM)ItemName(index).c_str());
  if (i >= 0) SendMessageA(list, LB_SETITEMDATA, (WPARAM)i, (LPARAM)index);
}

void SetListExtents(HWND dlg) {
  int widest = 0;
  size_t longest = 0;
  for (int index = 0; index < TOOLBAR_BUTTONS; index++) {
    BITMAP info{};
    // Needs the pictures, so MakeListImages must have run; entries without one add nothing to the
    // width.
    if (s_tb.images[index] && GetObjectA(s_tb.images[index], sizeof info, &info))
      widest = std::max<int>(widest, info.bmWidth);
    longest = std::max(longest, ItemName(index).size());
  }
  TEXTMETRICA tm{};
  WindowDC dc(dlg);
  SelectGuard keep(dc, (HGDIOBJ)SendMessageA(dlg, WM_GETFONT, 0, 0));
  GetTextMetricsA(dc, &tm);
  // An estimate from the average character width: a picture of 24, a name of 20 characters at 6
  // each and the margin of 12 give 156.
  const int extent = widest + (int)longest * tm.tmAveCharWidth + 12;
  for (int id : {IDC_PREFS_AVAILABLE, IDC_PREFS_CURRENT})
    SendDlgItemMessageA(dlg, id, LB_SETHORIZONTALEXTENT, (WPARAM)extent, 0);
}

void FillToolbarPage(HWND dlg) {
  HWND available = GetDlgItem(dlg, IDC_PREFS_AVAILABLE), current = GetDlgItem(dlg, IDC_PREFS_CURRENT);
  SendMessageA(available, LB_RESETCONTENT, 0, 0);
  SendMessageA(current, LB_RESETCONTENT, 0, 0);
  const std::vector<int> items = CurrentItems();
  // The separator is always offered; a button only while it is not on the toolbar. Going by index
  // gives the table order that ToolbarRemove keeps up.
  for (int index = 0; index < TOOLBAR_BUTTONS; index++)
    if (!UsedOnce(index) || std::find(items.begin(), items.end(), index) == items.end())
      AddListItem(available, -1, index);
  for (int index : items) AddListItem(current, -1, index);
}

std::vector<int> ListedItems(HWND dlg) {
  HWND current = GetDlgItem(dlg, IDC_PREFS_CURRENT);
  std::vector<int> items;
  const int n = (int)SendMessageA(current, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) items.push_back((int)SendMessageA(current, LB_GETITEMDATA, (WPARAM)i, 0));
  return items;
}

// Every add, remove and move ends here, so the list and the stored layout stay the same after each
// step.
void StoreListed(HWND dlg) {
  const std::vector<int> items = ListedItems(dlg);
  StoreToolbarPageItems(items.data(), (int)items.size());
}

// The selected available item goes before slot of Current (-1: the
// selected current item, or the end).
void ToolbarAdd(HWND dlg, int slot) {
  HWND available = GetDlgItem(dlg, IDC_PREFS_AVAILABLE), current = GetDlgItem(dlg, IDC_PREFS_CURRENT);
  LRESULT from = SendMessageA(available, LB_GETCURSEL, 0, 0);
  const LRESULT count = SendMessageA(current, LB_GETCOUNT, 0, 0);
  // A full toolbar takes nothing more, which keeps the list within the fixed arrays of
  // TOOLBAR_MAX_ITEMS.
  if (from == LB_ERR || count >= TOOLBAR_MAX_ITEMS) return;
  const int index = (int)SendMessageA(available, LB_GETITEMDATA, (WPARAM)from, 0);
  LRESULT at = slot >= 0 ? slot : SendMessageA(current, LB_GETCURSEL, 0, 0);
  // With 5 items, no selection and slot -1, at is LB_ERR and becomes 5, the end.
  if (at == LB_ERR || at > count) at = count;
  // A button moves over and leaves Available; the separator stays there for further use. The index
  // was read above, while the row still existed.
  if (UsedOnce(index)) SendMessageA(available, LB_DELETESTRING, (WPARAM)from, 0);
  AddListItem(current, (int)at, index);
  SendMessageA(current, LB_SETCURSEL, (WPARAM)at, 0);
  StoreListed(dlg);
}

void ToolbarRemove(HWND dlg) {
  HWND available = GetDlgItem(dlg, IDC_PREFS_AVAILABLE), current = GetDlgItem(dlg, IDC_PREFS_CURRENT);
  const LRESULT at = SendMessageA(current, LB_GETCURSEL, 0, 0);
  const LRESULT n = SendMessageA(current, LB_GETCOUNT, 0, 0);
  if (n <= 0 || at == LB_ERR) return;
  const int index = (int)SendMessageA(current, LB_GETITEMDATA, (WPARAM)at, 0);
  SendMessageA(current, LB_DELETESTRING, (WPARAM)at, 0);
  if (UsedOnce(index)) {  // back among the available ones, in table order
    const int count = (int)SendMessageA(available, LB_GETCOUNT, 0, 0);
    int put = count;
    for (int i = 0; i < count; i++)
      if ((int)SendMessageA(available, LB_GETITEMDATA, (WPARAM)i, 0) > index) {
        put = i;
        break;
      }
    AddListItem(available, put, index);
  }
  // n is the count before the removal, so the last row is now n - 2. Removing row 4 of 5 selects
  // row 3; removing the only row gives -1, which clears the selection.
  SendMessageA(current, LB_SETCURSEL, (WPARAM)std::min<LRESULT>(at, n - 2), 0);
  StoreListed(dlg);
}

// The item of Current at from goes before slot (the end for the count).
void ToolbarMove(HWND dlg, int from, int slot) {
  std::vector<int> items = ListedItems(dlg);
  if (from < 0 || from >= (int)items.size()) return;
  const int index = items[(size_t)from];
  items.erase(items.begin() + from);
  // Taking the item out moves the later ones up by one. Moving A of A B C D to slot 3 leaves B C
  // D, the slot becomes 2, and the result is B C A D, with A still before D.
  if (slot > from) slot--;
  slot = std::clamp(slot, 0, (int)items.size());
  items.insert(items.begin() + slot, index);
  HWND current = GetDlgItem(dlg, IDC_PREFS_CURRENT);
  SendMessageA(current, LB_RESETCONTENT, 0, 0);
  for (int i : items) AddListItem(current, -1, i);
  SendMessageA(current, LB_SETCURSEL, (WPARAM)slot, 0);
  StoreListed(dlg);
}

// Declared ahead because ToolbarReplace calls the page procedure, which in turn calls
// ToolbarReplace.
INT_PTR CALLBACK ToolbarPageProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam);

void ToolbarReplace(HWND dlg, bool useDefault) {
  EnableFrameForModal(1);
  const int answer = ErrorBox(
      dlg, "Preferences", MB_YESNO | MB_ICONQUESTION, "%s",
      useDefault ? "Are you sure you want to use the default toolbar?" : "Are you sure you want to reset the toolbar?");
  EnableFrameForModal(0);
  if (answer != IDYES) return;
  std::vector<int> items;
  if (useDefault) {
    int list[TOOLBAR_MAX_ITEMS];
    int n = ParseToolbarItems(SettingBounds::g_ToolbarItems::initial, list);
    items.assign(list, list + n);
  } else {
    items = s_tb.kept;
  }
  // Saved across the rebuild: WM_DESTROY clears the kept layout, and WM_INITDIALOG would take the
  // new one in its place. Putting it back lets Reset still return to the layout from when the page
  // was opened.
  const std::vector<int> kept = s_tb.kept;
  // Has to come before the rebuild, because both messages below read g_ToolbarItems.
  StoreToolbarPageItems(items.data(), (int)items.size());
  // The page's own destruction and set-up again, over the new list.
  ToolbarPageProc(dlg, WM_DESTROY, 0, 0);
  ToolbarPageProc(dlg, WM_INITDIALOG, 0, 0);
  s_tb.kept = kept;
}

void DrawToolbarItem(const DRAWITEMSTRUCT *d) {
  if (d->itemID == (UINT)-1) return;
  const bool selected = d->itemState & ODS_SELECTED;
  FillRect(d->hDC, &d->rcItem, SysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const int index = (int)d->itemData;
  int x = d->rcItem.left + kImageLeft;
  // Covers the separator and buttons whose face did not load; both take the other branch.
  if (index > 0 && index < TOOLBAR_BUTTONS && s_tb.images[index]) {
    BITMAP info{};
    GetObjectA(s_tb.images[index], sizeof info, &info);
    MemoryDC memory(d->hDC);
    SelectGuard keep(memory, s_tb.images[index]);
    // Centres the picture in the row: 20 high in a row of 26 starts 3 below the top.
    const int y = d->rcItem.top + (d->rcItem.bottom - d->rcItem.top - info.bmHeight) / 2;
    BitBlt(d->hDC, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    x += info.bmWidth;
  } else {
    // Skips the width of a button, so that the name does not start at the left edge.
    x += TOOLBAR_BUTTON_SIZE;
  }
  char text[128] = "";
  SendMessageA(d->hwndItem, LB_GETTEXT, d->itemID, (LPARAM)text);
  RECT r = d->rcItem;
  r.left = x + kNameGap;
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawTextA(d->hDC, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

// ---- Dragging between and within the lists

HWND ListUnder(POINT screen) {
  // Only the two lists count as places to drop on; any other window gives null.
  HWND w = WindowFromPoint(screen);
  for (int id : {IDC_PREFS_AVAILABLE, IDC_PREFS_CURRENT})
    if (w && w == GetDlgItem(s_tb.page, id)) return w;
  return nullptr;
}

// The slot of Current under a screen point: the item there, or the count
// after the last item.
int SlotAt(POINT screen) {
  HWND current = GetDlgItem(s_tb.page, IDC_PREFS_CURRENT);
  POINT p = screen;
  ScreenToClient(current, &p);
  const int count = (int)SendMessageA(current, LB_GETCOUNT, 0, 0);
  const int top = (int)SendMessageA(current, LB_GETTOPINDEX, 0, 0);
  // With row 2 at the top and the pointer 60 down, 60 / 26 is 2 and the slot is 4. A point above
  // the list gives the top row, and the count is the upper limit.
  const int slot = top + (p.y < 0 ? 0 : p.y / kItemHeight);
  return std::min(slot, count);
}

void MarkSlot(int slot) {
  HWND current = GetDlgItem(s_tb.page, IDC_PREFS_CURRENT);
  RECT client;
  GetClientRect(current, &client);
  if (s_tb.markSlot >= 0) RedrawWindow(current, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  s_tb.markSlot = slot;
  // -1 only takes the mark away; without the arrow picture nothing is drawn.
  if (slot < 0 || !s_tb.arrow) return;
  const int top = (int)SendMessageA(current, LB_GETTOPINDEX, 0, 0);
  const int y = (slot - top) * kItemHeight - 3;
  WindowDC dc(GetParent(current));
  POINT at = {0, y};
  // The arrow stands to the left of the list, outside its client area, so it is drawn on the page
  // and the position is converted to the page's coordinates.
  MapWindowPoints(current, GetParent(current), &at, 1);
  DrawIconEx(dc, at.x - 12, at.y, s_tb.arrow, 0, 0, 0, nullptr, DI_NORMAL);
}

// Can be called at any time: the timer is killed only when a scroll direction is set.
void StopScroll() {
  if (s_tb.scroll) KillTimer(s_tb.page, kScrollTimer);
  s_tb.scroll = 0;
}

// Between the lists a drop removes or adds, within Current it moves. Every other pair, such as a
// release outside both lists, changes nothing.
void Drop(POINT screen) {
  HWND to = ListUnder(screen);
  HWND available = GetDlgItem(s_tb.page, IDC_PREFS_AVAILABLE), current = GetDlgItem(s_tb.page, IDC_PREFS_CURRENT);
  if (s_tb.dragFrom == current && to == available) {
    // ToolbarRemove works on the selection, so the item that was pressed is selected first.
    SendMessageA(current, LB_SETCURSEL, (WPARAM)s_tb.dragItem, 0);
    ToolbarRemove(s_tb.page);
  } else if (s_tb.dragFrom == available && to == current) {
    // What is added is Available's selected row; only the target slot comes from the pointer.
    ToolbarAdd(s_tb.page, SlotAt(screen));
  } else if (s_tb.dragFrom == current && to == current && s_tb.dragItem >= 0) {
    ToolbarMove(s_tb.page, s_tb.dragItem, SlotAt(screen));
  }
}

LRESULT CALLBACK ToolbarPageMouseHook(int code, WPARAM message, LPARAM info) {
  if (code != HC_ACTION || !s_tb.page) return CallNextHookEx(s_tb.mouseHook, code, message, info);
  const POINT pt = ((const MOUSEHOOKSTRUCT *)info)->pt;
  HWND current = GetDlgItem(s_tb.page, IDC_PREFS_CURRENT);
  if (message == WM_MOUSEMOVE) {
    HWND over = ListUnder(pt);
    SetCursor(over ? s_tb.dragDrop : LoadCursorA(nullptr, IDC_NO));
    RECT r;
    GetWindowRect(current, &r);
    // Scrolls only with the pointer straight above or below Current; to either side of it the
    // answer is 0.
    const int scroll = pt.x >= r.left && pt.x < r.right ? (pt.y < r.top ? -1 : pt.y >= r.bottom ? 1 : 0) : 0;
    // Acts only on a change of direction, since setting the timer again at each mouse move would
    // keep putting off its tick.
    if (scroll != s_tb.scroll) {
      StopScroll();
      if (scroll) SetTimer(s_tb.page, kScrollTimer, kScrollMs, nullptr);
      // Set after StopScroll, which resets the field to 0.
      s_tb.scroll = scroll;
    }
    const int slot = over == current ? SlotAt(pt) : -1;
    if (slot != s_tb.markSlot) MarkSlot(slot);
  } else if (message == WM_LBUTTONUP) {
    // The drag is over before anything is dropped: hook, timer and mark go first, so Drop changes
    // the lists with no drag running.
    UnhookWindowsHookEx(s_tb.mouseHook);
    s_tb.mouseHook = nullptr;
    StopScroll();
    MarkSlot(-1);
    Drop(pt);
    s_tb.dragFrom = nullptr;
  }
  return CallNextHookEx(s_tb.mouseHook, code, message, info);
}

void BeginDrag(HWND list) {
  if (s_tb.mouseHook) return;
  // Where the press was, not where the pointer is by the time it is read.
  const DWORD at = GetMessagePos();
  // The casts keep the sign, as screen coordinates are negative on a monitor to the left of or
  // above the main one.
  POINT p = {(short)LOWORD(at), (short)HIWORD(at)};
  ScreenToClient(list, &p);
  const LRESULT hit = SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
  if (HIWORD(hit)) return;  // below the last item
  s_tb.dragFrom = list;
  // A press in Available keeps -1, because ToolbarAdd finds its item through the selection.
  s_tb.dragItem = list == GetDlgItem(s_tb.page, IDC_PREFS_CURRENT) ? (int)LOWORD(hit) : -1;
  s_tb.markSlot = -1;
  // The hook covers this thread only, so it needs no module handle.
  s_tb.mouseHook = SetWindowsHookExA(WH_MOUSE, ToolbarPageMouseHook, nullptr, GetCurrentThreadId());
}

INT_PTR CALLBACK ToolbarPageProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      HCURSOR before = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
      s_tb.page = dlg;
      // Taken before any edit on the page, as this is the layout Reset goes back to.
      s_tb.kept = CurrentItems();
      // Comes before SetListExtents, which measures the pictures.
      MakeListImages();
      FillToolbarPage(dlg);
      SetListExtents(dlg);
      InitPrefsPage(kToolbarControls, dlg, 1);
      s_tb.dragDrop = LoadCursorA(g_instance, "IDC_DRAGDROP");
      s_tb.arrow = (HICON)LoadImageA(g_instance, "SMALLARROW_ICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
      SetCursor(before);
      return FALSE;
    }
    case WM_MEASUREITEM: ((MEASUREITEMSTRUCT *)lParam)->itemHeight = kItemHeight; return TRUE;
    case WM_DRAWITEM: DrawToolbarItem((const DRAWITEMSTRUCT *)lParam); return TRUE;
    case WM_SETCURSOR:
      // A press on either list starts a drag.
      if (HIWORD(lParam) == WM_LBUTTONDOWN &&
          ((HWND)wParam == GetDlgItem(dlg, IDC_PREFS_AVAILABLE) || (HWND)wParam == GetDlgItem(dlg, IDC_PREFS_CURRENT)))
        BeginDrag((HWND)wParam);
      // FALSE leaves the choice of the cursor to the default handling.
      return FALSE;
    case WM_TIMER:
      if (wParam == kScrollTimer && s_tb.scroll) {
        HWND current = GetDlgItem(dlg, IDC_PREFS_CURRENT);
        const int top = (int)SendMessageA(current, LB_GETTOPINDEX, 0, 0);
        // One row for each tick in the current direction, never above the first row.
        SendMessageA(current, LB_SETTOPINDEX, (WPARAM)std::max(0, top + s_tb.scroll), 0);
      }
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PREFS_ADD: ToolbarAdd(dlg, -1); return TRUE;
        case IDC_PREFS_REMOVE: ToolbarRemove(dlg); return TRUE;
        case IDC_PREFS_DEFAULT: ToolbarReplace(dlg, true); return TRUE;
        case IDC_PREFS_RESET: ToolbarReplace(dlg, false); return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // A page closed in the middle of a drag must not leave the hook behind, since its procedure
      // works on this page's lists.
      if (s_tb.mouseHook) UnhookWindowsHookEx(s_tb.mouseHook);
      s_tb.mouseHook = nullptr;
      StopScroll();
      // The list holds the live layout already: its text passes through unchanged.
      SetDlgItemTextA(dlg, IDC_PREFS_CURRENT, g_ToolbarItems);
      InitPrefsPage(kToolbarControls, dlg, 0);
      FreeListImages();
      s_tb.kept.clear();
      if (s_tb.arrow) DestroyIcon(s_tb.arrow);
      s_tb.arrow = nullptr;
      // Cleared after the controls have been read; from here on the hook procedure would only pass
      // messages along.
      s_tb.page = nullptr;
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// clang-format off
const int g_vuvoControls[] = {3250, 3251, 3252, 3292, 3267, 3268, 3270, 3269, 3293, 3272, 3273, 3275, 3274, 3294,
                              3254, 3278, 3256, 3266, 3261, 3262, 3263, 3264, 3253, 3257, 3259, 3277, 3298, 0};

// The rows are in tab order and must number PREFS_PAGES. UpdateWarningControls picks its row by
// position, so a page put in before Warnings shifts the index it needs.
PrefsPage g_prefsPages[PREFS_PAGES] = {
    {" Color ", "BMP_PREFS_COLOR", nullptr, IDD_PREFS_COLOR, ColorPageProc, kColorControls, Count(kColorControls), CMD_PreferencesColor},
    {" Toolbar ", "BMP_PREFS_CUSTTOOLBAR", nullptr, IDD_PREFS_TOOLBAR, ToolbarPageProc, kToolbarControls, Count(kToolbarControls), CMD_PreferencesToolbar},
    {" Display ", "BMP_PREFS_DISPLAY", nullptr, IDD_PREFS_DISPLAY, DisplayPageProc, kDisplayControls, Count(kDisplayControls), CMD_PreferencesDisplay},
    {" Keyboard ", "BMP_PREFS_KEYBOARD", nullptr, IDD_PREFS_KEYBOARD, KeyboardPageProc, kKeyboardControls, Count(kKeyboardControls), CMD_PreferencesKeyboard},
    {" Objects ", "BMP_PREFS_OBJECTS", nullptr, IDD_PREFS_OBJECTS, ObjectsPageProc, kObjectsControls, Count(kObjectsControls), CMD_PreferencesObjects},
    {" Personality ", "BMP_PREFS_PERSONAL", nullptr, IDD_PREFS_PERSONALITY, PersonalityPageProc, kPersonalityControls, Count(kPersonalityControls), CMD_PreferencesPersonality},
    {" Plugins ", "BMP_PREFS_PLUGINS", nullptr, IDD_PREFS_PLUGINS, PluginsPageProc, kPluginsControls, Count(kPluginsControls), CMD_PreferencesPlugins},
    {" System ", "BMP_PREFS_SYSTEM", nullptr, IDD_PREFS_SYSTEM, SystemPageProc, kSystemControls, Count(kSystemControls), CMD_PreferencesSystem},
    {" VMM ", "BMP_PREFS_VMM", nullptr, IDD_PREFS_VMM, VmmPageProc, kVmmControls, Count(kVmmControls), CMD_PreferencesVMM},
    {" Warnings ", "BMP_PREFS_WARNINGS", nullptr, IDD_PREFS_WARNINGS, WarningsPageProc, kWarningsControls, Count(kWarningsControls), CMD_PreferencesWarn},
};
// clang-format on
