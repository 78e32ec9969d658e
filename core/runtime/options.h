// The option block (every tool, effect, filter and file option) and the
// per-thread context. The user-interface thread works on the global block; each
// task works on its own snapshot, so users can change options while tasks run.
// Code reads current options only through TC().options.
#pragma once
#include "core/runtime/runtime.h"
#include "panels/colour/swatch.h"
#include "effects/filters/kernels.h"
#include "effects/optionrecs.h"
#include <cstdint>
#include "paint/paintrecs.h"
#include "queue/printing/pagesetup.h"
#include "objects/objectrecs.h"
#include "geometry/geometryrecs.h"
#include "effects/engine/params.h"
#include "effects/colour/maps.h"

struct QueueContext;

// What a queue line gives Save As, Clipboard Save and Alpha Save alike (one
// set of variables, so a value one of them sets is the others' too): the
// format (a FileFormatId; negative: the name's extension decides), then depth,
// compression, dithering and grey or colour, each left to the image's own
// (bits 0, the others negative) where the line does not say. Every line of
// those commands starts with all of them so left.
struct SaveTypeOptions {
  int32_t format;
  int32_t bits;      // 0, 8, 16, 24, 32 or 40
  int32_t compress;  // -1, 0 or 1
  int32_t dither;    // -1, 0 or 1 (diffusion)
  int32_t color;     // -1, 0 grey or 1 colour
};
static_assert(sizeof(SaveTypeOptions) == 20, "five 32-bit fields");
constexpr SaveTypeOptions kSaveTypeUnset = {-1, 0, -1, -1, -1};

// One filter's parameter block: ten 32-bit words, word 6 the filter's command.
struct FilterParams {
  int32_t words[10];
};
static_assert(sizeof(FilterParams) == 40, "FilterParams is 40 bytes");
enum { FP_COMMAND = 6, FILTER_BLOCKS = 10, FILTER_FIRST = 6320, FILTER_LAST = 6328 };

// Indexes of the mode and tool words (group 1) other modules name.
enum {
  OB_MODE = 0,       // 6014 FileDraw while the frame is in draw mode
  OB_EFFECT = 1,     // current effect command
  OB_APPLYMODE = 4,  // 2110 ApplyColor, 2111 ApplyRamps, 2112 ApplyEfx
  OB_TOOL = 6,       // current tool command 2101-2122
  OB_LASSOTOOL = 7,  // current lasso tool command
  OB_SUBMODE = 8,    // SUBMODE_*
  OB_TRANSPARENCY = 9,
  OB_TRANSPSHOWN = 11,  // displayed copy of the transparency
  OB_CALCMODE = 12,     // current calculate mode 6430-6438
  OB_COLORMODEL = 13,   // 31001 RGB, 31003 CMYK (no image window)
  OB_OBJFILLKIND = 16,  // draw-mode fill kind
  OB_OBJSOFTNESS = 17,  // the fill softness of new objects, image pixels
  OB_MODEWORDS = 32
};
// The tool sub-modes of OB_SUBMODE: 0 none (the lasso tools).
enum { SUBMODE_PASTEFRAME = 2200, SUBMODE_WARP = 2201 };
enum { NAME_FIELDS = 15, NAME_LEN = 260 };

// The custom filter's kernel record belongs to the filters (effects/filters/kernels.h).
typedef CustomFilterRecord CustomFilterBlock;

struct OptionBlock {
  // 1. Mode and tool words, then the file modes.
  int32_t words[OB_MODEWORDS];
  int32_t fileOpenMode;
  int32_t fileSaveMode;
  // 2. The path open and save use when they are not to ask, then fourteen more.
  char fileName[NAME_LEN];
  char names[NAME_FIELDS - 1][NAME_LEN];
  // 3. Tool and new-image settings.
  ColorSwatch primary, secondary, canvas;
  int32_t newImageWidth, newImageHeight, newImageDpi, newImagePreset;
  int32_t cmykBlackThreshold;  // RGB to CMYK generates black only above this common ink
  // 4. Filter parameter blocks and the pointer to the chosen one.
  FilterParams filters[FILTER_BLOCKS];
  FilterParams *currentFilter;
  // 5. Effect parameter blocks (their owners add them) and the custom filter pointer.
  CustomFilterBlock *customFilterPtr;
  // 6. The current palette and the two pointers that name it.
  ColorSwatch palette[256];
  ColorSwatch *palettePtr;
  ColorSwatch *palettePtr2;
  // 7. Custom filter block and the remaining parameter groups.
  CustomFilterBlock customFilter;
  // The colour plane, alpha mask, mask file and window link a queue line
  // sets and a recorded line shows (the link's maps and row stay null here).
  ColorPlaneRecord colorPlane;
  MaskOptions mask;
  SaveTypeOptions saveType;
  WindowLinkRecord windowLink;
  // The format a queue's FILE:OPEN line names (negative: the extension decides).
  int32_t openFormat;
  // Open's read-only choice (the Open dialog's box, FILE:OPEN READONLY=).
  int32_t openReadOnly;
  // 8. The JPEG quality a queue's Save As writes (QUALITY=, 1-100; 0 until a line sets it).
  int32_t saveQuality;
  // The punch point and registration a queue's WINDOW:PUNCH sets.
  PunchParams punch;
  // The lasso file LASSO:LOAD, MERGE, SAVE and SAVE-SELECTED read or write
  // (the lasso commands share it; the object commands have their own).
  char lassoFileName[NAME_LEN];
  // The bitmap fill APPLY:BITMAP chooses.
  BitmapOptions bitmap;
  // The page-setup options: what FILE:PAGE-SETUP sets and new images' page setups copy.
  PageSetupInfo pageSetup;
  // The New Image dialog's proportion (0 none, 1 35mm, 2 4x5, 3 square),
  // orientation (1970 portrait, 1971 landscape) and colour model.
  int32_t newImageProportion, newImageOrientation, newImageModel;
  // The objects' shadow and edge blocks, the objects file path (the object
  // file commands and Render Objects share it) and the Illustrator import path.
  ShadowSettings shadow;
  EdgeOptions edges;
  // The current ramp and the table a ramp picked up from an object brought.
  RampSettings ramp;
  ColorSwatch rampTable[256];
  char objectsName[NAME_LEN];
  char aiName[NAME_LEN];
  // The text tool's state block: the defaults of new text (TEXT:OPTIONS).
  TextStateBlock text;
  // Geometry's trace settings and warp mesh.
  TraceSettings trace;
  WarpMesh warp;
  // The effects' parameter blocks (effects/engine/params.h) and the image
  // control's LUT file (LUTNAME=, the Load and Save LUT buttons' path).
  GlowParams glow;
  EmbossParams emboss;
  ShadowParams dropShadow;  // EFX:SHADOW's (APPLY:SHADOW's objects block is shadow)
  RemapParams remap;
  HiConParams hiCon;
  PosterizeParams posterize;
  MonochromeParams monochrome;
  PixellateParams pixellate;
  PointillizeParams pointillize;
  MosaicParams mosaic;
  DisplaceParams displace;
  MotionParams motion;
  ImageControlParams imageControl;
  char lutName[NAME_LEN];
  // Painting's paste request (paint/paintrecs.h).
  PasteOptions paste;
  // Geometry's resize and rotate settings (IMAGE:RESIZE/ROTATE).
  ResizeRotateSettings resize;
};

// Per-thread context: thread-local, zero at thread start.
struct ThreadContext {
  uint8_t *taskRow1;  // MaxImageWidth x 5 bytes scratch rows
  uint8_t *taskRow2;
  OptionBlock *options;  // global block on the UI thread, a snapshot in tasks
  DWORD lastError;       // SaveLastError / ReportError
  int ringIndex;         // next buffer of the string ring
  char ring[4][256];
  QueueContext *queue;   // the queue this thread plays, or the UI thread's idle one
  char *tokenCursor;     // QuotedStrTok's position
  uint32_t randomState;  // GetRandom's shift register
  int randomIndex;
  // The fixed block (BindRowBlock): a spilled band read for saving without
  // swapping, valid while store, band, slot and spill generation match.
  uint8_t *fixedBlock;
  const struct RowStore *fixedStore;
  int32_t fixedBand;
  uint32_t fixedOffset, fixedGeneration;
  int previousTool;  // the tool the mover toggles back to, beside this thread's current tool
};

ThreadContext &TC();
inline OptionBlock *Options() { return TC().options; }
// The calling thread's block, never null: a thread without a context gets a
// zeroed block of its own, so what it writes reaches no other thread.
OptionBlock &ThreadOptions();
// Whether the calling thread plays a queue: its tasks then run inline and its
// commands take their options from the queue.
bool QueuePlaying();

extern OptionBlock *g_optionBlock;    // the UI thread's block
extern QueueContext *g_queueContext;  // the UI thread's idle queue context
extern CritSec g_optionsLock;         // guards every copy to or from the global block

void RepointOptionBlock(OptionBlock *block);
int InitThreadOptions(int create);
int SnapshotOptions(int create);
int SnapshotQueueOptions(int create, QueueContext *queue);
void RestoreOptions(OptionBlock *block);
void CloneOptionBlock(OptionBlock *block);
void ExchangeOptionGlobals(int direction);

// One value of an option block and the setting it persists in: toBlock
// nonzero fills the block from the setting, zero writes the block back.
template <class T>
void ExchangeValue(int toBlock, T &block, T &setting) {
  if (toBlock)
    block = setting;
  else
    setting = block;
}
template <class T, size_t N>
void ExchangeValue(int toBlock, T (&block)[N], T (&setting)[N]) {
  for (size_t i = 0; i < N; i++) ExchangeValue(toBlock, block[i], setting[i]);
}
void GetProcessorCount();
