// Sliders with their number fields in the objects' options dialogs.
#include "objects/dialogs/sliderfields.h"
#include "platform/zaraz/zaraz.h"
#include <algorithm>
#include <cstdlib>

void SetSliderValue(HWND dialog, int slider, int32_t low, int32_t high, int32_t value) {
  int32_t range[2] = {low, high};
  SendDlgItemMessageA(dialog, slider, NCM_WHOLE, 4, (LPARAM)range);
  SendDlgItemMessageA(dialog, slider, NCM_SETVALUE, 4, (LPARAM)&value);
}

// A null answer from the control reads as 0, whatever the slider's low end is.
int32_t SliderValue(HWND dialog, int slider) {
  const int32_t *v = (const int32_t *)SendDlgItemMessageA(dialog, slider, NCM_GETVALUE, 4, 0);
  return v ? *v : 0;
}

// Setting the field sends EN_CHANGE at once, and no flag is raised here, so the caller raises its
// own first, as Fill does.
void ShowSliderField(HWND dialog, const SliderField &f, int32_t value) {
  const int32_t v = std::clamp(value, f.low, f.high);
  SetSliderValue(dialog, f.slider, f.low, f.high, v);
  SetDlgItemInt(dialog, f.edit, (UINT)v, TRUE);
}

bool TakeSliderField(HWND dialog, const SliderField &f, int id, int code, int32_t *value, bool *filling) {
  if (id == f.slider && code == NCN_CHANGED) {
    *value = SliderValue(dialog, id);
    *filling = true;
    SetDlgItemInt(dialog, f.edit, (UINT)*value, TRUE);
    *filling = false;
    return true;
  }
  if (id != f.edit || code != EN_CHANGE) return false;
  char text[32] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  // A field emptied during retyping keeps the last value instead of becoming 0.
  if (!text[0]) return false;
  // A number out of range is held to it, and the field says so.
  const long long typed = strtoll(text, nullptr, 10);
  // Clamping in 64 bits before narrowing keeps long numbers from wrapping: with a range of 0 to
  // 359, 4294967297 gives 359, not 1.
  const int32_t v = (int32_t)std::clamp<long long>(typed, f.low, f.high);
  *value = v;
  *filling = true;
  SetSliderValue(dialog, f.slider, f.low, f.high, v);
  // The text is rewritten only when the value was held, since rewriting moves the caret to the
  // start; selecting at 32, past the text, puts it back at the end.
  if (typed != v) {
    SetDlgItemInt(dialog, id, (UINT)v, TRUE);
    SendDlgItemMessageA(dialog, id, EM_SETSEL, 32, 32);
  }
  *filling = false;
  return true;
}
