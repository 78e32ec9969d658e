// A slider with a number field beside it, as the objects' options dialogs
// pair them: the field's typed number is held to the slider's range (and
// the field then shows the held value), the slider's moves are written into
// the field. User-interface thread.
#pragma once
#include "platform/win.h"
#include <cstdint>

struct SliderField {
  int edit, slider;
  int32_t low, high;
};

// The slider's range and value.
void SetSliderValue(HWND dialog, int slider, int32_t low, int32_t high, int32_t value);
int32_t SliderValue(HWND dialog, int slider);
// Both controls show value, held to the range.
void ShowSliderField(HWND dialog, const SliderField &f, int32_t value);
// A notice of the slider (NCN_CHANGED) or of the field (EN_CHANGE) into
// *value: true when it is one of theirs and set *value. *filling is set
// while the pair is brought in line, so that the caller ignores the notices
// that causes.
bool TakeSliderField(HWND dialog, const SliderField &f, int id, int code, int32_t *value, bool *filling);
