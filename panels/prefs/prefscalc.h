// The Preferences window's binding of controls to settings, the part that
// needs no window: a setting's text as its control shows it, the check of an
// entered number, the conversion of a text into the setting's variable, the
// pending texts kept per settings record until OK, the side-effect batches,
// the tab ring, and the pages' translations between hidden values and their
// radio buttons, lists and check boxes. Portable: no windows.h. The caller
// holds the options lock where it touches the variables.
#pragma once
#include "core/settings/settingsfile.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The index of the record bound to a preferences control id, -1 for none.
int FindSettingByControl(const SettingsRecord *table, size_t count, int control);

// The variable as its control shows it: signed decimal for the integer types
// (16 bits for ST_SHORT and ST_SHORTCOUNT), the text for ST_TEXT and
// ST_TEXTPTR, upper-case hex for ST_BYTES, "" for the rest.
std::string FormatPrefsValue(const SettingsRecord &record);

// A control's text as the binding keeps it: trailing blanks and tabs cut, and
// for texts and bytes cut to the record's length.
std::string TrimPrefsText(const SettingsRecord &record, const std::string &text);

// Whether the record's type is checked as a number when read from an edit.
bool PrefsTypeIsNumber(int32_t type);
// The entered number (read like atol) lies within the record's limits, both
// compared as unsigned 32-bit numbers: -1 is refused where the maximum is
// 2147483647, and a maximum of -1 accepts any number.
bool PrefsNumberInRange(const SettingsRecord &record, const char *text);
// The refusal's text: "Please enter a number in the range %lu to %lu".
std::string PrefsRangeMessage(const SettingsRecord &record);

// Converts a pending text into the record's variable by its type.
void ConvertPrefsText(const SettingsRecord &record, const char *text);

// One pending text per record of a settings table (absent: no pending edit).
struct PrefsPending {
  std::vector<std::string> text;
  std::vector<uint8_t> present;
};
void SetPending(PrefsPending &pending, size_t index, const std::string &text);
void DropPending(PrefsPending &pending, size_t index);
// The pending text, null when there is none.
const std::string *GetPending(const PrefsPending &pending, size_t index);

// OK (all false): converts and drops every pending text whose record takes
// effect at once; the settings writer (all true) converts and drops every
// one. The records converted come back in table order.
std::vector<int> ConvertPendingEdits(PrefsPending &pending, const SettingsRecord *table, size_t count, bool all);
// Cancel: drops the pending texts of the records that take effect at once;
// those that wait for the next start stay.
void DiscardPendingEdits(PrefsPending &pending, const SettingsRecord *table, size_t count);
// A queue line's snapshot (before): every listed control's record gets its
// variable's current text as pending text. Its changes (after): pending texts
// that still equal the variable's text are dropped; the listed records still
// pending come back (their texts stay for the caller to drop).
void SnapshotPendingEdits(PrefsPending &pending, const SettingsRecord *table, size_t count, const int *controls);
std::vector<int> ChangedPendingEdits(PrefsPending &pending, const SettingsRecord *table, size_t count,
                                     const int *controls);

// A batch of settings sharing one side effect, run once for the batch. The
// counter persists from call to call; threshold is the batch's size. A set
// *first starts the count at the threshold (so that the first change fires);
// true when the effect runs now (*first is then cleared).
struct PrefsBatch {
  int counter;
  int threshold;
};
bool StepPrefsBatch(PrefsBatch &batch, int *first);

// The Tab ring over a page's bound controls (list ended by 0; count counts
// the 0): disabled controls at either end leave the ring. IsEnabled answers
// for a control id of the page.
struct PrefsTabRing {
  const int *list;
  int start, count;
};
enum { PREFS_TABS = 3050, PREFS_OK = 1, PREFS_CANCEL = 2 };
typedef bool (*PrefsControlEnabled)(int control, void *context);
void SetTabRing(PrefsTabRing &ring, const int *list, int count, PrefsControlEnabled enabled, void *context);
// Where Tab (backward: Shift+Tab) goes from the focused control: a page
// control, PREFS_TABS, PREFS_OK or PREFS_CANCEL; 0 leaves the key to the
// dialog (a page control that is not the ring's end in that direction).
int NextTabStop(const PrefsTabRing &ring, int focus, bool onHost, bool backward);

// The Display page: the cache flags' radio (3178 Off, 3179 top window only,
// 3180 all windows) and back.
enum { PREFS_CACHE_OFF = 3178, PREFS_CACHE_TOP = 3179, PREFS_CACHE_ALL = 3180 };
int CacheFlagsRadio(int32_t flags);
int32_t CacheRadioFlags(int radio);
// The VMM page: a thread priority's list entry (0 High, 1 Normal, 2 Low,
// 3 Idle) and back; a process priority's radio (1 high) and back.
int ThreadPriorityEntry(int32_t priority);
int32_t ThreadPriorityValue(int entry);
int32_t ProcessPriorityValue(bool high);
// The Warnings page: the eight check boxes 3571-3578 are bits 0-7.
enum { PREFS_WARN_FIRST = 3571, PREFS_WARN_BOXES = 8 };
bool WarningBoxChecked(int32_t flags, int box);
int32_t SetWarningBox(int32_t flags, int box, bool checked);
