// The Preferences window's binding without windows: texts, checks and
// conversions by settings type, pending texts, batches and the tab ring.
#include "panels/prefs/prefscalc.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A linear search where the first match wins, so two records sharing one control id would leave
// the later one unreachable. Control 0 is refused up front because 0 ends the control lists and
// cannot name a control.
int FindSettingByControl(const SettingsRecord *table, size_t count, int control) {
  if (!table || control == 0) return -1;
  for (size_t i = 0; i < count; i++)
    if (table[i].control == control) return (int)i;
  return -1;
}

// The number as the 32-bit library conversion reads it: leading blanks, a
// sign, digits; what does not fit saturates.
static int32_t ReadDecimal(const char *text) {
  if (!text) return 0;
  errno = 0;
  long long v = strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return (int32_t)v;
}

// ST_TEXT keeps the characters in the variable itself, while ST_TEXTPTR keeps a pointer to them,
// hence the extra dereference. That pointer may be null, and FormatPrefsValue tests for it.
static const char *TextOf(const SettingsRecord &r) {
  if (r.type == ST_TEXT) return (const char *)r.variable;
  if (r.type == ST_TEXTPTR) return *(const char *const *)r.variable;
  return nullptr;
}

std::string FormatPrefsValue(const SettingsRecord &r) {
  if (!r.variable) return "";
  switch (r.type) {
    case ST_INT:
    case ST_LONG:
    case ST_SWITCH:
    case ST_CHOICE:
    case ST_COUNT: return std::to_string(*(const int32_t *)r.variable);
    case ST_SHORT:
    case ST_SHORTCOUNT: return std::to_string(*(const int16_t *)r.variable);
    case ST_TEXT:
    case ST_TEXTPTR: {
      const char *t = TextOf(r);
      // strnlen stops at the record's length, so a text that fills its buffer without a terminator
      // is not read past the end.
      return t ? std::string(t, strnlen(t, (size_t)(r.length > 0 ? r.length : 0))) : std::string();
    }
    case ST_BYTES: {
      if (r.length <= 0) return "";
      // One character more than the two digits per byte; pop_back cuts it again, so 4 bytes come
      // back as exactly 8 characters.
      std::string hex((size_t)r.length * 2 + 1, '\0');
      HexBytes(r.variable, hex.data(), r.length, 1);
      hex.pop_back();
      return hex;
    }
    default: return "";
  }
}

std::string TrimPrefsText(const SettingsRecord &r, const std::string &text) {
  std::string t = text;
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  // Bytes show as two digits each, so a record of 16 bytes keeps 32 characters where a text of
  // length 16 keeps 16.
  const size_t most =
      r.type == ST_BYTES ? (size_t)(r.length > 0 ? r.length : 0) * 2 : (size_t)(r.length > 0 ? r.length : 0);
  if ((r.type == ST_TEXT || r.type == ST_TEXTPTR || r.type == ST_BYTES) && t.size() > most) t.resize(most);
  return t;
}

bool PrefsTypeIsNumber(int32_t type) {
  return type == ST_INT || type == ST_LONG || type == ST_FLOAT || type == ST_DOUBLE || type == ST_SHORT;
}

bool PrefsNumberInRange(const SettingsRecord &r, const char *text) {
  // Both limits and the value go through the same unsigned cast. With limits 5 to 100, "abc" reads
  // as 0 and is refused, and -1 becomes 4294967295 and is refused too.
  const uint32_t v = (uint32_t)ReadDecimal(text);
  return v >= (uint32_t)r.minimum && v <= (uint32_t)r.maximum;
}

std::string PrefsRangeMessage(const SettingsRecord &r) {
  // The longest message, with two ten-digit numbers, takes 60 bytes including the terminator.
  char text[96];
  snprintf(text, sizeof text, "Please enter a number in the range %lu to %lu", (unsigned long)(uint32_t)r.minimum,
           (unsigned long)(uint32_t)r.maximum);
  return text;
}

// Writes up to length characters and then a terminator, so the destination must hold length + 1
// bytes.
static void CopyLimited(char *to, const char *text, int32_t length) {
  if (!to || length < 0) return;
  size_t n = strnlen(text, (size_t)length);
  memcpy(to, text, n);
  to[n] = 0;
}

// No limits are checked here: a 16-bit setting given "40000" would store -25536.
// PrefsNumberInRange is the separate test for that.
void ConvertPrefsText(const SettingsRecord &r, const char *text) {
  if (!r.variable || !text) return;
  switch (r.type) {
    case ST_INT:
    case ST_LONG:
    case ST_SWITCH:
    case ST_CHOICE:
    case ST_COUNT: *(int32_t *)r.variable = ReadDecimal(text); break;
    case ST_SHORT:
    case ST_SHORTCOUNT: *(int16_t *)r.variable = (int16_t)ReadDecimal(text); break;
    case ST_TEXT: CopyLimited((char *)r.variable, text, r.length); break;
    case ST_TEXTPTR: CopyLimited(*(char **)r.variable, text, r.length); break;
    case ST_BYTES: {
      std::string hex(text);  // HexBytes stops at the end of the text
      HexBytes(r.variable, hex.data(), r.length, 0);
      break;
    }
    default: break;
  }
}

// Grows both vectors together, so that text and present keep the same size. The other functions
// test only present.size() before they index text.
static void Fit(PrefsPending &p, size_t index) {
  if (p.text.size() <= index) {
    p.text.resize(index + 1);
    p.present.resize(index + 1, 0);
  }
}

void SetPending(PrefsPending &p, size_t index, const std::string &text) {
  Fit(p, index);
  p.text[index] = text;
  p.present[index] = 1;
}

void DropPending(PrefsPending &p, size_t index) {
  if (index >= p.present.size()) return;
  p.present[index] = 0;
  // The swap also releases the string's storage, which clear() need not do.
  std::string().swap(p.text[index]);
}

// The pointer leads into the vector, so it holds only until the entry is dropped or a SetPending
// grows the vector.
const std::string *GetPending(const PrefsPending &p, size_t index) {
  return index < p.present.size() && p.present[index] ? &p.text[index] : nullptr;
}

std::vector<int> ConvertPendingEdits(PrefsPending &p, const SettingsRecord *table, size_t count, bool all) {
  std::vector<int> done;
  for (size_t i = 0; i < count && i < p.present.size(); i++) {
    if (!p.present[i] || (!all && table[i].restart)) continue;
    // The conversion reads the pending string in place, so it has to come before DropPending
    // empties it.
    ConvertPrefsText(table[i], p.text[i].c_str());
    DropPending(p, i);
    done.push_back((int)i);
  }
  return done;
}

void DiscardPendingEdits(PrefsPending &p, const SettingsRecord *table, size_t count) {
  for (size_t i = 0; i < count && i < p.present.size(); i++)
    if (!table[i].restart) DropPending(p, i);
}

void SnapshotPendingEdits(PrefsPending &p, const SettingsRecord *table, size_t count, const int *controls) {
  for (const int *c = controls; c && *c; c++) {
    int i = FindSettingByControl(table, count, *c);
    // Replaces a pending text the record may already have, so the later comparison in
    // ChangedPendingEdits starts from the variable's value.
    if (i >= 0) SetPending(p, (size_t)i, FormatPrefsValue(table[i]));
  }
}

std::vector<int> ChangedPendingEdits(PrefsPending &p, const SettingsRecord *table, size_t count, const int *controls) {
  std::vector<int> changed;
  for (const int *c = controls; c && *c; c++) {
    int i = FindSettingByControl(table, count, *c);
    const std::string *text = i >= 0 ? GetPending(p, (size_t)i) : nullptr;
    if (!text) continue;
    // Texts are compared, not values: "07" against a variable of 7 counts as a change.
    if (*text == FormatPrefsValue(table[i]))
      DropPending(p, (size_t)i);
    else
      changed.push_back(i);
  }
  return changed;
}

// With a threshold of 3 the calls answer false, false, true and the count starts again. With
// *first set the counter jumps to 3, steps to 4 and fires on that very call.
bool StepPrefsBatch(PrefsBatch &b, int *first) {
  if (first && *first) b.counter = b.threshold;
  b.counter++;
  if (b.counter < b.threshold) return false;
  b.counter = 0;
  if (first) *first = 0;
  return true;
}

void SetTabRing(PrefsTabRing &ring, const int *list, int count, PrefsControlEnabled enabled, void *context) {
  ring.list = list;
  ring.start = 0;
  // The count includes the closing 0, so 1 means an empty ring and the last control sits at start
  // + count - 2. For {a, b, c, 0} with a and c disabled, count falls from 4 to 3, then start
  // becomes 1 and count 2, which leaves b alone.
  ring.count = list ? count : 1;
  auto on = [&](int index) { return enabled ? enabled(list[index], context) : true; };
  while (ring.count > 1 && !on(ring.start + ring.count - 2)) ring.count--;
  while (ring.count > 1 && !on(ring.start)) ring.start++, ring.count--;
}

int NextTabStop(const PrefsTabRing &ring, int focus, bool onHost, bool backward) {
  const bool empty = !ring.list || ring.count <= 1;
  const int first = empty ? 0 : ring.list[ring.start];
  const int last = empty ? 0 : ring.list[ring.start + ring.count - 2];
  if (onHost) {
    // With no control in the ring the host's three make the ring alone.
    if (focus == PREFS_TABS) return backward ? (empty ? PREFS_CANCEL : last) : PREFS_OK;
    if (focus == PREFS_OK) return backward ? PREFS_TABS : PREFS_CANCEL;
    if (focus == PREFS_CANCEL) return backward ? PREFS_OK : (empty ? PREFS_TABS : first);
    return 0;
  }
  if (empty) return 0;
  if (!backward && focus == last) return PREFS_TABS;
  if (backward && focus == first) return PREFS_CANCEL;
  return 0;
}

// Bit 0 is tested first and wins over bit 1: 3 shows Off. Values with neither bit, 0 as well as 4,
// show all windows.
int CacheFlagsRadio(int32_t flags) {
  if (flags & 1) return PREFS_CACHE_OFF;
  if (flags & 2) return PREFS_CACHE_TOP;
  return PREFS_CACHE_ALL;
}

int32_t CacheRadioFlags(int radio) { return radio == PREFS_CACHE_OFF ? 1 : radio == PREFS_CACHE_TOP ? 2 : 4; }

int ThreadPriorityEntry(int32_t priority) {
  switch (priority) {
    case 0: return 0;
    case -2: return 2;
    case -15: return 3;
    // -1 and every value without an entry of its own show as Normal.
    default: return 1;
  }
}

// An entry outside 0 to 3, such as the -1 of a list without a selection, gives -1, the Normal
// value.
int32_t ThreadPriorityValue(int entry) {
  static const int32_t kValues[] = {0, -1, -2, -15};
  return entry >= 0 && entry < 4 ? kValues[entry] : -1;
}

int32_t ProcessPriorityValue(bool high) { return high ? 128 : 32; }

bool WarningBoxChecked(int32_t flags, int box) {
  return box >= 0 && box < PREFS_WARN_BOXES && ((uint32_t)flags >> box & 1u);
}

// Changes one bit and keeps the rest, including those above the eight boxes: flags 5 with box 1
// checked give 7. The range test also keeps the shift within the width of the number.
int32_t SetWarningBox(int32_t flags, int box, bool checked) {
  if (box < 0 || box >= PREFS_WARN_BOXES) return flags;
  const uint32_t bit = 1u << box;
  return (int32_t)(checked ? (uint32_t)flags | bit : (uint32_t)flags & ~bit);
}
