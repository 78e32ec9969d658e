// The command list (resources/commands.inc) as tests walk it: each entry's
// numbers, the name and help line its string must carry, and whether the
// command table has a row for it.
#pragma once

struct ListedCommand {
  int first, last;   // one number, or a range
  const char *id;    // CMD_<id>, or CMD_<id>First..CMD_<id>Last
  const char *name;  // the name of the string at first; null: no string there
  const char *help;
  bool nameOfAnother;  // named as another command is
  bool row;            // the command table has a row for it
};

#define COMMAND(Id, number, rule, early, paint, help) {number, number, #Id, #Id, help, false, true},
#define COMMAND_AS(Id, number, Name, rule, early, paint, help) {number, number, #Id, #Name, help, true, true},
#define COMMAND_UNNAMED(Id, number, rule, early, paint) {number, number, #Id, nullptr, nullptr, false, true},
#define COMMAND_NO_ROW(Id, number) {number, number, #Id, nullptr, nullptr, false, false},
#define COMMAND_RANGE(Id, first, last, rule, early, paint) {first, last, #Id, nullptr, nullptr, false, true},
#define COMMAND_RANGE_AS(Id, first, last, Name, rule, early, paint, help) {first, last, #Id, #Name, help, false, true},
inline constexpr ListedCommand kCommandList[] = {
#include "resources/commands.inc"
};

// The entry that holds a number, or null.
inline const ListedCommand *ListedCommandOf(int number) {
  for (const ListedCommand &c : kCommandList)
    if (number >= c.first && number <= c.last) return &c;
  return nullptr;
}
