// X bitmaps: C source text with the size in #define lines and the bits in an
// array of bytes (X11) or 16-bit words (X10), first pixel in the low bit,
// rows padded to whole units, set bits black.
#include "codecs/library/librast.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The text before the array's opening brace is short; more is not a bitmap.
constexpr size_t kHeadLimit = 16384;

bool Contains(const uint8_t *head, size_t n, const char *what) {
  const size_t k = strlen(what);
  for (size_t i = 0; i + k <= n; i++)
    if (!memcmp(head + i, what, k)) return true;
  return false;
}

bool XbmProbe(const uint8_t *head, size_t n, int64_t) {
  if (n > 512) n = 512;
  return Contains(head, n, "#define") && Contains(head, n, "_width") && !Contains(head, n, "XPM");
}

// The number after "#define <name><suffix>" in the text; -1 when absent.
long DefinedNumber(const std::string &text, const char *suffix) {
  size_t at = 0;
  while ((at = text.find("#define", at)) != std::string::npos) {
    at += 7;
    size_t p = at;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) p++;
    size_t nameStart = p;
    while (p < text.size() && !isspace((unsigned char)text[p])) p++;
    std::string name = text.substr(nameStart, p - nameStart);
    const size_t k = strlen(suffix);
    if (name.size() < k || name.compare(name.size() - k, k, suffix) != 0) continue;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) p++;
    long v = 0;
    int digits = 0;
    while (p < text.size() && isdigit((unsigned char)text[p]) && digits < 9) v = v * 10 + (text[p++] - '0'), digits++;
    return digits ? v : -1;
  }
  return -1;
}

// The next number of the array: hex with 0x, else decimal. 1 a number, 0 the
// closing brace, -1 bad text or the end of the file.
int NextValue(CodecReader *in, uint32_t *value) {
  int c;
  do {
    c = in->u8();
    if (in->failed) return -1;
  } while (c == ',' || isspace(c));
  if (c == '}') return 0;
  if (!isdigit(c)) return -1;
  uint32_t v = 0;
  int base = 10, digits = 0;
  if (c == '0') {
    c = in->u8();
    if (c == 'x' || c == 'X') {
      base = 16;
      c = in->u8();
    } else {
      digits = 1;
    }
  }
  for (;; c = in->u8()) {
    int d = isdigit(c) ? c - '0' : (base == 16 && isxdigit(c)) ? (tolower(c) - 'a' + 10) : -1;
    if (d < 0 || in->failed) break;
    if (++digits > 8) return -1;
    v = v * (uint32_t)base + (uint32_t)d;
  }
  if (!digits) return -1;
  *value = v;
  return in->failed ? -1 : 1;
}

int XbmRead(const CodecIO &io, const LibReadOptions *opt, LibImageSink *sink) {
  CodecReader in;
  in.init(io, 4096);
  std::string head;
  for (;;) {
    const uint8_t c = in.u8();
    if (in.failed) {
      CodecSetError("XBM: the file ends before its bits");
      return ZE_EOF;
    }
    if (c == '{') break;
    if (head.size() >= kHeadLimit) {
      CodecSetError("XBM: no bits array in the first %d bytes", (int)kHeadLimit);
      return ZE_UNSUPPORTED;
    }
    head.push_back((char)c);
  }
  const long w = DefinedNumber(head, "width"), h = DefinedNumber(head, "height");
  if (!DimensionsOk(w, h)) {
    CodecSetError("XBM: bad or missing size (%ld x %ld)", w, h);
    return ZE_UNSUPPORTED;
  }
  // X10 bitmaps hold 16-bit words.
  const bool words = head.find("short") != std::string::npos;
  const int unitBits = words ? 16 : 8;
  const size_t units = ((size_t)w + unitBits - 1) / unitBits;

  LibImageInfo info;
  LibInfoInit(&info, (int32_t)w, (int32_t)h, LPF_INDEX, 1);
  LibSetBitmapPalette(&info);
  int result;
  if (!LibSendHeader(sink, &info, opt, &result)) return result;

  std::vector<uint8_t> row((size_t)w);
  for (int32_t y = 0; y < (int32_t)h; y++) {
    for (size_t u = 0; u < units; u++) {
      uint32_t v = 0;
      if (NextValue(&in, &v) != 1) {
        CodecSetError("XBM: the bits end or go wrong in row %d of %ld", y + 1, h);
        return ZE_EOF;
      }
      for (int b = 0; b < unitBits; b++) {
        const size_t x = u * unitBits + b;
        if (x < (size_t)w) row[x] = (uint8_t)((v >> b) & 1);
      }
    }
    if ((result = sink->row(sink->ctx, y, row.data())) != 0) return result;
  }
  return ZE_OK;
}

// Which index of a two-colour palette is drawn with set bits: the darker;
// of a one-colour palette, its one colour when that is dark.
int BlackIndex(const LibImageInfo *info) {
  if (info->paletteSize < 2) return LibGreyOf(info->palette[0]) < 128 ? 0 : 1;
  return LibGreyOf(info->palette[1]) <= LibGreyOf(info->palette[0]) ? 1 : 0;
}

int XbmWrite(const CodecIO &io, const LibImageInfo *info, LibImageSource *src, const LibWriteOptions *) {
  const int32_t w = info->width, h = info->height;
  if (!DimensionsOk(w, h)) {
    CodecSetError("XBM: bad dimensions %dx%d", w, h);
    return ZE_UNSUPPORTED;
  }
  if ((info->form != LPF_INDEX && info->form != LPF_GREY) || info->fileBits != 1 ||
      (info->form == LPF_INDEX && (info->paletteSize < 1 || info->paletteSize > 2)))
    return LibRefuseDepth("XBM", info);
  const int black = BlackIndex(info);
  CodecWriter out;
  out.init(io);
  char line[160];
  int n = snprintf(line, sizeof line, "#define image_width %d\n#define image_height %d\nstatic char image_bits[] = {\n",
                   w, h);
  out.write(line, (size_t)n);
  const size_t rowBytes = ((size_t)w + 7) / 8;
  const uint64_t total = (uint64_t)rowBytes * (uint64_t)h;
  uint64_t done = 0;
  std::string text;
  for (int32_t y = 0; y < h && !out.failed; y++) {
    const uint8_t *row = LibSourceRow(src, y, "XBM");
    if (!row) return ZE_UNSUPPORTED;
    text.clear();
    for (size_t b = 0; b < rowBytes; b++) {
      unsigned v = 0;
      for (int k = 0; k < 8; k++) {
        const size_t x = b * 8 + k;
        if (x >= (size_t)w) break;
        const bool set = info->form == LPF_GREY ? row[x] < 128 : row[x] == black;
        v |= (unsigned)set << k;
      }
      done++;
      // Twelve values a line, as the X tools write them.
      n = snprintf(line, sizeof line, "%s0x%02x%s", done % 12 == 1 ? "   " : "", v,
                   done == total    ? "};\n"
                   : done % 12 == 0 ? ",\n"
                                    : ", ");
      text.append(line, (size_t)n);
    }
    out.write(text.data(), text.size());
  }
  return out.finish("XBM");
}

}  // namespace

extern const LibCodec kLibXbm = {20, "XBM", XbmProbe, XbmRead, nullptr, XbmWrite, 1u << LPF_INDEX | 1u << LPF_GREY};
