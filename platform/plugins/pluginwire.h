// The plug-in host's wire records: the registry record of one plug-in, the
// request block of one run and the transport record of one module, and the
// module layer (pluginmodule.cpp) that carries a request out. Shared by the
// program and the plug-in server, so they need nothing but Win32 and the
// published plug-in interface.
#pragma once
#include "platform/win.h"
#include "platform/plugins/pluginapi.h"

// The host's own result codes of a plug-in run: each names one message of
// PluginErrorText. A plug-in's own codes (its API's negative errors) map
// onto these; the program's ZE_ codes (-1 to -15) pass through to ReportError.
enum PluginResult : int {
  PLR_OK = 0,
  PLR_CANCELLED = 1,
  PLR_BADCOMMANDLINE = 2,
  PLR_BADWINDOW = 3,
  PLR_LOADFAILED = 4,
  PLR_BADMODULE = 5,
  PLR_NULLPOINTER = 6,
  PLR_BADSUBMESSAGE = 7,
  PLR_UNKNOWNMETHOD = 8,
  PLR_UNSUPPORTEDMETHOD = 9,
  PLR_TRANSPORTFAILED = 10,
  PLR_WINDOWFAILED = 11,
  PLR_NOMOREINFO = 12,
  PLR_UNKNOWNMESSAGE = 13,
  PLR_NOENTRYPOINT = 14,
  PLR_TEMPFILE = 15,
  PLR_FILEIO = 16,
  PLR_OUTOFMEMORY = 17,
  PLR_CANNOTOPEN = 18,
  PLR_NOHOSTWINDOW = 19,
  PLR_BADACQUIRE = 20,
  PLR_NOSCANNER = 21,
  PLR_SCANNER = 22,
  PLR_BADEXPORT = 23,
  PLR_BADEXPORTMODE = 24,
  PLR_BADFILTER = 25,
  PLR_BADFILTERMODE = 26,
  PLR_TOOLARGE = 27,
  PLR_TRANSPORTINTERNAL = 28,
  PLR_LASSO = 29,
  PLR_ACCESSVIOLATION = 30,
  PLR_UNKNOWN = 31,
  PLR_INTERNAL = 32,
  PLR_SAVEDATA = 33,
  PLR_BADPLANE = 34,
  PLR_CANNOTREAD = 35,
  PLR_BADFORMAT = 36,
  PLR_RENAME = 37,
  PLR_FLTDENORMAL = 38,
  PLR_FLTDIVIDEBYZERO = 39,
  PLR_FLTINEXACT = 40,
  PLR_FLTINVALID = 41,
  PLR_FLTOVERFLOW = 42,
  PLR_FLTSTACKCHECK = 43,
  PLR_FLTUNDERFLOW = 44,
  PLR_INTDIVIDEBYZERO = 45,
  PLR_COUNT
};

enum { PLUGIN_MAX = 100, PLUGIN_BLOCKSIZE = 2948, PLUGIN_MAXBUFFER = 0xFF0000 };

// PluginRecord state flags.
enum : int32_t { PLF_BUSY = 1, PLF_16BIT = 2, PLF_32BIT = 4, PLF_FAILED = 8, PLF_FILEINFO = 16 };
enum : int16_t { PLK_ACQUIRE = 0, PLK_FORMAT = 1, PLK_EXPORT = 2, PLK_FILTER = 3 };

struct PluginTransport;

// One plug-in found at start-up (852 bytes on the 32-bit product; the
// pointer-sized words widen on the twin).
struct PluginRecord {
  int32_t index;
  int32_t command;  // PluginCommand(index)
  int32_t flags;    // PLF_*
  char path[256];
  int16_t kind;            // PLK_*
  int16_t description[4];  // byte 270 (the first) is the interface version
  int16_t kindPartSize;
  int16_t descriptionWord;
  int16_t reserved0;
  char hostSig[4];
  char category[32];
  char name[64];
  uint8_t reserved1[74];
  uint8_t kindPart[182];  // a filter's first byte: copy source to destination
  PluginTransport *transport;
  int32_t descriptionNumber;  // 1, 2, ... within its module
  int32_t reserved2;
  HMENU submenu;  // a filter's category submenu
  int32_t submenuPosition;
  char entryName[24];   // "ENTRYPOINT<n>"
  PIHandle parameters;  // a filter's parameter handle, kept between runs
  int32_t reserved3[2];
  uint8_t *rowBuffers[4];  // run fields
  int32_t applyMode;
  PIEntryProc entryPoint;
  HMODULE module;
  HWND runWindow;
  HWND frameWindow;
  HINSTANCE instance;
  char tickerName[24];  // "PluginTickerCallback"
  char abortName[20];   // "PluginAbortCallback"
  uint8_t reserved4[72];
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(PluginRecord) == 852 && offsetof(PluginRecord, kind) == 268 &&
                  offsetof(PluginRecord, hostSig) == 284 && offsetof(PluginRecord, category) == 288 &&
                  offsetof(PluginRecord, name) == 320 && offsetof(PluginRecord, kindPart) == 458 &&
                  offsetof(PluginRecord, transport) == 640 && offsetof(PluginRecord, submenu) == 652 &&
                  offsetof(PluginRecord, entryName) == 660 && offsetof(PluginRecord, parameters) == 684 &&
                  offsetof(PluginRecord, rowBuffers) == 696 && offsetof(PluginRecord, applyMode) == 712 &&
                  offsetof(PluginRecord, entryPoint) == 716 && offsetof(PluginRecord, runWindow) == 724 &&
                  offsetof(PluginRecord, frameWindow) == 728 && offsetof(PluginRecord, tickerName) == 736 &&
                  offsetof(PluginRecord, abortName) == 760,
              "PluginRecord layout, 32-bit");
#else
static_assert(sizeof(PluginRecord) == 912, "PluginRecord layout, 64-bit");
#endif

// Request codes.
enum : int32_t { PRQ_LOAD = 2, PRQ_UNLOAD = 3, PRQ_NEXTDESCRIPTION = 4, PRQ_CALL = 5 };

// The record of a run, in the published layout of the plug-in's kind.
union PluginParams {
  PIAboutRecord about;
  PIAcquireRecord acquire;
  PIExportRecord exportRecord;
  PIFilterRecord filter;
  PIFormatRecord format;
  uint8_t bytes[1444];
};

// The request block of one run (2948 bytes on the 32-bit product).
struct PluginRequest {
  int32_t size;     // PLUGIN_BLOCKSIZE
  int32_t request;  // PRQ_*
  int32_t selector;
  intptr_t data;         // the plug-in's private data word
  int32_t globalHandle;  // the server's block on Win32s (not used here)
  char path[256];        // file-format runs: the image file
  char returnFile[256];  // the server's file for large returned data
  int32_t returned;
  int32_t returnedSize;
  uint8_t *slotAddress[4];
  int32_t reserved1[4];
  int32_t slotSize[4];
  int32_t reserved2[4];
  int32_t slotOffset[4];
  int32_t reserved3[4];
  int32_t slotHandle[4];
  PluginRecord record;
  PluginParams params;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(PluginRequest) == PLUGIN_BLOCKSIZE && offsetof(PluginRequest, path) == 20 &&
                  offsetof(PluginRequest, returnFile) == 276 && offsetof(PluginRequest, slotAddress) == 540 &&
                  offsetof(PluginRequest, slotSize) == 572 && offsetof(PluginRequest, slotOffset) == 604 &&
                  offsetof(PluginRequest, record) == 652 && offsetof(PluginRequest, params) == 1504,
              "PluginRequest layout, 32-bit");
#else
static_assert(sizeof(PluginRequest) == 3040, "PluginRequest layout, 64-bit");
#endif

// Transport methods.
enum : int32_t { PTM_SERVER = 3, PTM_SERVERWIN32S = 5, PTM_INPROCESS = 6 };
typedef int (*PluginSendProc)(PluginRequest *block);
struct PluginTransport {
  int32_t reserved0;
  int32_t moduleType;  // 1 PE, 2 NE
  int32_t method;      // PTM_*
  PluginSendProc send;
  int32_t timeout;        // milliseconds
  char mappingName[260];  // PTM_SERVER: the block's file mapping, its file and view
  HANDLE mappingFile;
  HANDLE mapping;
  uint8_t *view;
};
// PTM_SERVER: the block at the start of a file mapping, slots after it.
enum : int32_t { PLUGIN_MAPPINGHEAD = 0x10000 };
enum : ULONG_PTR { PLUGIN_COPYDATA_TAG = 2024 };

// ---- A module in the calling process (pluginmodule.cpp)
// What the module layer needs of its host: the window plug-ins are handed as
// their parent, and where progress goes (the run's image window).
struct PluginModuleHooks {
  HWND frame;
  void (*progress)(HWND window, int done, int total);
};
extern PluginModuleHooks g_pluginHooks;
// Requests 2-5 against the module named in the block's record: 0 or a result code.
int CallPluginModule(PluginRequest *block);

// The server's copy of a delivered rectangle: the bytes from the first to
// the last one the rectangle reaches, 0 when it reaches none.
int64_t DeliveredReach(const PIRect &rect, int loPlane, int hiPlane, int colBytes, int32_t rowBytes,
                       int32_t planeBytes);
// Runs call(argument) under the exception guard: its result, or the code of
// the exception caught (30, 38-45, 31).
int RunGuarded(int (*call)(void *), void *argument);
