// The thumbnail catalog file "!thmnail.cat": its header, 60-byte records and
// data area of names and 24-bit pixels; the rule by which a stored thumbnail
// is still current; where a folder's catalog lives (beside it, or mirrored
// under the catalog folder for a CD-ROM or read-only folder).
// Portable: no windows.h. Bytes through CodecIO, little-endian throughout.
#pragma once
#include "codecs/codec.h"
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kCatalogHeaderSize = 44, kCatalogRecordSize = 60, kCatalogVersion = 100;
constexpr char kCatalogMagic[4] = {'C', 'N', 'T', 'Z'};
// Names are read as at most this many bytes, terminator included.
constexpr int kCatalogNameMax = 260;
// A stored thumbnail larger than this either way is refused: boxes are small.
constexpr int32_t kCatalogMaxSide = 4096;

// One record as the file holds it, its name read from the data area.
struct CatalogFileRecord {
  std::string name;    // "" when the record has none
  uint64_t writeTime;  // FILETIME of the image file when stored
  int32_t width, height, bits;
  uint32_t pixelOffset;  // 0: no thumbnail
};

struct CatalogHeader {
  uint32_t headerSize, version, recordSize, count, dataOffset;
};

// Reads the header and the records with their names. ZE_OK with at least one
// record (reading ends early, keeping what was read, at a short read or a
// bad name offset); ZE_UNSUPPORTED when the bytes are no catalog (magic,
// header below 44, records below 60 bytes) or hold no records. Counts are
// bounded by the file's length.
int ReadCatalogTable(const CodecIO &io, CatalogHeader *header, std::vector<CatalogFileRecord> *records);

// The record's thumbnail as width x height 32-bit pixels (blue, green, red,
// 0), rows in stored order. False when it has none, is not 24 bits, exceeds
// kCatalogMaxSide or lies past the end of the file.
bool ReadCatalogPixels(const CodecIO &io, const CatalogFileRecord &record, std::vector<uint32_t> *pixels);

// What the writer asks for each entry, in record order. pixels null: the
// record is written with every field 0.
struct CatalogWriteItem {
  const char *name;
  uint64_t writeTime;
  int32_t width, height;
  const uint32_t *pixels;  // width x height 32-bit pixels
};
struct CatalogWriteSource {
  void *ctx;
  int count;
  void (*item)(void *ctx, int index, CatalogWriteItem *out);
  void (*release)(void *ctx, int index);  // after the item is written; may be null
};
// Writes a whole catalog: header, table reserved, then for each item its name
// and pixels appended and its record written. ZE_OK, or ZE_DISKFULL at the
// first failed write or seek (the bytes written so far are not a catalog to keep).
int WriteCatalogFile(const CodecIO &io, const CatalogWriteSource &source);

// A moment in local calendar fields.
struct CalendarStamp {
  int year, month, day, hour, minute, second;
};
// A stored thumbnail is current when the file's time is in the same minute
// and less than 6 seconds away.
bool IsStampCurrent(const CalendarStamp &stored, const CalendarStamp &file);

// The folder with a backslash appended when it has two or more characters
// and does not end in one.
std::string AppendBackslash(std::string folder);

// What the catalog's place depends on, asked of the system by the caller.
struct CatalogPlaceHost {
  void *ctx;
  // The root ("E:\") is a CD-ROM, or the folder is read-only.
  bool (*mirrored)(void *ctx, const std::string &root, const std::string &folder);
  std::string (*volumeLabel)(void *ctx, const std::string &root);
  // Both folders' catalogs exist and the folder's own is not older, or only the folder's own exists.
  bool (*folderCatalogNewer)(void *ctx, const std::string &folder, const std::string &mapped);
  void (*makeFolder)(void *ctx, const std::string &path);  // may be null
};
// The folder holding the folder's catalog, ending in a backslash: the folder
// itself, or for a mirrored one catalogRoot + label + the folder's directory
// part (made level by level when `create`); when reading, a catalog in the
// folder itself that is not older wins.
std::string CatalogFolderFor(const std::string &folder, const std::string &catalogRoot, bool forWriting, bool create,
                             const CatalogPlaceHost &host);
