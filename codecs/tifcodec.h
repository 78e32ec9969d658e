// TIFF codec: the header and the first image file directory (both byte
// orders), strips read row by row (uncompressed, LZW with the horizontal
// predictor, PackBits; chunky or planar), rows converted between the file's
// samples and the program's pixels, and "II" files written. Portable: no windows.h.
#pragma once
#include "codecs/codec.h"
#include "codecs/tifcompress.h"
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Shown with the path ("%s %s") when a file is not a TIFF file.
constexpr char kTifNotTifText[] = "This Is Not a TIF Type Image";
// Shown with the compression's name ("%s '%s'", TiffCompressionName).
constexpr char kTifCompressionText[] = "Unable To Open File\nThis Type of Compression is Not Supported";

enum : uint16_t {
  kTagNewSubfileType = 254,
  kTagImageWidth = 256,
  kTagImageLength = 257,
  kTagBitsPerSample = 258,
  kTagCompression = 259,
  kTagPhotometric = 262,
  kTagFillOrder = 266,
  kTagStripOffsets = 273,
  kTagOrientation = 274,
  kTagSamplesPerPixel = 277,
  kTagRowsPerStrip = 278,
  kTagStripByteCounts = 279,
  kTagXResolution = 282,
  kTagYResolution = 283,
  kTagPlanarConfig = 284,
  kTagResolutionUnit = 296,
  kTagPredictor = 317,
  kTagColorMap = 320,
  kTagTileWidth = 322,
  kTagTileOffsets = 324,
  kTagInkSet = 332,
  kTagExtraSamples = 338,
  kTagSampleFormat = 339,
};

enum : uint16_t { kTifNone = 1, kTifLzw = 5, kTifPackBits = 32773 };

// Field types of directory entries.
enum : uint16_t {
  kTifByte = 1,
  kTifAscii = 2,
  kTifShort = 3,
  kTifLong = 4,
  kTifRational = 5,
};

// "II" or "MM" followed by 42 in the file's byte order: 8 (the header's size),
// else 0. *bigEndian is set for "MM" files.
int TiffCheckHeader(const uint8_t *header, size_t n, bool *bigEndian);
// The name of a compression value for messages: "Huffman", "Fax Group 3",
// "Fax Group 4", "JPEG", "Deflate", ..., "Unknown".
const char *TiffCompressionName(unsigned compression);
bool TiffCompressionSupported(unsigned compression);

// The colour model of a file's samples.
enum TiffKind : uint8_t { kTifGrey, kTifPalette, kTifRgb, kTifCmyk };

// How a row of file samples is laid out, for the conversions below.
struct TiffPixelForm {
  TiffKind kind = kTifGrey;
  int bits = 8;                      // per sample: 1, 2, 4 or 8 (below 8 only with one sample)
  int samples = 1;                   // samples per pixel in the file
  bool planar = false;               // one row per sample instead of interleaved samples
  bool whiteIsZero = false;          // grey or bilevel with photometric 0: inverted
  bool alpha = false;                // the sample after the colour samples is alpha
  const uint8_t *palette = nullptr;  // 256 entries blue, green, red, 0
};

// File samples to program pixels of outBytes bytes: 1 grey; 3 blue, green,
// red; 4 blue, green, red, alpha (0 unless the file has alpha); 5 yellow,
// magenta, cyan, black, alpha for CMYK files (other files: 4 bytes and a 0).
// planes[0] is the chunky row, or planes[s] the row of sample s. scratch needs
// width bytes when bits < 8. One pass over the row; no calls per pixel.
void TiffConvertRow(const TiffPixelForm &f, const uint8_t *const *planes, int32_t width, uint8_t *dest, int outBytes,
                    uint8_t *scratch);
// Program pixels of inBytes (1, 3, 4 or 5, as above) to file samples; the
// reverse of TiffConvertRow. Palette forms are not written; samples after
// the alpha are left untouched.
void TiffPackRow(const TiffPixelForm &f, const uint8_t *pixels, int inBytes, int32_t width, uint8_t *const *planes);

// What the first image of a file is, from its directory.
struct TiffImage {
  bool bigEndian = false;
  int32_t width = 0, height = 0;
  uint16_t bitsPerSample = 1;  // the first value; others must match to be read
  uint16_t samplesPerPixel = 1;
  uint16_t photometric = 1;
  uint16_t compression = kTifNone;
  uint16_t predictor = 1;
  uint16_t planar = 1;
  uint16_t orientation = 1;
  uint16_t fillOrder = 1;
  uint32_t rowsPerStrip = 0;                 // limited to the height
  int32_t xResolution = 0, yResolution = 0;  // dots per inch; 0 when the file has none
  int32_t bitsPerPixel = 0;                  // bits per sample x samples per pixel
  uint32_t imageFlags = 0;                   // IF_ bits the file implies
};

struct TiffEntry {
  uint16_t tag, type;
  uint32_t count;
  uint8_t value[4];  // as stored: the value itself, or its offset
};

struct TiffReader;

// Decoding position in the strips of one plane.
struct TiffStripCursor {
  TiffReader *reader = nullptr;
  int64_t strip = -1;              // strip being decoded, -1 none
  uint32_t nextRow = 0;            // row of the strip that decodes next
  uint64_t inPos = 0, inLeft = 0;  // file position and bytes of the strip not yet fetched
  std::vector<uint8_t> in;         // fetched compressed bytes
  ByteSource src;
  std::unique_ptr<LzwDecoder> lzw;
  PackBitsDecoder packBits;
  // An LZW strip of moderate size is decoded whole at its start instead
  // (LzwDecodeStrip); rows are then copied out of `whole`.
  bool isWhole = false;
  std::vector<uint8_t> whole;
  size_t wholeGot = 0;  // bytes the strip gave
  int wholeStatus = 0;  // why it gave no more (kDecodeOk: it was complete)
  uint32_t badCode = 0;
  std::unique_ptr<LzwStripTable> table;
};

// Reading state of one file. The caller owns it (one per open image; any
// thread, one at a time) and does not move it while reading. Nothing is
// shared between readers, so several threads read several files at once.
struct TiffReader {
  int32_t directory = 0;  // which image TiffReadHeader reads, by position: 0 the first
  CodecReader in;
  int64_t fileSize = -1;
  TiffImage image;
  std::vector<TiffEntry> entries;  // the first directory's, in file order
  // set up by TiffSetupRead
  bool ready = false;
  TiffPixelForm form;
  size_t rowBytes = 0;  // of a file row; of one plane's row for planar files
  int planes = 1;       // planes stored (samples for planar files)
  int usedPlanes = 1;   // planes the conversion reads
  uint32_t stripsPerPlane = 0;
  std::vector<uint32_t> stripOffsets, stripByteCounts;
  uint8_t palette[256 * 4] = {};
  std::vector<TiffStripCursor> cursors;  // one per plane, compressed files
  std::vector<uint8_t> planeRows, scratch;
  bool readFailed = false;  // a strip fetch came up short
};

// The most image directories a file's chain is followed through.
constexpr int32_t kTifMaxDirectories = 65535;
// Image directories in the file's chain (0 when it is not a TIFF file).
int TiffCountDirectories(const CodecIO &io);

// Reads the header and the directory r->directory (chosen by position,
// whatever its NewSubfileType says) and fills r->image. Enough for file
// information. A directory the chain does not reach: ZE_UNSUPPORTED.
// ZE_OK; ZE_UNSUPPORTED when it is not a TIFF file (TiffCheckHeader fails),
// the directory is bad or ImageWidth/ImageLength are missing; ZE_EOF when the
// file ends early. Detail in CodecErrorText.
int TiffReadHeader(TiffReader *r, const CodecIO &io);
// Checks that the image can be read and sets up reading: compression, bits
// per sample, photometric, planar configuration, strips inside the file.
// ZE_OK; ZE_UNSUPPORTED with the reason named in CodecErrorText; ZE_EOF when
// strips lie past the end of the file; ZE_NOMEM.
int TiffSetupRead(TiffReader *r);
// Both of the above.
int TiffOpenRead(TiffReader *r, const CodecIO &io);
// Frees the buffers; the reader may be opened again.
void TiffCloseRead(TiffReader *r);

// The value of a tag of the first directory, in host byte order: its size in
// bytes, 0 when missing or larger than room. A single SHORT asked with a room
// of 4 comes widened to 32 bits.
size_t TiffGetTag(TiffReader *r, uint16_t tag, void *dest, size_t room);

// Rows firstRow.. of one plane as the file stores them (decompressed, the
// predictor undone, bits in the usual order), rows counted from the file's
// first row. room: bytes at dest. Rows read, or a negative code: ZE_EOF when
// the data ends early (a truncated file, or a strip that decodes short),
// ZE_UNSUPPORTED for corrupt data or a bad request.
int TiffReadRows(TiffReader *r, int plane, int32_t firstRow, int32_t count, uint8_t *dest, size_t room);
// Rows firstRow.. (file order) as program pixels of outBytes (see
// TiffConvertRow); dest holds count x width x outBytes bytes. Sequential calls
// continue decoding where the last stopped. Rows read, or a negative code.
int TiffReadPixelRows(TiffReader *r, int32_t firstRow, int32_t count, uint8_t *dest, int outBytes);
// Writes program pixels over rows of an uncompressed file in place (io needs
// write). ZE_OK; ZE_UNSUPPORTED when the file's form cannot be written in place
// (IF_NOINPLACE); ZE_SYSTEM when a write fails.
int TiffWritePixelRows(TiffReader *r, int32_t firstRow, int32_t count, const uint8_t *pixels, int inBytes);

// ---- writing ----

struct TiffWriteParams {
  int32_t width = 0, height = 0;
  int bitsPerPixel = 24;  // 1, 2, 4, 8 grey; 16 and 24 RGB (three samples); 32 RGB
                          // with alpha, or CMYK; 40 CMYK with alpha
  bool cmyk = false;
  int callerBytes = 4;                       // bytes per pixel of rows given to TiffWritePixelRows: 1, 3, 4, 5
  uint16_t compression = kTifNone;           // kTifNone, kTifLzw or kTifPackBits
  uint32_t rowsPerStrip = 0;                 // 0: TiffSaveRowsPerStrip's choice
  bool topFirst = true;                      // rows come top row first (else bottom first)
  bool rightToLeft = false;                  // rows come mirrored
  int32_t xResolution = 0, yResolution = 0;  // dots per inch; 0 writes none
};

struct TiffTagOut {
  uint16_t tag, type;
  uint32_t count;
  std::vector<uint8_t> data;  // little-endian, as it goes to the file
};

// Writing state of one file. The caller owns it.
struct TiffWriter {
  CodecWriter out;
  TiffWriteParams p;
  TiffPixelForm form;
  size_t rowBytes = 0;
  uint32_t rowsPerStrip = 0, stripCount = 0, rowsWritten = 0;
  std::vector<uint32_t> stripOffsets, stripByteCounts;
  std::vector<TiffTagOut> tags;  // sorted by tag
  std::vector<uint8_t> fileRow, packed;
  std::unique_ptr<LzwEncoder> lzw;
  bool failed = false;
};

// The compression a save uses: PackBits at 8 bits and less, LZW above, or
// none when not compressed.
uint16_t TiffSaveCompression(int bitsPerPixel, bool compressed);
// Rows per strip of a save: as many as fit 65,520 bytes, or one row when
// compressed or when a row is longer.
uint32_t TiffSaveRowsPerStrip(size_t rowBytes, int32_t height, uint16_t compression);

// Starts a file: checks the parameters, writes the header and gathers the
// directory's tags. ZE_OK; ZE_UNSUPPORTED for a form it does not write.
int TiffCreateWrite(TiffWriter *w, const CodecIO &io, const TiffWriteParams &p);
// Adds or replaces a tag of the directory (ASCII, SHORT, LONG or RATIONAL by
// the tag's number; data in host order, byteCount bytes). Tags the codec sets
// from the parameters are refused. ZE_OK or ZE_UNSUPPORTED.
int TiffSetTag(TiffWriter *w, uint16_t tag, const void *data, size_t byteCount);
// Rows as the file stores them (rowBytes each), in file order.
int TiffWriteRows(TiffWriter *w, const uint8_t *rows, int32_t count);
// Rows of program pixels (callerBytes each), in file order.
int TiffWritePixelRows(TiffWriter *w, const uint8_t *pixels, int32_t count);
// Writes the strip tables, the tag data and the directory, and points the
// header at it. ZE_OK; ZE_SYSTEM when a write failed; ZE_EOF when fewer rows
// than the height were written.
int TiffFinishWrite(TiffWriter *w);
// Size of an uncompressed file (for reserving room before writing).
uint64_t TiffPlainFileBytes(const TiffWriter *w);
