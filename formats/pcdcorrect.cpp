// Photo CD colour correction: the dialog (7920) is not part of the program
// yet; the PhotoCD Options dialog's Color Correction button says so.
#include "formats/photocd.h"
#include "core/runtime/runtime.h"

int DoPCDColorCorrect(const char *) {
  ErrorBox(nullptr, nullptr, MB_OK | MB_ICONINFORMATION, "%s", "PhotoCD Color Correction is not available yet.");
  return 2;
}
