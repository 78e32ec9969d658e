// The format registry: the one table of known image formats (extension list,
// FileFormatId, depth, flags, filter description), its look-ups, the filter
// texts of the image file dialogs and the slots that file-format plug-ins
// take at start-up. Written only at start-up, before any task runs.
#pragma once
#include "core/runtime/runtime.h"
#include <cstdint>

// FileFormatId values the program names; 101 upward are plug-in formats in
// the order they were entered, 100 a free plug-in slot.
enum : int32_t {
  FMT_TARGA = 0,
  FMT_TIFF = 1,
  FMT_PCX = 2,
  FMT_BMP = 3,
  FMT_JPEG = 4,
  FMT_GIF = 5,
  FMT_WPG = 6,
  FMT_METAFILE = 7,
  FMT_DCX = 8,
  FMT_PICT = 9,
  FMT_EPS = 10,
  FMT_CALS = 11,
  FMT_LASERVIEW = 12,
  FMT_XBM = 13,
  FMT_MACPAINT = 14,
  FMT_GX2 = 15,
  FMT_KOFAX = 16,
  FMT_IOCA = 17,
  FMT_ICO = 18,
  FMT_IFF = 19,
  FMT_CLP = 20,
  FMT_GEMIMG = 21,
  FMT_MSP = 22,
  FMT_CUT = 23,
  FMT_XPM = 24,
  FMT_XWD = 25,
  FMT_SUNRASTER = 26,
  FMT_PHOTOCD = 28,
  FMT_PSD = 29,
  FMT_DRAS = 30,
  FMT_SCITEX = 32,
  FMT_MASK = 99,
  FMT_PLUGINSLOT = 100,
  FMT_FIRSTPLUGIN = 101,
};

// FileFormatFlags. A caller asks with a mask; a format qualifies with any bit.
enum : uint32_t {
  FF_LIBRARY = 0x1,  // read and written through the outside image-format library
  FF_NOOPEN = 0x2,
  FF_NOSAVE = 0x4,
  FF_PLUGIN = 0x10,     // served by the plug-in named in PluginCommand
  FF_TARGAJPEG = 0x20,  // set on Targa and JPEG; nothing tests it
  FF_OWNDRIVER = 0x40,  // the format's column of the driver table holds a driver
  FF_ALPHAMASK = 0x80,  // can be an alpha-mask file
  FF_CMYK = 0x100,
  FF_HIDDEN = 0x200,  // never listed in filters and format lists
  FF_WRITESMAPPED = 0x800,
  FF_PHOTOCD = 0x1000,
  FF_METAFILE = 0x2000,
};
// What the open commands, the clipboard's file commands and alpha masks ask for.
enum : uint32_t { FF_OPENABLE = FF_LIBRARY | FF_OWNDRIVER | FF_METAFILE };

// One format; the save options carry a block of the same eleven fields,
// filled by copying a record (the reserved words then hold save choices).
struct FileFormatRecord {
  const char *Extensions;  // "TGA;*.BPX;*.PIX;*.VST": upper case, no leading "*."; null ends the registry
  int32_t FormatId;
  int32_t MaxBits;  // greatest bits per pixel: 1, 4, 8, 24 or 32
  int32_t Color;    // 1 colour, 0 one-bit or grey only
  int32_t Quality;  // default quality of a lossy format
  int32_t Reserved[2];
  int32_t PluginCommand;    // 6900 + index of the serving file-format plug-in; 0 built in
  const char *Description;  // "Targa (*.TGA)"
  uint32_t Flags;           // FF_*
  void *Extra;              // 0 in the registry
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(FileFormatRecord) == 44, "eleven 32-bit words");
#endif

enum { FORMAT_BUILTINS = 32, FORMAT_PLUGINSLOTS = 20, FORMAT_RECORDS = FORMAT_BUILTINS + FORMAT_PLUGINSLOTS + 1 };

// The records (the last one all zero) and the count in use: 32 at start, one
// more for every plug-in format entered.
extern FileFormatRecord g_formatRegistry[FORMAT_RECORDS];
extern int g_formatCount;

// Look-ups; text is compared without regard to case.
// The path's extension looked up: the record's FormatId, -1 when none.
int GetFileFormatId(const char *path);
// Leading dots skipped; a list part matches when the extension begins with it
// ("TIFF" finds "TIF"). Registry index, -1 when none.
int FindFormatByExtension(const char *extension);
int FindFormatById(int id);
int FindFormatByName(const char *description);
// The id of the record at index (or of the path's extension when index is
// -1) when its flags hold any of the required bits; else -1 after telling the
// user ("Image Type Is Not Supported or Is Unknown", or that the type is not
// supported for this operation).
int CheckFileFormat(const char *path, int index, uint32_t required);
// 1 when the format's flags hold any of the required bits; 0 without a word
// for a negative or unknown id, else 0 after telling the user.
int FormatSupports(int id, uint32_t required);

// The filter text of a file dialog: for each listed format its description
// and "*." pattern, then "All Images" with one pattern of the listed formats
// (at most 39 extensions and 260 characters), "All Files (*.*)" and "*.*",
// each NUL-terminated, and a final NUL. A record is listed when it is not
// hidden, has none of the exclude bits and any of the include bits. *count:
// in, the records to scan; out, the formats listed. indexes (when given, room
// for *count) receive their registry indexes. MemFree the text; null when
// memory fails.
char *BuildFormatFilter(const FileFormatRecord *registry, int *count, int *indexes, uint32_t exclude, uint32_t include);

// What a file-format plug-in's format information gives (its owner, the
// plug-in host, reads it from the module): the file types (8 bytes each)
// followed by the extensions (4 characters each, blank-padded).
struct PluginFormatInfo {
  const char *name;  // the plug-in's name
  int32_t command;   // 6900 + its index
  int32_t typeCount, extensionCount;
  int32_t canRead, canWrite, canWriteIfRead;
  int16_t channels[16];  // channel count per image mode
  uint32_t modes;        // supported mode bits: 0-2 bitmap, grey, indexed; 3-9 colour modes (PLUGIN_COLORMODES)
  const uint8_t *list;
};
enum : uint32_t { PLUGIN_COLORMODES = 0x3F8 };
// Enters a file-format plug-in into the first free slot: 1 when entered, 0
// when refused (no extension, more than 128 bytes of types and extensions,
// no slot left).
int RegisterPluginFormat(const PluginFormatInfo &info);
// The first slot still free, -1 when none.
int FindFreeFormatSlot();
// The FormatId served by the plug-in with that command, -1 when none.
int GetPluginFormatId(int command);
// Frees every entered plug-in format and makes its slot free again (exit).
void ClearPluginFormats();
