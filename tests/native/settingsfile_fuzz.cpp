// Fuzzes the settings reader with whole files: any bytes must read without a
// fault, and what was read must write out, read back and write out the same.
#include "tests/native/settingstable_fixture.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TestSettings s;
  std::vector<SettingsRecord> table = MakeTestTable(s);
  const char *text = (const char *)data;
  ReadSettingsText(table.data(), table.size(), text, size);
  ReadSettingsLine(table.data(), table.size(), text, size);
  std::string written = WriteSettingsText(table.data(), table.size());

  TestSettings again;
  std::vector<SettingsRecord> table2 = MakeTestTable(again);
  ReadSettingsText(table2.data(), table2.size(), written.data(), written.size());
  if (WriteSettingsText(table2.data(), table2.size()) != written) abort();
  return 0;
}
