// The neighbourhood filters (effect 6303) and erode (effect 6395) as the
// effect engine runs them, their parameter blocks, their settings and the
// custom kernel files. The row kernels themselves are portable
// (effects/filters/kernels.h); this is their Windows glue.
// Threads: every procedure here works on the calling thread's own state; a
// parameter block is read, never written, during a run.
#pragma once
#include "effects/effects.h"
#include "effects/filters/kernels.h"
#include "core/runtime/options.h"
#include <string>
#include <vector>

// The effect commands of the filters and of erode.
enum : int32_t { EFFECT_FILTER = 6303, EFFECT_ERODE = 6395 };

// The ten words of a FilterParams block (core/runtime/options.h), by index.
// Words 0 (the name) and 9 (the custom record) stay 0: the name follows from
// the command (FilterName) and the Custom filter's record is the option
// block's customFilter, or in buffer mode ApplyBuffer::extra.
enum {
  FP_NAME = 0,
  FP_RADIUSX = 1,
  FP_RADIUSY = 2,
  FP_KERNELW = 3,  // set by FilterInit
  FP_KERNELH = 4,  // set by FilterInit
  FP_LEVEL = 5,    // Sharpen 1-3; Unsharp: the limit 0-255
  /* FP_COMMAND = 6 (options.h): FILTER_BLUR .. FILTER_CUSTOM */
  FP_CHOICE1 = 7,  // Relief: RELIEF_45 .. RELIEF_315; Unsharp: the percent 0-500
  FP_CHOICE2 = 8,  // Relief: RELIEF_NATURAL or RELIEF_PALETTE
  FP_CUSTOM = 9,
};

// The filter's upper-case name ("BLUR" .. "CUSTOM"), or "" for another command.
const char *FilterName(int command);

// What the parameter list (effectparamlist.h) cannot exchange for the
// filters: direction 1 sets each block's command and holds its radii to
// 0..MaxEfxSize (after the list filled them), and fills the Custom filter's
// kernel record from its settings; direction 0 writes the record back.
void ExchangeFilterSettings(OptionBlock *block, int direction);

// The queue hook of FILTER:CUSTOM: before the keywords the option block
// record's path is cleared; after them a line with neither a file nor a kernel
// of its own misses "FILENAME=", and a named file is read at the next apply.
int FilterCustomQueueHook(HWND window, struct QueueContext *queue, int mode);

// Reads the record's kernel file (or, unless CUSTOM_FILEONLY or
// CUSTOM_READFILE is set, takes its grid). With kernel: fills it with width x
// height coefficients row by row. 1 on success; 0 after its own message
// ("Invalid Custom Filter File", the system error, "Out Of Memory"), the
// record then as it was except that CUSTOM_READFILE is cleared.
int ReadCustomFilter(CustomFilterRecord *record, std::vector<int32_t> *kernel);

// The bytes of the file at path into text (the effects' own files: kernels,
// LUTs): WHOLEFILE_READ; WHOLEFILE_UNREADABLE when it cannot be opened (the
// system's error left for SaveLastError); WHOLEFILE_TOOLARGE when it is
// longer than most bytes (text then empty).
enum : int { WHOLEFILE_READ = 0, WHOLEFILE_UNREADABLE = 1, WHOLEFILE_TOOLARGE = 2 };
int ReadWholeFile(const char *path, std::string &text, size_t most);
// Says why ReadWholeFile gave `result` for path, captioned `caption` (null:
// the program's name): the system's error, or that the file is longer than
// most bytes. ZE_REPORTED.
int ReportWholeFileFault(int result, const char *path, const char *caption, size_t most);

// Whether the calling thread's chosen filter can run: a Custom filter's
// kernel is read once here (its message shown when it cannot be), so that a
// banded apply stops before its bands start instead of every band saying it.
int FilterKernelReadable();

// The engine's own copy of row y's span x0..x1 as it stood (the row being
// made), or null when the procedure must read it.
const uint8_t *SourceSpan(HWND window, const RowAccessProcs *access, int x0, int x1, int y);
// The neighbourhood row fetch every row procedure uses: pixels x0 - r ..
// x1 + r of row y, r the record's margin, edge columns repeated; rows outside
// the bounds clamped, or zeros with AccessZeroOutside; the linked source laid
// over unless in buffer mode. 0 or a reader's code.
int GetFilterRows(HWND window, const RowAccessProcs *access, uint8_t *dest, int x0, int x1, int y, unsigned flags);
// The same with the reach given instead of the record's margin.
int GetFilterRowsReach(HWND window, const RowAccessProcs *access, uint8_t *dest, int x0, int x1, int y, unsigned flags,
                       int reach);

// "Out Of Memory" captioned with what was too large; the effects' inits say it
// when their working memory cannot be had.
void ReportTooLarge(const char *caption);

// The filter effect's triple (the engine calls FilterInit, then FilterSetup).
// custom: the record the Custom filter reads. 0 or ZE_REPORTED after the message.
int FilterInit(FilterParams *block, CustomFilterRecord *custom);
int FilterSetup(const FilterParams *block, int width, int pixelBytes, const uint8_t *reliefColour);
int FilterRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
void FilterFree();

// Erode: the block is softening reach s, erosion reach e, 0.
struct ErodeParams {
  int32_t soften, erode, zero;
};
static_assert(sizeof(ErodeParams) == 12, "three 32-bit words");
int ErodeInit(HWND window, void *params, int width, int pixelBytes);
int ErodeRow(HWND window, const RowAccessProcs *access, uint8_t *out, int x0, int x1, int y, unsigned flags);
void ErodeFree();
