// Fuzzes the reader of the user's shortcut table: any text must decode without
// a fault into at most 200 entries, or be refused, and what was decoded must
// encode and decode back to the same entries.
#include "core/commands/accelkeys.h"
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text((const char *)data, size);
  text = text.c_str();  // the setting is a C string: it ends at the first zero
  AccelKey keys[AK_MAXENTRIES];
  int count = DecodeAcceleratorText(text.c_str(), keys, AK_MAXENTRIES);
  if ((count < 0 && count != ZE_UNSUPPORTED) || count > AK_MAXENTRIES) abort();
  if (count <= 0) return 0;
  char written[AK_MAXENTRIES * AK_TEXTPERENTRY + 1];
  if (EncodeAcceleratorText(keys, count, written, sizeof written) != count) abort();
  AccelKey again[AK_MAXENTRIES];
  if (DecodeAcceleratorText(written, again, AK_MAXENTRIES) != count) abort();
  for (int i = 0; i < count; i++)
    if (again[i].flags != keys[i].flags || again[i].key != keys[i].key || again[i].command != keys[i].command) abort();
  return 0;
}
