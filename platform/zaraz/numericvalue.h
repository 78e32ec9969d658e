// A dialog's spin and slider values through the numeric controls' messages:
// ranges, decimals, values set and read, in whole or decimal numbers.
#pragma once
#include "platform/zaraz/zaraz.h"
#include <cstdint>

// Sets and reads numeric controls by sending a value's address with its size in bytes, 4 for an
// integer and 8 for a double. The two setup functions send the range before the value, because a
// value is clamped to the limits in force when it arrives.
inline void SetWholeSpin(HWND dlg, int id, int32_t low, int32_t high, int32_t value) {
  int32_t range[2] = {low, high};
  SendDlgItemMessageA(dlg, id, NCM_WHOLE, 4, (LPARAM)range);
  SendDlgItemMessageA(dlg, id, NCM_SETVALUE, 4, (LPARAM)&value);
}
inline void SetDecimalSpin(HWND dlg, int id, double low, double high, int decimals, double value) {
  double range[2] = {low, high};
  SendDlgItemMessageA(dlg, id, NCM_DECIMAL, 8, (LPARAM)range);
  SendDlgItemMessageA(dlg, id, NCM_DECIMALS, (WPARAM)decimals, 0);
  SendDlgItemMessageA(dlg, id, NCM_SETVALUE, 8, (LPARAM)&value);
}
inline double SpinDecimal(HWND dlg, int id) {
  // The address is good only while the control lives, so the value is copied out at once; a null
  // answer reads as zero.
  const double *v = (const double *)SendDlgItemMessageA(dlg, id, NCM_GETVALUE, 8, 0);
  return v ? *v : 0.0;
}
inline int32_t SpinWhole(HWND dlg, int id) {
  const int32_t *v = (const int32_t *)SendDlgItemMessageA(dlg, id, NCM_GETVALUE, 4, 0);
  return v ? *v : 0;
}
inline void SetSpinValue(HWND dlg, int id, double value) {
  SendDlgItemMessageA(dlg, id, NCM_SETVALUE, 8, (LPARAM)&value);
}
inline void SetSpinValue(HWND dlg, int id, int32_t value) {
  SendDlgItemMessageA(dlg, id, NCM_SETVALUE, 4, (LPARAM)&value);
}
