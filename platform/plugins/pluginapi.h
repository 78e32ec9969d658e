// The parameter records, selectors, callback suites and error codes of the
// published plug-in interface, as the host and plug-in modules share them,
// written from the interface's documentation. Fields keep the documented
// order at their natural sizes and alignment; pointer fields widen on 64-bit
// builds, so each record's size is pinned per build below. Portable: no
// windows.h (plug-in modules built with the project include it too).
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {

typedef uint8_t PIBoolean;
// The number is the stored integer divided by 65536: 0x00480000 reads as 72.0 and 0x00008000 as
// 0.5.
typedef int32_t PIFixed;  // 16.16
typedef void *PIHandle;
typedef void *PIBufferID;

// Top comes before left and the values are 16 bits wide, so a Win32 RECT, which starts with left
// and holds 32-bit values, has to be converted field by field and cannot be cast.
struct PIRect {
  int16_t top, left, bottom, right;
};
struct PIPoint {
  int16_t v, h;
};
struct PIRGBColor {
  uint16_t red, green, blue;
};
struct PIMonitor {
  PIFixed gamma;
  PIFixed redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY;
  PIFixed ambient;
};
// None of these four holds a pointer, so one size is right for both builds. PIMonitor, for
// example, is ten 4-byte values, 40 bytes.
static_assert(sizeof(PIRect) == 8 && sizeof(PIPoint) == 4 && sizeof(PIRGBColor) == 6 && sizeof(PIMonitor) == 40,
              "interface value records");

// These pointer types name no calling convention, so host and plug-in must be built with the same
// default; on 32-bit x86 a mismatch would leave the stack unbalanced after a call.
typedef PIBoolean (*PITestAbortProc)();
typedef void (*PIProgressProc)(int32_t done, int32_t total);
// data is an array, not a single word: the host's implementation reads and writes data[0] to
// data[2], so a caller must supply three words.
typedef void (*PIHostProc)(int16_t selector, intptr_t *data);
typedef int32_t (*PISpaceProc)();
typedef void (*PIProcessEventProc)(void *event);
typedef int16_t (*PIDisplayPixelsProc)(const void *source, const void *rect, int32_t row, int32_t column,
                                       void *context);

// The two leading words fill 4 bytes, so on 32 bits the five pointers end at 4 + 5 * 4 = 24. On 64
// bits padding moves the first pointer to offset 8, giving 8 + 5 * 8 = 48.
struct PIBufferProcs {
  int16_t version;  // 2
  int16_t count;    // 5
  int16_t (*allocate)(int32_t size, PIBufferID *id);
  void *(*lock)(PIBufferID id, PIBoolean moveHigh);
  void (*unlock)(PIBufferID id);
  void (*release)(PIBufferID id);
  int32_t (*space)();
};
struct PIHandleProcs {
  int16_t version;  // 1
  int16_t count;    // 6
  PIHandle (*create)(int32_t size);
  void (*dispose)(PIHandle h);
  int32_t (*getSize)(PIHandle h);
  int16_t (*setSize)(PIHandle h, int32_t size);
  void *(*lock)(PIHandle h, PIBoolean moveHigh);
  void (*unlock)(PIHandle h);
};

// What platformData points at: the host's frame window.
struct PIPlatformData {
  // An integer of pointer size instead of HWND keeps windows.h out of this header; the host casts
  // its window handle when it fills this in.
  intptr_t hwnd;
};

// What selector 0 (about) receives: the platform data, as every record's
// platformData field holds it.
struct PIAboutRecord {
  void *platformData;
};

// Here the plug-in supplies the pixels: after each successful call other than about, the host
// copies data into the first slot of the request block.
struct PIAcquireRecord {
  int32_t serialNumber;
  PITestAbortProc abortProc;
  PIProgressProc progressProc;
  int32_t maxData;
  int16_t imageMode;
  PIPoint imageSize;
  int16_t depth;
  int16_t planes;
  PIFixed imageHRes, imageVRes;
  uint8_t redLUT[256], greenLUT[256], blueLUT[256];
  void *data;
  // DeliveredReach measures a rectangle of this kind together with planes, colBytes, rowBytes and
  // planeBytes. Right and bottom are exclusive but hiPlane is inclusive, so loPlane 0 and hiPlane
  // 2 mean three planes.
  PIRect theRect;
  int16_t loPlane, hiPlane;
  int16_t colBytes;
  int32_t rowBytes;
  int32_t planeBytes;
  uint8_t filename[256];
  int16_t vRefNum;
  PIBoolean dirty;
  uint32_t hostSig;
  PIHostProc hostProc;
  int32_t hostModes;
  uint8_t planeMap[16];
  PIBoolean canTranspose, needTranspose;
  PIHandle duotoneInfo;
  int32_t diskSpace;
  // Of the four records only this one has the field, which is why the host sets it apart from the
  // callbacks common to all kinds.
  PISpaceProc spaceProc;
  PIMonitor monitor;
  void *platformData;
  PIBufferProcs *bufferProcs;
  void *resourceProcs;
  PIProcessEventProc processEvent;
  PIDisplayPixelsProc displayPixels;
  PIHandleProcs *handleProcs;
};

// The pixels flow the other way than in an acquire: the host sets data from the first slot before
// the call. The layout matches PIAcquireRecord only up to the colour tables, so neither can stand
// in for the other.
struct PIExportRecord {
  int32_t serialNumber;
  PITestAbortProc abortProc;
  PIProgressProc progressProc;
  int32_t maxData;
  int16_t imageMode;
  PIPoint imageSize;
  int16_t depth;
  int16_t planes;
  PIFixed imageHRes, imageVRes;
  uint8_t redLUT[256], greenLUT[256], blueLUT[256];
  PIRect theRect;
  int16_t loPlane, hiPlane;
  void *data;
  int32_t rowBytes;
  uint8_t filename[256];
  int16_t vRefNum;
  PIBoolean dirty;
  PIRect selectBBox;
  uint32_t hostSig;
  PIHostProc hostProc;
  PIHandle duotoneInfo;
  int16_t thePlane;
  PIMonitor monitor;
  void *platformData;
  PIBufferProcs *bufferProcs;
  void *resourceProcs;
  PIProcessEventProc processEvent;
  PIDisplayPixelsProc displayPixels;
  PIHandleProcs *handleProcs;
};

// The host sets three buffers before each call other than about: inData from slot 0, outData from
// slot 1 and maskData from slot 2.
struct PIFilterRecord {
  int32_t serialNumber;
  PITestAbortProc abortProc;
  PIProgressProc progressProc;
  PIHandle parameters;
  PIPoint imageSize;
  int16_t planes;
  PIRect filterRect;
  PIRGBColor background, foreground;
  int32_t maxSpace;
  int32_t bufferSpace;
  PIRect inRect;
  int16_t inLoPlane, inHiPlane;
  PIRect outRect;
  int16_t outLoPlane, outHiPlane;
  void *inData;
  int32_t inRowBytes;
  void *outData;
  int32_t outRowBytes;
  PIBoolean isFloating, haveMask, autoMask;
  PIRect maskRect;
  void *maskData;
  int32_t maskRowBytes;
  uint8_t backColor[4], foreColor[4];
  uint32_t hostSig;
  PIHostProc hostProc;
  int16_t imageMode;
  PIFixed imageHRes, imageVRes;
  PIPoint floatCoord;
  PIPoint wholeSize;
  PIMonitor monitor;
  void *platformData;
  PIBufferProcs *bufferProcs;
  void *resourceProcs;
  PIProcessEventProc processEvent;
  PIDisplayPixelsProc displayPixels;
  PIHandleProcs *handleProcs;
};

struct PIFormatRecord {
  int32_t serialNumber;
  PITestAbortProc abortProc;
  PIProgressProc progressProc;
  int32_t maxData;
  int32_t minDataBytes, maxDataBytes;
  int32_t minRsrcBytes, maxRsrcBytes;
  // Zero means no file is open. The host opens the file on a prepare selector only while this is
  // zero, and closes and clears it on unload, so the value must be kept between the calls of a
  // run.
  intptr_t dataFork;  // the open file's handle
  intptr_t rsrcFork;
  void *fileSpec;
  int16_t imageMode;
  PIPoint imageSize;
  int16_t depth;
  int16_t planes;
  PIFixed imageHRes, imageVRes;
  uint8_t redLUT[256], greenLUT[256], blueLUT[256];
  void *data;
  PIRect theRect;
  int16_t loPlane, hiPlane;
  int16_t colBytes;
  int32_t rowBytes;
  int32_t planeBytes;
  uint8_t planeMap[16];
  PIBoolean canTranspose, needTranspose;
  uint32_t hostSig;
  PIHostProc hostProc;
  // This is 16 bits wide, while the field of the same name in PIAcquireRecord has 32.
  int16_t hostModes;
  PIHandle revertInfo;
  // The host points this pair at the same functions as create and dispose in handleProcs, so a
  // handle made through one route can be released through the other.
  PIHandle (*hostNewHdl)(int32_t size);
  void (*hostDisposeHdl)(PIHandle h);
  PIHandle imageRsrcData;
  int32_t imageRsrcSize;
  PIMonitor monitor;
  void *platformData;
  PIBufferProcs *bufferProcs;
  void *resourceProcs;
  PIProcessEventProc processEvent;
  PIDisplayPixelsProc displayPixels;
  PIHandleProcs *handleProcs;
};

// The sizes on the 32-bit product and on the 64-bit twin.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(PIBufferProcs) == 24 && sizeof(PIHandleProcs) == 28, "callback suites, 32-bit");
// The offset of data follows from the fields before it: the tables start at 36 and take 3 * 256 =
// 768 bytes, which gives 804.
static_assert(sizeof(PIAcquireRecord) == 1200 && offsetof(PIAcquireRecord, data) == 804 &&
                  offsetof(PIAcquireRecord, planeMap) == 1104 && offsetof(PIAcquireRecord, handleProcs) == 1196,
              "acquire record, 32-bit");
static_assert(sizeof(PIExportRecord) == 1172 && offsetof(PIExportRecord, data) == 816 &&
                  offsetof(PIExportRecord, handleProcs) == 1168,
              "export record, 32-bit");
static_assert(sizeof(PIFilterRecord) == 212 && offsetof(PIFilterRecord, inData) == 76 &&
                  offsetof(PIFilterRecord, maskData) == 104 && offsetof(PIFilterRecord, handleProcs) == 208,
              "filter record, 32-bit");
static_assert(sizeof(PIFormatRecord) == 976 && offsetof(PIFormatRecord, data) == 832 &&
                  offsetof(PIFormatRecord, handleProcs) == 972,
              "format record, 32-bit");
#else
static_assert(sizeof(PIBufferProcs) == 48 && sizeof(PIHandleProcs) == 56, "callback suites, 64-bit");
static_assert(sizeof(PIAcquireRecord) == 1256, "acquire record, 64-bit");
static_assert(sizeof(PIExportRecord) == 1232, "export record, 64-bit");
static_assert(sizeof(PIFilterRecord) == 280, "filter record, 64-bit");
static_assert(sizeof(PIFormatRecord) == 1064, "format record, 64-bit");
#endif

// Selectors of each kind.
enum : int16_t {
  // Selector 0 is common to all kinds, but the other numbers overlap: 1 is ACQ_START, EXP_START,
  // FLT_PARAMETERS or FMT_READPREPARE. A selector therefore has meaning only together with the
  // kind of the plug-in.
  PI_ABOUT = 0,
  ACQ_START = 1,
  ACQ_CONTINUE = 2,
  ACQ_FINISH = 3,
  ACQ_PREPARE = 4,
  EXP_START = 1,
  EXP_CONTINUE = 2,
  EXP_FINISH = 3,
  EXP_PREPARE = 4,
  FLT_PARAMETERS = 1,
  FLT_PREPARE = 2,
  FLT_START = 3,
  FLT_CONTINUE = 4,
  FLT_FINISH = 5,
  // The format selectors run in groups of four: prepare, start, continue, finish. The prepare
  // steps are thus 1, 5, 9 and 13, the four at which the host may open the file.
  FMT_READPREPARE = 1,
  FMT_READSTART = 2,
  FMT_READCONTINUE = 3,
  FMT_READFINISH = 4,
  FMT_OPTIONSPREPARE = 5,
  FMT_OPTIONSSTART = 6,
  FMT_OPTIONSCONTINUE = 7,
  FMT_OPTIONSFINISH = 8,
  FMT_ESTIMATEPREPARE = 9,
  FMT_ESTIMATESTART = 10,
  FMT_ESTIMATECONTINUE = 11,
  FMT_ESTIMATEFINISH = 12,
  FMT_WRITEPREPARE = 13,
  FMT_WRITESTART = 14,
  FMT_WRITECONTINUE = 15,
  FMT_WRITEFINISH = 16,
};

// Image modes.
enum : int16_t { PI_MODEBITMAP = 0, PI_MODEGRAY = 1, PI_MODEINDEXED = 2, PI_MODERGB = 3, PI_MODECMYK = 4 };

// Error codes a plug-in returns.
enum : int16_t {
  // Apart from zero these codes are negative, while the host's own PLR_ codes are positive, so
  // both can travel in the one int that CallPluginModule returns.
  PI_NOERR = 0,
  PI_USERCANCELED = -128,
  // The host's own allocation callbacks answer this code too, when a size is negative or memory
  // runs out.
  PI_MEMFULL = -108,
  PI_OPENERR = -23,
  PI_WRITEERR = -20,
  PI_ACQBADPARAMETERS = -30000,
  PI_ACQNOSCANNER = -30001,
  PI_ACQBADSCANNER = -30002,
  PI_EXPBADPARAMETERS = -30200,
  PI_EXPBADMODE = -30201,
  PI_FILTERBADPARAMETERS = -30100,
  PI_FILTERBADMODE = -30101,
  PI_FORMATBADPARAMETERS = -30500,
  PI_FORMATCANNOTREAD = -30501,
};

// The entry point every plug-in exports as "ENTRYPOINT<n>".
typedef void (*PIEntryProc)(int16_t selector, void *record, intptr_t *data, int16_t *result);

}  // extern "C"
