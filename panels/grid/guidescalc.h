// The rulers' and guides' arithmetic without windows: the guides record, the
// ruler origin's unit forms, the scale's step and tick levels, the guide
// lists (add, remove, rescale, hit, snap) and the guides file (".GUD") as
// text in and text out. Portable: no windows.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum {
  RULER_ON = 31501,
  RULER_OFF = 31502,
  RULER_PIXELS = 31505,  // then inches, millimetres, points
  GUIDES_MAX = 256,
  GUIDE_NONE = 0xFFFF,  // HitTestGuide's low word when no guide is hit
};
// RulerFlag bits.
enum {
  GUIDES_INVERT = 1,
  GUIDES_BELOW_OBJECTS = 2,
  GUIDES_LOCKED = 4,
  GUIDES_SNAP = 8,
  GUIDES_SET_HORIZONTAL = 16,  // the Set Guide dialog makes a horizontal guide
  GUIDES_QUEUE_RESIZE = 32,    // a playing queue's answer to "resize guides?"
  GUIDES_QUEUE_COPY = 64,      // and to "copy guides to the new window?"
};
// Guide orientations: list 0 the vertical guides (x), 1 the horizontal (y).
enum { GUIDE_VERTICAL = 0, GUIDE_HORIZONTAL = 1 };
// RulerConvertUnits flags: as GridConvertUnits' for the origin.
enum { RULER_CONVERT = 1, RULER_CONVERT_ORIGIN_X = 4, RULER_CONVERT_ORIGIN_Y = 8, RULER_CONVERT_ALL = 61 };

// Words 0-534 and RulerFlag at word 600, the rest unused. origin holds the
// ruler origin in the four unit forms (index RulerUnits - RULER_PIXELS), x
// then y; RulerOrigin the origin as entered in the current unit's form.
// guides[list][slot] in image pixels (rows from the bottom); unused slots -1.
struct GuidesRecord {
  int32_t RulerState;      // RULER_ON or RULER_OFF
  int32_t RulerTopOrigin;  // 1: ruler y and horizontal guides typed and shown from the top row
  int32_t RulerShowGuides;
  int32_t RulerUnits;  // 31505 pixels, 31506 inches, 31507 millimetres, 31508 points
  int32_t origin[4][2];
  int32_t RulerDpi[2];
  int32_t RulerOrigin[2];
  int32_t guides[2][GUIDES_MAX];
  int32_t count[2];
  int32_t imageSize[2];      // width and height of the image the guides were made for
  int32_t RulerGuidesColor;  // 0x00RRGGBB
  int32_t mark[2];           // window x of the horizontal ruler's mark, y of the vertical one's; -1 none
  int32_t unused[65];
  int32_t RulerFlag;
};
static_assert(offsetof(GuidesRecord, count) == 528 * 4, "guide counts at word 528");
static_assert(offsetof(GuidesRecord, mark) == 533 * 4, "marks at words 533-534");
static_assert(offsetof(GuidesRecord, RulerFlag) == 600 * 4, "RulerFlag at word 600");

// The built-in defaults: rulers off, pixels, guides shown in blue, no guides.
void InitGuidesRecord(GuidesRecord *record);
// Keeps the origin's forms in step (flags above), as GridConvertUnits.
void RulerConvertUnits(GuidesRecord *record, int flags);
// A new resolution on each axis where it differs (below 1: 300): pixels
// keep the pixel origin, other units the inch form.
void RulerSetResolution(GuidesRecord *record, const int32_t dpi[2]);
// A ruler coordinate in the unit's stored form to pixels at resolution.
int32_t RulerUnitsToPixels(const GuidesRecord &record, int32_t value, int32_t resolution);
// One guide value between pixels and the unit's stored form: mode bit 0
// takes RulerDpi x (else y), bit 2 converts pixels to the form (else back);
// unit is the form index 0-3.
int32_t GuideUnitConvert(const GuidesRecord &record, int32_t value, int unit, int mode);

// The list rules: Add puts value in slot count (0 when full), Remove moves
// the last guide into the slot, Clear empties both lists.
int AddGuide(GuidesRecord *record, int list, int32_t value);
void RemoveGuide(GuidesRecord *record, int list, int index);
void ClearGuides(GuidesRecord *record);
// Scales the ranges [first, first + count) of each list from the record's
// guides image size to width x height (rounded); -5 changing nothing when
// the record's size is below 1.
int RescaleGuideRanges(GuidesRecord *record, int32_t width, int32_t height, const int32_t first[2],
                       const int32_t count[2]);
// The guide within reach of an image point, reach per axis: the low word
// its index, the high word 1 vertical or 2 horizontal; nearer wins when both.
// GUIDE_NONE | 2 << 16 when none.
uint32_t HitTestGuideList(const GuidesRecord &record, int32_t x, int32_t y, const int32_t reach[2]);
// The first guide of each list nearer than the tolerance: bit 0 x, bit 1 y.
int SnapPointToGuides(const GuidesRecord &record, const int32_t tolerance[2], int32_t *x, int32_t *y);

// The scale. Steps in the unit's stored form; the chosen level k (0-3) and
// its step, doubled past the last level until ticks lie 2 pixels apart.
enum { RULER_STEP_LEVELS = 4 };
extern const int32_t kRulerSteps[RULER_STEP_LEVELS];
int RulerStepChoice(int32_t units, int32_t paneLength, int32_t *step);
// A tick's level: the highest j from 3 down to k whose step divides offset
// (at k 3 every tick of the walk, a multiple of the chosen step, is level
// 3); its length is full - 2 (3 - j).
int RulerTickLevel(int32_t offset, int k);
// A label's text: offset / divisor (none, 100, 10, 10 by unit), then the suffix.
std::string RulerLabel(int32_t offset, int unit);

// The guides file. Parse reads header, counts, size and unit and keeps the
// values present (at most 256 of each list, a list's surplus skipped so it
// is never read as the other's): 0, or -5 not a guides file (an empty or
// foreign first or second line, fewer than five numbers, a negative count,
// a unit outside 0-3). Values are in the file's unit form.
struct GuidesFile {
  int32_t count[2];
  int32_t size[2];
  int32_t unit;
  std::vector<int32_t> values[2];
};
int ParseGuidesFile(const uint8_t *data, size_t size, GuidesFile *file);
// Where the file's guides go: merge from the present counts, else from 0;
// fit the number of each list that fits in 256. 1 when a list was cut.
int FitGuides(const GuidesRecord &record, const GuidesFile &file, int merge, int32_t start[2], int32_t fit[2]);
// Places the values present (up to fit) from start, converted to pixels at
// the record's resolution; counts become start + placed, the guides' image
// size the file's. placed gets what each list took.
void PlaceGuides(GuidesRecord *record, const GuidesFile &file, const int32_t start[2], const int32_t fit[2],
                 int32_t placed[2]);
// The file's text (CR LF line ends), "" when the record holds no guides.
std::string FormatGuidesFile(const GuidesRecord &record);
