// The command table: every command number the program distinguishes, with its
// availability rule and its owners in the dispatcher's two stages, one row per
// entry of the command list (resources/commands.inc), in number order; a row may
// cover a range. The rules' words are defined here for the list.
#include "core/commands/commandtable.h"
#include "core/commands/commandprocs.h"
#include "effects/effects.h"
#include "formats/plugins/plugins.h"
#include "geometry/geometry.h"
#include "objects/objects.h"
#include "paint/paint.h"
#include "panels/panels.h"
#include "queue/queue.h"
#include "resources/resource.h"
#include <algorithm>

namespace {

// Facts, short for the rules of the command list.
constexpr uint64_t R = SF_R, D = SF_D, B = SF_B, S = SF_S, F = SF_F, L = SF_L, A = SF_A, U = SF_U, M = SF_M;
constexpr uint64_t BSF = B | S | F, DBSF = D | B | S | F;

constexpr StateRule Rule(uint64_t need, uint64_t refuse, StateExtra extra = nullptr) { return {need, refuse, extra}; }
constexpr StateRule kAny = {0, 0, nullptr};

bool Has(const StateFacts &f, uint64_t bits) { return (f.bits & bits) == bits; }
bool Any(const StateFacts &f, uint64_t bits) { return (f.bits & bits) != 0; }

// Rules that are not a plain list of facts.
int Undo(const StateFacts &f, int) {
  if (Has(f, D)) return Has(f, SF_OUNDO);
  return Has(f, R | U) && !Any(f, S | F | B | SF_NOUNDO);
}
int CutCopy(const StateFacts &f, int) {
  if (Has(f, D)) return Has(f, SF_OSEL);
  return Has(f, R) && !Any(f, BSF | SF_CB);
}
int Paste(const StateFacts &f, int) {
  if (Has(f, D)) return Has(f, SF_OPASTE);
  if (!Has(f, R) || Any(f, B)) return 0;
  if (Has(f, SF_SUB2200)) return !Any(f, F);
  return Has(f, SF_CI) && !Any(f, SF_CB | SF_SUB2201 | F);
}
int Dupe(const StateFacts &f, int) {
  if (Has(f, D)) return Has(f, SF_OSEL);
  if (!Has(f, R) || Any(f, BSF)) return 0;
  if (Has(f, L | A)) return !Any(f, SF_CB);
  if (Has(f, SF_MIRROR | SF_CFDIB)) return !Any(f, SF_WO);
  if (Any(f, SF_MIRROR | SF_CLIPEMPTY)) return 1;
  return !Any(f, SF_CB);
}
int Clear(const StateFacts &f, int) {
  if (Has(f, D)) return Any(f, SF_OSEL | SF_TEXTEDIT);
  return Has(f, R) && !Any(f, BSF);
}
int ApplyTool(const StateFacts &f, int) {
  if (Any(f, D | B) || !Has(f, R)) return 0;
  if (Has(f, SF_SUB2201)) return Has(f, SF_WARP);
  if (Has(f, SF_SUB2200)) return 1;
  if (Has(f, L)) return Any(f, A | F);
  return Has(f, F);
}
int ApplyFull(const StateFacts &f, int) {
  if (Has(f, D)) return Has(f, SF_OHAS);
  return Has(f, R) && !Any(f, BSF);
}
int PasteSystem(const StateFacts &f, int) {
  if (Has(f, D)) return !Any(f, SF_WO) && Has(f, SF_CFTEXT);
  return Has(f, R) && !Any(f, BSF | SF_WO) && Any(f, SF_CFDIB | SF_CFTEXT);
}
int Cancel(const StateFacts &f, int) {
  if (!Has(f, R)) return 0;
  // A playing queue works on its picture between its tasks too: Esc must
  // reach it at any moment, not only while one of its loads holds the image.
  if (Has(f, SF_TASK | B) || Has(f, SF_QRUNNING)) return 1;
  if (!Has(f, D)) return Any(f, S | F | SF_TEXTEDIT);
  return Has(f, SF_TEXTEDIT);
}
int UndoFlush(const StateFacts &f, int) {
  return Has(f, R | SF_UNDOSTORE) && !Any(f, B) && !Has(f, SF_NOUNDO | SF_NOREDO);
}
int QueueCancel(const StateFacts &f, int) { return Any(f, SF_QRUNNING | SF_QSUSPENDED); }
int Flip(const StateFacts &f, int) {
  if (Has(f, D)) return Has(f, SF_OSEL | SF_PICK);
  return Has(f, SF_SUB2200) || Has(f, A | SF_OHASSEL | SF_PICK);
}
int Warp(const StateFacts &f, int command) {
  if (Any(f, D | B) || !Has(f, R)) return 0;
  if (Has(f, S) ? !Has(f, SF_SUB2201) : Has(f, F)) return 0;
  if (command == CMD_ImageShade && !Has(f, SF_WARP)) return 0;
  if (command == CMD_ImageWarpApply && Has(f, SF_SUB2201)) return 0;
  return 1;
}
int Break(const StateFacts &f, int) { return Any(f, SF_OJOINED | SF_OTEXT); }
int Recent(const StateFacts &f, int command) {
  int index = command - CMD_FileOpenRecentFirst;
  if (Has(f, D)) return index < f.recentObjects && Has(f, R) && !Any(f, B);
  return index < f.recentImages;
}

// One row per entry of the command list, a range in one row.
#define COMMAND(Id, number, rule, early, paint, help) {number, number, rule, early, paint},
#define COMMAND_AS(Id, number, Name, rule, early, paint, help) {number, number, rule, early, paint},
#define COMMAND_UNNAMED(Id, number, rule, early, paint) {number, number, rule, early, paint},
#define COMMAND_NO_ROW(Id, number)
#define COMMAND_RANGE(Id, first, last, rule, early, paint) {first, last, rule, early, paint},
#define COMMAND_RANGE_AS(Id, first, last, Name, rule, early, paint, help) {first, last, rule, early, paint},
constexpr CommandEntry kCommands[] = {
#include "resources/commands.inc"
};

// FindCommand halves the table: rows in number order, none overlapping.
constexpr bool InNumberOrder() {
  for (size_t i = 0; i < sizeof kCommands / sizeof kCommands[0]; i++)
    if (kCommands[i].first > kCommands[i].last || (i && kCommands[i - 1].last >= kCommands[i].first)) return false;
  return true;
}
static_assert(InNumberOrder(), "commands.inc: entries in number order, none overlapping");

}  // namespace

const CommandEntry *FindCommand(int command) {
  const CommandEntry *end = kCommands + sizeof kCommands / sizeof kCommands[0];
  const CommandEntry *e =
      std::lower_bound(kCommands, end, command, [](const CommandEntry &row, int c) { return row.last < c; });
  return e != end && command >= e->first && command <= e->last ? e : nullptr;
}

const CommandEntry *CommandRows(int *count) {
  if (count) *count = (int)(sizeof kCommands / sizeof kCommands[0]);
  return kCommands;
}
