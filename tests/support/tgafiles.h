// Targa files for the tests under wine: pictures of 4-byte pixels, files
// written by our own codec in memory (every type, depth and origin it
// writes), decoded back, and put on disk in a folder of the test's own.
// Header only.
#pragma once
#include "core/runtime/runtime.h"
#include "codecs/tgacodec.h"
#include "tests/uidriver/uidriver.h"
#include <cstring>
#include <string>
#include <vector>

namespace tgafiles {

// Blue, green, red, alpha pixels; row 0 is the bottom row, as in the row store.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  uint8_t *row(int y) { return px.data() + (size_t)y * w * 4; }
  const uint8_t *row(int y) const { return px.data() + (size_t)y * w * 4; }
};

// Runs of one colour (some across row ends, some beyond 128 pixels) between
// noise, so that run-length files have packets of every kind.
inline Picture MakePicture(int w, int h, uint32_t seed) {
  Picture p;
  p.w = w, p.h = h;
  p.px.resize((size_t)w * h * 4);
  uint32_t s = seed * 2654435761u + 7;
  auto next = [&] { return (uint8_t)((s = s * 1664525u + 1013904223u) >> 24); };
  static const int lengths[] = {1, 2, 140, 1, 3, 9, 1, 260, 4};
  size_t n = (size_t)w * h, i = 0;
  for (int seg = 0; i < n; seg++) {
    uint8_t c[4] = {next(), next(), next(), next()};
    for (int k = 0; k < lengths[seg % 9] && i < n; k++, i++) {
      if (seg % 2 == 0) c[0] = next(), c[1] = next(), c[2] = next(), c[3] = next();
      memcpy(&p.px[i * 4], c, 4);
    }
  }
  return p;
}

struct Kind {
  int bits = 24;  // 8 (grey), 16, 24, 32
  bool rle = false;
  bool topFirst = false;
  bool rightToLeft = false;
  bool extension = false;  // write an extension area (author "Ann")
};

// The picture as our codec writes it (rows passed in storage order).
inline std::vector<uint8_t> Encode(const Picture &p, const Kind &k, uint16_t xOrigin = 0, uint16_t yOrigin = 0) {
  MemoryFile m;
  TgaEncoder e;
  TgaWriteParams wp{};
  wp.width = p.w, wp.height = p.h, wp.bitsPerPixel = k.bits, wp.callerBytes = 4, wp.rle = k.rle;
  wp.topFirst = k.topFirst, wp.rightToLeft = k.rightToLeft, wp.xOrigin = xOrigin, wp.yOrigin = yOrigin;
  TgaHeaderBlock b{};
  if (k.extension) {
    strcpy(b.author, "Ann");
    strcpy(b.jobName, "Job 7");
    strcpy(b.comments[0], "first line");
    strcpy(b.comments[2], "third line");
    b.extFlag = 1;
  }
  if (TgaCreateWrite(&e, m.io(), wp, &b) != 0) return {};
  std::vector<uint8_t> row((size_t)p.w * 4);
  for (int i = 0; i < p.h; i++) {
    const uint8_t *src = p.row(k.topFirst ? p.h - 1 - i : i);
    for (int x = 0; x < p.w; x++) memcpy(&row[(size_t)x * 4], src + (size_t)(k.rightToLeft ? p.w - 1 - x : x) * 4, 4);
    if (TgaWriteRow(&e, row.data()) != 0) return {};
  }
  TgaStamp stamp{};
  if (TgaFinishWrite(&e, &stamp) != 0) return {};
  return m.bytes;
}

// What the picture reads back as from a file of that depth (grey, 5-5-5 or
// without alpha), as 4-byte pixels.
inline Picture AtDepth(const Picture &p, int bits) {
  Picture q = p;
  for (size_t i = 0; i < q.px.size(); i += 4) {
    uint8_t *c = &q.px[i];
    if (bits == 8) {
      uint8_t g = (uint8_t)((c[0] + c[1] + c[2] + 2) / 3);
      c[0] = c[1] = c[2] = g, c[3] = 0;
    } else if (bits == 16) {
      for (int k = 0; k < 3; k++) c[k] = (uint8_t)((c[k] & 0xF8) | (c[k] >> 5));
      c[3] = c[3] ? 255 : 0;
    } else if (bits == 24) {
      c[3] = 0;
    }
  }
  return q;
}

// Our codec's reading of bytes, at 4 bytes per pixel, row 0 the bottom row.
inline Picture Decode(const std::vector<uint8_t> &bytes) {
  MemoryFile m;
  m.bytes = bytes;
  Picture p;
  int bpp = 0;
  if (TgaReadImage(m.io(), 4, &p.px, &p.w, &p.h, &bpp) != 0) return Picture();
  return p;
}

inline bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  HANDLE h = OpenFileHandle(path.c_str(), ZF_WRONLY | ZF_CREAT, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteFileBytes(h, bytes.data(), (DWORD)bytes.size()) == bytes.size();
  CloseFileHandle(h);
  return ok;
}

inline std::vector<uint8_t> ReadFile(const std::string &path) {
  std::vector<uint8_t> bytes;
  HANDLE h = OpenFileHandle(path.c_str(), 0, ZS_DENYNONE_READ | ZS_DENYNONE_WRITE);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  uint8_t buf[65536];
  DWORD n;
  while ((n = ReadFileBytes(h, buf, sizeof buf)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  CloseFileHandle(h);
  return bytes;
}

// The same size and colours (alpha not compared: a 24-bit file has none).
inline bool SameColours(const Picture &a, const Picture &b) {
  if (a.w != b.w || a.h != b.h || a.px.size() != b.px.size()) return false;
  for (size_t i = 0; i < a.px.size(); i += 4)
    if (memcmp(&a.px[i], &b.px[i], 3) != 0) return false;
  return true;
}

// What a screen capture shows, as a picture (row 0 the bottom row, alpha 255).
inline Picture FromCapture(const ui::Picture &shot) {
  Picture p;
  p.w = shot.width, p.h = shot.height;
  p.px.resize((size_t)p.w * p.h * 4);
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      const BYTE *s = &shot.bgr[((size_t)y * p.w + x) * 3];
      uint8_t *d = p.row(p.h - 1 - y) + x * 4;
      d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
    }
  return p;
}

// A fresh folder of the test's own inside the current folder, removed at the end.
struct Folder {
  std::string dir;
  explicit Folder(const char *name) : dir(ui::JoinPath(ui::CurrentDir(), name)) {
    ui::RemoveTree(dir);
    CreateDirectoryA(dir.c_str(), nullptr);
  }
  ~Folder() { ui::RemoveTree(dir); }
  std::string path(const std::string &name) const { return ui::JoinPath(dir, name); }
};

// The pane shows the picture at 1:1: window row y is picture row h-1-y.
inline bool ShowsAtFullSize(HWND pane, const Picture &p) {
  ui::Picture shot = ui::Capture(pane, true);
  if (shot.width != p.w || shot.height != p.h) return false;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) {
      const uint8_t *s = p.row(p.h - 1 - y) + x * 4;
      if (shot.At(x, y) != RGB(s[2], s[1], s[0])) return false;
    }
  return true;
}

// What a Targa 2.0 file's extension area says, read by plain code from its
// 26-byte footer: author (41 bytes at 2), comments (4 x 81 at 43), the date
// and time (6 x 2 at 367), job (41 at 379).
struct TgaTexts {
  bool found = false;
  std::string author, comments[4], job;
};
inline TgaTexts ReadTgaTexts(const std::string &bytes) {
  TgaTexts t;
  if (bytes.size() < 26 || bytes.compare(bytes.size() - 18, 18, std::string("TRUEVISION-XFILE.\0", 18)) != 0) return t;
  const uint8_t *f = (const uint8_t *)bytes.data() + bytes.size() - 26;
  const size_t at = f[0] | f[1] << 8 | f[2] << 16 | (size_t)f[3] << 24;
  if (!at || at + 495 > bytes.size()) return t;
  auto text = [&](size_t offset, size_t size) {
    return std::string(bytes.c_str() + at + offset, strnlen(bytes.c_str() + at + offset, size));
  };
  t.found = true;
  t.author = text(2, 41);
  for (int i = 0; i < 4; i++) t.comments[i] = text(43 + 81 * i, 81);
  t.job = text(379, 41);
  return t;
}

}  // namespace tgafiles
