// Scitex CT: the header's fixed-width text fields, the resolution they give,
// and the inverted channel lines.
#include "codecs/sctcodec.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Reads and writes four-ink images kept as separate inverted lines behind a fixed header. For
// reading, SctOpenRead has SctReadHeader check the marker and parse the text size fields, then
// hands the resulting layout to the line-planar engine. For writing, SctCreateWrite builds the
// same kind of layout, puts out the header made by SctMakeHeader and leaves the rows to the
// engine's writer. Both directions share MakeLayout, which also carries the two line converters,
// so row geometry and ink order are settled in one place.
constexpr int kNameBytes = 80, kSizeFields = 1028;

LinePlanarLayout MakeLayout(int32_t width, int32_t height) {
  LinePlanarLayout l;
  l.format = "Scitex CT";
  l.width = width;
  l.height = height;
  l.lines = 4;
  // Lines are padded to an even length: a width of 5 gives lines of 6 bytes and rows of 24, a
  // width of 4 gives 4 and 16.
  l.lineBytes = (size_t)width + (width & 1);
  l.rowBytes = 4 * l.lineBytes;
  l.dataStart = kSctHeaderBytes;
  l.endSlack = width & 1;  // the last line's padding byte is not a pixel
  l.topFirst = true;
  l.toPixels = SctLinesToPixels;
  l.toLines = SctPixelsToLines;
  return l;
}

// A decimal number in a fixed-width field: blanks, sign, digits with an
// optional point, an optional exponent. Locale-free. False when no digit.
bool ParseNumber(const uint8_t *field, int width, double *out) {
  int i = 0;
  while (i < width && field[i] == ' ') i++;
  bool negative = false;
  if (i < width && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  double mantissa = 0;
  int scale = 0, digits = 0;
  bool point = false;
  for (; i < width; i++) {
    const uint8_t c = field[i];
    if (c >= '0' && c <= '9') {
      // Past 18 digits a double gains nothing, so later digits before the point only raise the
      // scale and those after it are dropped.
      if (digits < 18) {
        mantissa = mantissa * 10 + (c - '0');
        if (point) scale--;
      } else if (!point) {
        scale++;
      }
      digits++;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      // Anything else ends the mantissa, a second point included; text after the number is
      // ignored, not refused.
      break;
    }
  }
  if (!digits) return false;
  if (i < width && (field[i] == 'E' || field[i] == 'e')) {
    i++;
    bool expNegative = false;
    if (i < width && (field[i] == '+' || field[i] == '-')) expNegative = field[i++] == '-';
    int exponent = 0;
    for (; i < width && field[i] >= '0' && field[i] <= '9'; i++)
      if (exponent < 1000) exponent = exponent * 10 + (field[i] - '0');
    scale += expNegative ? -exponent : exponent;
  }
  // "+.30000000E+01" arrives as mantissa 30000000 and scale -8 + 1 = -7, which gives 3. A huge
  // exponent gives infinity, or NaN with a zero mantissa, and the callers' range tests must catch
  // both.
  double v = mantissa * std::pow(10.0, scale);
  *out = negative ? -v : v;
  return true;
}

// Dots per inch from a size in pixels over a physical size; 0 when the
// physical size gives nothing sensible.
int32_t Resolution(int32_t pixels, double physical, int units) {
  if (units != 0 && units != 1) return 0;
  if (!(physical > 0) || !std::isfinite(physical)) return 0;
  // 3000 pixels over 254 mm give 3000 / 254 * 25.4 + 0.5 = 300.5, cut to 300; the half makes the
  // cast round to nearest. The bounds on the next line keep that cast within int32_t.
  double dpi = pixels / physical * (units == 0 ? 25.4 : 1.0) + 0.5;
  return dpi >= 1 && dpi < 10000000 ? (int32_t)dpi : 0;
}

}  // namespace

int SctReadHeader(CodecReader &in, SctInfo *info) {
  *info = SctInfo{};
  uint8_t h[kSctHeaderBytes];
  const size_t got = in.read(h, sizeof h);
  // The marker is tested before the length, so a short file of another kind is reported as
  // unsupported, not as cut short. Below 82 bytes the marker cannot be seen and the length test
  // answers.
  if (got >= 82 && (h[80] != 'C' || h[81] != 'T')) {
    CodecSetError("The file is not a Scitex CT file (no \"CT\" at offset 80).");
    return ZE_UNSUPPORTED;
  }
  if (got != sizeof h) {
    CodecSetError("The Scitex CT file is cut short in its header.");
    return ZE_EOF;
  }
  // The reset above zeroed the 81 bytes, so the name stays terminated after 80 are copied.
  memcpy(info->name, h, kNameBytes);
  info->units = h[1024];
  info->separations = h[1025];
  info->mask = h[1026] << 8 | h[1027];
  if (info->separations != 4) {
    CodecSetError("Scitex CT files of %d separations are not supported.", info->separations);
    return ZE_UNSUPPORTED;
  }
  double width = 0, height = 0;
  // The fields lie height first: physical height and width of 14 characters each, then pixel
  // height and width of 12 each.
  const uint8_t *f = h + kSizeFields;
  if (!ParseNumber(f, 14, &info->physicalHeight) || !ParseNumber(f + 14, 14, &info->physicalWidth) ||
      !ParseNumber(f + 28, 12, &height) || !ParseNumber(f + 40, 12, &width)) {
    CodecSetError("The Scitex CT file's size fields cannot be read.");
    return ZE_UNSUPPORTED;
  }
  // Written as a negated conjunction so that a NaN, which fails each comparison, is refused too.
  // It must come before the casts below, which are undefined for values out of range.
  if (!(width >= 1 && height >= 1 && width <= kMaxCodecWidth && height <= kMaxCodecHeight) ||
      width != std::floor(width) || height != std::floor(height)) {
    CodecSetError("The Scitex CT image's size %.0fx%.0f is not supported.", width, height);
    return ZE_UNSUPPORTED;
  }
  info->width = (int32_t)width;
  info->height = (int32_t)height;
  info->resolution[0] = Resolution(info->width, info->physicalWidth, info->units);
  info->resolution[1] = Resolution(info->height, info->physicalHeight, info->units);
  info->bits = 32;
  info->imageFlags = IF_CMYK | IF_TOPFIRST;
  info->layout = MakeLayout(info->width, info->height);
  return ZE_OK;
}

int SctOpenRead(LinePlanarFile *f, SctInfo *info, const CodecIO &io, int wantBytes) {
  if (wantBytes < 0 || wantBytes > kSctPixelBytes) {
    CodecSetError("Scitex CT rows cannot be delivered at %d bytes per pixel.", wantBytes);
    return ZE_UNSUPPORTED;
  }
  CodecReader in;
  try {
    in.init(io, kSctHeaderBytes);
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory to read the Scitex CT file.");
    return ZE_NOMEM;
  }
  int code = SctReadHeader(in, info);
  if (code) return code;
  // The local reader served only the header; the engine gets the io itself and finds the rows
  // through the layout's dataStart.
  return LinePlanarOpen(f, io, info->layout, kSctPixelBytes);
}

void FormatScitexNumber(double value, char out[15]) {
  if (!std::isfinite(value)) value = 0;
  const char sign = value < 0 ? '-' : '+';
  const double magnitude = std::fabs(value);
  char digits[9] = "00000000";
  int exponent = 0;
  if (magnitude > 0) {
    char e[32];
    // 10 prints as 1.0000000e+01: the digits become 10000000 and the exponent 1 + 1 = 2, because
    // the point moves in front of the first digit. The result is "+.10000000E+02".
    snprintf(e, sizeof e, "%.7e", magnitude);  // d.ddddddde+XX, rounded to 8 digits
    digits[0] = e[0];
    memcpy(digits + 1, e + 2, 7);
    exponent = atoi(e + 10) + 1;
    // The field has room for two exponent digits, so larger values saturate at the greatest number
    // it can express and tiny ones become 0.
    if (exponent > 99) {
      memcpy(digits, "99999999", 8);
      exponent = 99;
    } else if (exponent < -99) {
      memcpy(digits, "00000000", 8);
      exponent = 0;
    }
  }
  snprintf(out, 15, "%c.%sE%c%02d", sign, digits, exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
}

void SctMakeHeader(const SctWriteParams &params, uint8_t *h) {
  memset(h, 0, kSctHeaderBytes);
  memset(h, ' ', kNameBytes);
  const size_t n = params.name ? strlen(params.name) : 0;
  // A long name is cut at 80 bytes; a shorter one keeps the blanks set above and gets no NUL.
  if (n) memcpy(h, params.name, n < (size_t)kNameBytes ? n : (size_t)kNameBytes);
  h[80] = 'C';
  h[81] = 'T';
  h[1024] = 1;  // inches
  h[1025] = 4;
  h[1026] = 0;
  h[1027] = 15;
  // Readers refuse a physical size of 0, so a missing resolution is taken as
  // the program's default of 300 dots per inch.
  char height[15], width[15], text[64];
  const int32_t resX = params.resolution[0] > 0 ? params.resolution[0] : kSctDefaultResolution;
  const int32_t resY = params.resolution[1] > 0 ? params.resolution[1] : kSctDefaultResolution;
  FormatScitexNumber((double)params.height / resY, height);
  FormatScitexNumber((double)params.width / resX, width);
  // The text is 14 + 14 + 12 + 12 = 52 characters, in the order SctReadHeader parses; its NUL is
  // not copied into the header.
  snprintf(text, sizeof text, "%s%s+%011d+%011d", height, width, (int)params.height, (int)params.width);
  memcpy(h + kSizeFields, text, 52);
}

int SctCreateWrite(LinePlanarWriter *w, const CodecIO &io, const SctWriteParams &params, uint64_t *fileSize) {
  if (params.callerBytes != 4 && params.callerBytes != 5) {
    CodecSetError("Rows of %d bytes per pixel cannot be written to a Scitex CT file.", params.callerBytes);
    return ZE_UNSUPPORTED;
  }
  if (!DimensionsOk(params.width, params.height)) {
    CodecSetError("A Scitex CT image of %dx%d pixels cannot be written.", params.width, params.height);
    return ZE_UNSUPPORTED;
  }
  const LinePlanarLayout layout = MakeLayout(params.width, params.height);
  // Computed in 64 bits: a 5 by 2 image takes 2048 + 2 * 24 = 2096 bytes.
  if (fileSize) *fileSize = kSctHeaderBytes + (uint64_t)layout.rowBytes * (uint64_t)params.height;
  try {
    w->out.init(io);
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory to write the Scitex CT file.");
    return ZE_NOMEM;
  }
  uint8_t h[kSctHeaderBytes];
  SctMakeHeader(params, h);
  // The header goes through the same output as the rows, so it must be written before the engine's
  // writer starts.
  w->out.write(h, sizeof h);
  if (w->out.failed) {
    CodecSetError("Writing the Scitex CT header fell short.");
    return ZE_SYSTEM;
  }
  return LinePlanarBeginWriter(w, layout, params.callerBytes);
}

void SctLinesToPixels(const uint8_t *lines, size_t stride, int lineCount, int n, uint8_t *pixels, int pixelBytes) {
  (void)lineCount;
  const uint8_t *cyan = lines, *magenta = lines + stride, *yellow = lines + 2 * stride, *black = lines + 3 * stride;
  for (int i = 0; i < n; i++, pixels += pixelBytes) {
    pixels[0] = (uint8_t)(255 - yellow[i]);
    pixels[1] = (uint8_t)(255 - magenta[i]);
    pixels[2] = (uint8_t)(255 - cyan[i]);
    pixels[3] = (uint8_t)(255 - black[i]);
    for (int k = 4; k < pixelBytes; k++) pixels[k] = 0;
  }
}

// Only the first four bytes of a pixel are read, so 4- and 5-byte callers share this loop and a
// fifth byte is dropped. The padding byte of an odd-width line is not set here.
void SctPixelsToLines(const uint8_t *pixels, int pixelBytes, int n, uint8_t *lines, size_t stride, int lineCount) {
  (void)lineCount;
  uint8_t *cyan = lines, *magenta = lines + stride, *yellow = lines + 2 * stride, *black = lines + 3 * stride;
  for (int i = 0; i < n; i++, pixels += pixelBytes) {
    yellow[i] = (uint8_t)(255 - pixels[0]);
    magenta[i] = (uint8_t)(255 - pixels[1]);
    cyan[i] = (uint8_t)(255 - pixels[2]);
    black[i] = (uint8_t)(255 - pixels[3]);
  }
}
