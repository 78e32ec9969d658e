// The effect table: each effect command's init, row and free procedures, its
// access flags and where its parameters live, for the engine and the brushes.
// No effect's procedures are built yet: every command is without an entry,
// and ApplyEffect leaves the image as it is (its result is 0).
#include "effects/effects.h"

namespace {

struct EffectEntry {
  int command;
  EffectProcs procs;
  uint32_t access;  // RowAccessProcs flags
};

// Effects add their rows here as their modules land.
const EffectEntry *FindEffect(int) { return nullptr; }

}  // namespace

int ApplyEffect(HWND window, const PixelRect *rect, uint32_t flags, int command, const PixelRect *coverage,
                const ApplyBuffer *buffer) {
  (void)rect, (void)flags, (void)coverage;
  if (!WindowRecord(window)) return ZE_OK;
  // Buffer mode needs the caller's rows; it never touches the image record.
  if ((flags & 3) == CoverageBuffer && !buffer) return ZE_REPORTED;
  if (!FindEffect(command)) return ZE_OK;
  return ZE_OK;
}
