// The arithmetic of a printed page, free of windows.h: the printed size and
// the picture's rectangle on the device, the rows each image row covers, the
// caption's place, crop marks, the grey bar's patches, the caption's tokens,
// the natural size and the page-setup units. The print task and the Page
// Setup dialog call these; lengths are inches, positions device pixels with
// 0, 0 the printable area's top left.
#pragma once
#include <cstddef>
#include <cstdint>

// What the device says about its page: pixels per inch, the printable area,
// its offset from the paper's edge and the paper's size, in device pixels.
struct PrintDevice {
  int32_t ppiX, ppiY;
  int32_t printW, printH;
  int32_t offsetX, offsetY;
  int32_t pageW, pageH;  // the printable size when the driver gives none
};

// The page-setup values the layout reads (PAGE_* flags of queue/printing/pagesetup.h).
struct PrintSetupValues {
  double margins[2];  // left (both sides), top (top and bottom)
  double size[2];     // width, height; 0 or less is derived from the other
  int32_t aspectV, aspectH;
  int32_t flags;
};

enum : int32_t {
  PRINTLAYOUT_OK = 0,
  PRINTLAYOUT_NOROOM = 1,    // the margins leave no room on the paper
  PRINTLAYOUT_TOOSMALL = 2,  // the printed size is below one device pixel
};

struct PrintPlacement {
  double widthIn, heightIn;  // printed size
  int32_t x, y, w, h;        // the picture's rectangle in device pixels
};

// Lays an image of pixelW x pixelH out on the device: PRINTLAYOUT_*.
int PrintLayout(const PrintDevice &device, const PrintSetupValues &setup, int32_t pixelW, int32_t pixelH,
                PrintPlacement *out);

// The rows of the print loop: the image's H rows go to D device rows top
// down, each step one source row (counting down from H - 1) over a band of
// device rows; the extra row of a step comes from a 1/256 accumulator. The
// device rows are always filled to the last: the last source row covers any
// the accumulator's rounding left over.
struct PrintRowSteps {
  int32_t H, D;
  int32_t whole, f, acc;
  int32_t src, dev;
};
void StartPrintRows(PrintRowSteps *steps, int32_t H, int32_t D);
// The next step's source row index, first device row and band height;
// false when the rows or the device rows are used up.
bool NextPrintRows(PrintRowSteps *steps, int32_t *src, int32_t *dev, int32_t *band);

// Where the caption goes: align 27017-27019, above or below the rectangle.
// False when it does not fit the printable area.
bool PlaceCaption(const PrintDevice &device, const PrintPlacement &rect, int32_t align, bool above, double spacing,
                  int32_t textW, int32_t textH, int32_t *x, int32_t *y);

// The eight crop marks, clipped to the printable area: each a line from
// x0, y0 to x1, y1 (exclusive end, horizontal or vertical). Marks clipped
// away entirely are left out: the count of lines.
struct PrintLine {
  int32_t x0, y0, x1, y1;
};
int CropMarkLines(const PrintDevice &device, const PrintPlacement &rect, double markW, double markH,
                  PrintLine lines[8]);

// The grey bar: steps patches (at most 256) from 255 down to exactly 0, and
// its place centred at the bottom of the printable area.
void GrayBarLevels(int32_t steps, uint8_t *levels);
void GrayBarPlace(const PrintDevice &device, double barW, double barH, int32_t *x, int32_t *y, int32_t *w, int32_t *h);

// The caption's tokens: an at sign and a word (abbreviations allowed) naming
// one of these; a null value replaces its token by nothing.
struct PrintTokenValues {
  const char *date, *fullName, *info, *name, *size, *today;
};
enum { PRINT_CAPTION_MAX = 255 };
// The tokens' rule, shared by the captions and the contact sheets' header and
// footer: an at sign and a word, up to a blank or one of the punctuation
// characters, is the first token of the table (names in capitals) that the
// word begins, compared without regard to case; "@@" gives "@", an at sign
// at the end is dropped, a word that names none stays as written.
struct TextToken {
  const char *name, *value;
};
void ExpandTextTokens(const TextToken *tokens, size_t count, const char *text, char out[PRINT_CAPTION_MAX + 1]);
// Expands text into out (PRINT_CAPTION_MAX characters at most and a zero).
void ExpandPrintTokenText(const PrintTokenValues &values, const char *text, char out[PRINT_CAPTION_MAX + 1]);

// The natural printed size of pixelW x pixelH at resX pixels per inch and
// percent of it: false when there is no resolution.
bool NaturalPrintInches(int32_t pixelW, int32_t pixelH, int32_t resX, double percent, int32_t aspectV, int32_t aspectH,
                        double size[2]);
// The height that keeps the picture's proportion at this width.
double ProportionalPrintHeight(double width, int32_t pixelW, int32_t pixelH, int32_t aspectV, int32_t aspectH);

// The Page Setup dialog's units: name, factor from inches, string id.
struct PageUnit {
  const char *name;
  double factor;
  int32_t id;
};
extern const PageUnit g_pageUnits[3];
// The row of that id, the first one when none has it.
int PageUnitRow(int32_t id);

// The caption font's height in device pixels for a size in decipoints.
int32_t CaptionFontHeight(int32_t decipoints, int32_t ppi);
