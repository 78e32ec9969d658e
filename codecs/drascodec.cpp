// "DRAS A": header checks and layout, the fixed header the writer keeps, and
// the conversion between channel lines and pixels.
#include "codecs/drascodec.h"
#include <cstring>
#include <new>

namespace {

// Turns DRAS files into a description that the line-planar engine can read and write. Opening for
// reading parses the header with a small reader of its own, builds a layout from the size and
// channel count, and passes that with the CodecIO to LinePlanarOpen. Creating checks the size
// first, writes the matching header and then starts the engine's writer. The two converters travel
// in the layout as function pointers, so pixel order is settled in them alone.
constexpr uint8_t kSignature[7] = {'D', 'R', 'A', 'S', ' ', 'A', 0};

LinePlanarLayout MakeLayout(int32_t width, int32_t height, int channels) {
  LinePlanarLayout l;
  l.format = "DRAS";
  l.width = width;
  l.height = height;
  l.lines = channels;
  // Every colour line has one byte more than the pixels: at 100 pixels wide a line takes 101 bytes
  // and a 3-channel row 303.
  l.lineBytes = (size_t)width + 1;
  l.rowBytes = l.lineBytes * (size_t)channels;
  l.dataStart = channels == 4 ? kDrasAlphaHeaderBytes : kDrasHeaderBytes;
  l.endSlack = 1;  // the last line's closing byte is not a pixel
  l.topFirst = true;
  l.toPixels = DrasLinesToPixels;
  l.toLines = DrasPixelsToLines;
  return l;
}

}  // namespace

int DrasReadHeader(CodecReader &in, DrasInfo *info) {
  *info = DrasInfo{};
  uint8_t h[kDrasAlphaHeaderBytes];
  if (in.read(h, kDrasHeaderBytes) != kDrasHeaderBytes) {
    // When the reading got at least seven bytes into the file, a wrong signature is reported
    // before the cut, so a short file of another kind is not called a damaged DRAS file.
    if (in.tell() >= 7 && memcmp(h, kSignature, 7) != 0) {
      CodecSetError("The file does not start with \"DRAS A\".");
      return ZE_UNSUPPORTED;
    }
    CodecSetError("The DRAS file is cut short in its header.");
    return ZE_EOF;
  }
  if (memcmp(h, kSignature, 7) != 0) {
    CodecSetError("The file does not start with \"DRAS A\".");
    return ZE_UNSUPPORTED;
  }
  // Sizes are signed, so a stored 0x8000 becomes -32768 and DimensionsOk refuses it.
  const int16_t width = (int16_t)(h[10] | h[11] << 8), height = (int16_t)(h[12] | h[13] << 8);
  const int channels = (int16_t)(h[16] | h[17] << 8);
  if (channels != 3 && channels != 4) {
    CodecSetError("DRAS files with %d channels are not supported.", channels);
    return ZE_UNSUPPORTED;
  }
  if (!DimensionsOk(width, height)) {
    CodecSetError("The DRAS image's size %dx%d is not supported.", width, height);
    return ZE_UNSUPPORTED;
  }
  // The four further bytes exist only with an alpha channel; a 3-channel file already has its
  // pixel data here.
  if (channels == 4 && in.read(h + kDrasHeaderBytes, 4) != 4) {
    CodecSetError("The DRAS file is cut short in its header.");
    return ZE_EOF;
  }
  info->width = width;
  info->height = height;
  info->channels = channels;
  info->bits = 8 * channels;
  info->imageFlags = IF_TOPFIRST;
  info->layout = MakeLayout(width, height, channels);
  return ZE_OK;
}

int DrasOpenRead(LinePlanarFile *f, DrasInfo *info, const CodecIO &io, int wantBytes) {
  CodecReader in;
  try {
    // One load of 256 bytes covers the longer header of 145. This reader ends with the function;
    // the engine gets io itself.
    in.init(io, 256);
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory to read the DRAS file.");
    return ZE_NOMEM;
  }
  int code = DrasReadHeader(in, info);
  if (code) return code;
  if (wantBytes == 0) wantBytes = info->channels;
  if (wantBytes != 1 && wantBytes != 3 && wantBytes != 4) {
    CodecSetError("DRAS rows cannot be delivered at %d bytes per pixel.", wantBytes);
    return ZE_UNSUPPORTED;
  }
  return LinePlanarOpen(f, io, info->layout, wantBytes);
}

void DrasMakeHeader(int32_t width, int32_t height, int channels, uint8_t *h) {
  // h needs room for 145 bytes even with 3 channels, because the longer form is cleared in both
  // cases.
  memset(h, 0, kDrasAlphaHeaderBytes);
  memcpy(h, kSignature, 7);
  auto put16 = [&](int at, int v) {
    h[at] = (uint8_t)v;
    h[at + 1] = (uint8_t)(v >> 8);
  };
  put16(10, width);
  put16(12, height);
  put16(14, width);
  put16(16, channels);
  if (channels == 4) {
    h[19] = 14;
    h[20] = 0x61;
  }
  h[128] = 1;
  h[130] = 255;
  put16(132, 2);
  put16(134, 255);
  put16(136, 3);
  put16(138, 255);
  if (channels == 4) {
    h[140] = 2;
    h[142] = 255;
    h[144] = 255;
  }
}

int DrasCreateWrite(LinePlanarWriter *w, const CodecIO &io, int32_t width, int32_t height, int bits, int callerBytes,
                    uint64_t *fileSize) {
  if (bits != 24 && bits != 32) {
    CodecSetError("DRAS files hold 24 or 32 bits per pixel, not %d.", bits);
    return ZE_UNSUPPORTED;
  }
  if (callerBytes != 1 && callerBytes != 3 && callerBytes != 4) {
    CodecSetError("Rows of %d bytes per pixel cannot be written to a DRAS file.", callerBytes);
    return ZE_UNSUPPORTED;
  }
  // The header keeps the sizes in signed 16 bits.
  if (!DimensionsOk(width, height) || width > 32767 || height > 32767) {
    CodecSetError("A DRAS image of %dx%d pixels cannot be written.", width, height);
    return ZE_UNSUPPORTED;
  }
  const int channels = bits / 8;
  const LinePlanarLayout layout = MakeLayout(width, height, channels);
  // A 24-bit image of 100x50 comes to 141 + 303 * 50 = 15291 bytes.
  if (fileSize) *fileSize = (uint64_t)layout.dataStart + (uint64_t)layout.rowBytes * (uint64_t)height;
  try {
    w->out.init(io);
  } catch (const std::bad_alloc &) {
    CodecSetError("No memory to write the DRAS file.");
    return ZE_NOMEM;
  }
  uint8_t h[kDrasAlphaHeaderBytes];
  DrasMakeHeader(width, height, channels, h);
  w->out.write(h, (size_t)layout.dataStart);
  // The header may still be in the buffer, so a full disk can show up only at a later flush.
  if (w->out.failed) {
    CodecSetError("Writing the DRAS header fell short.");
    return ZE_SYSTEM;
  }
  return LinePlanarBeginWriter(w, layout, callerBytes);
}

void DrasLinesToPixels(const uint8_t *lines, size_t stride, int lineCount, int n, uint8_t *pixels, int pixelBytes) {
  // stride is the distance between lines and n the pixels wanted, so part of a line can be
  // converted by moving lines forward.
  const uint8_t *red = lines, *green = lines + stride, *blue = lines + 2 * stride;
  const uint8_t *alpha = lineCount > 3 ? lines + 3 * stride : nullptr;
  switch (pixelBytes) {
    case 1:
      for (int i = 0; i < n; i++) pixels[i] = (uint8_t)((blue[i] + green[i] + red[i] + 2) / 3);
      break;
    case 3:
      for (int i = 0; i < n; i++, pixels += 3) pixels[0] = blue[i], pixels[1] = green[i], pixels[2] = red[i];
      break;
    // Any size other than 1 and 3 is written as four bytes.
    default:
      for (int i = 0; i < n; i++, pixels += 4) {
        pixels[0] = blue[i], pixels[1] = green[i], pixels[2] = red[i];
        pixels[3] = alpha ? alpha[i] : 0;
      }
      break;
  }
}

void DrasPixelsToLines(const uint8_t *pixels, int pixelBytes, int n, uint8_t *lines, size_t stride, int lineCount) {
  uint8_t *red = lines, *green = lines + stride, *blue = lines + 2 * stride;
  if (pixelBytes == 1) {
    for (int i = 0; i < n; i++) red[i] = green[i] = blue[i] = pixels[i];
  } else {
    for (int i = 0; i < n; i++) {
      const uint8_t *p = pixels + (size_t)i * pixelBytes;
      blue[i] = p[0], green[i] = p[1], red[i] = p[2];
    }
  }
  if (lineCount > 3) {
    uint8_t *alpha = lines + 3 * stride;
    if (pixelBytes >= 4) {
      for (int i = 0; i < n; i++) alpha[i] = pixels[(size_t)i * pixelBytes + 3];
    } else {
      // Only n bytes are set, so the line's closing byte is left as the caller had it.
      memset(alpha, 0, (size_t)n);
    }
  }
}
