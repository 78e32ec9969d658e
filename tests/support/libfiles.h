// Pictures made and read by other tools for the tests under wine: written as
// PPM beside the test, turned into image files by netpbm and ImageMagick on
// the host, and read back through those tools as the reference. Header only.
#pragma once
#include "tests/support/hostcmd.h"
#include "tests/support/tgafiles.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace libfiles {

inline std::string ReadAll(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Bytes as the whole of a file; false when they could not be written.
inline bool WriteAll(const std::string &path, const std::string &bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
  f.close();
  return !f.fail();
}

// Bytes at the start of a file of `size` bytes (more than the bytes), the
// rest zeros and its last byte a line end: a long file written in a moment.
inline bool WriteLong(const std::string &path, const std::string &bytes, uint64_t size) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
  f.seekp((std::streamoff)(size - 1));
  f.put('\n');
  f.close();
  return !f.fail();
}

// An RGB picture as PPM has it, top row first; reads outside it take the
// nearest edge pixel.
struct Rgb {
  int w = 0, h = 0;
  std::string rgb;
  int at(int x, int y, int b) const {
    x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
    return (uint8_t)rgb[((size_t)y * w + x) * 3 + b];
  }
};

// A 24-bit Targa file of the picture, its bottom row first or (descriptor
// bit 5) its top row.
inline std::string RgbTarga(const Rgb &p, bool topFirst = false) {
  std::string tga(18, '\0');
  tga[2] = 2, tga[12] = (char)(p.w & 255), tga[13] = (char)(p.w >> 8), tga[14] = (char)(p.h & 255),
  tga[15] = (char)(p.h >> 8), tga[16] = 24, tga[17] = topFirst ? 0x20 : 0;
  for (int i = 0; i < p.h; i++)
    for (int x = 0; x < p.w; x++) {
      const char *px = &p.rgb[((size_t)(topFirst ? i : p.h - 1 - i) * p.w + x) * 3];
      tga += px[2], tga += px[1], tga += px[0];
    }
  return tga;
}

// A picture whose rows and columns all differ (seed makes another).
inline Rgb PatternRgb(int w, int h, int seed) {
  Rgb p;
  p.w = w, p.h = h;
  p.rgb.resize((size_t)w * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      char *px = &p.rgb[((size_t)y * w + x) * 3];
      px[0] = (char)(20 + x * 3 + (y % 5) + seed * 40);
      px[1] = (char)(10 + y * 5 + seed * 7);
      px[2] = (char)(100 + ((x * 7 + y * 3 + seed) % 150));
    }
  return p;
}

// The picture as the screen shows it: BGRA, the bottom row first.
inline tgafiles::Picture ShownRgb(const Rgb &p) {
  tgafiles::Picture s;
  s.w = p.w, s.h = p.h;
  s.px.resize((size_t)p.w * p.h * 4);
  for (int t = 0; t < p.h; t++)
    for (int x = 0; x < p.w; x++) {
      uint8_t *d = s.row(p.h - 1 - t) + x * 4;
      d[0] = (uint8_t)p.at(x, t, 2), d[1] = (uint8_t)p.at(x, t, 1), d[2] = (uint8_t)p.at(x, t, 0), d[3] = 255;
    }
  return s;
}

// The bytes in which two pictures differ; -1 when their sizes do.
inline int RgbDifferences(const Rgb &got, const Rgb &want) {
  if (got.w != want.w || got.h != want.h) return -1;
  int wrong = 0;
  for (size_t i = 0; i < want.rgb.size(); i++) wrong += got.rgb[i] != want.rgb[i];
  return wrong;
}

// The largest difference of two pictures' bytes; 999 when their sizes
// differ or they are empty.
inline int RgbMaxDifference(const Rgb &a, const Rgb &b) {
  if (a.w != b.w || a.h != b.h || a.w == 0) return 999;
  int most = 0;
  for (size_t i = 0; i < a.rgb.size(); i++) most = std::max(most, std::abs((uint8_t)a.rgb[i] - (uint8_t)b.rgb[i]));
  return most;
}

// A binary PPM's pixels (empty when it is none or holds more than 8 bits).
inline Rgb ParsePpmRgb(const std::string &bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  Rgb p;
  in >> magic >> p.w >> p.h >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255 || !in) return {};
  p.rgb.assign(std::istreambuf_iterator<char>(in), {});
  if (p.rgb.size() != (size_t)p.w * p.h * 3) return {};
  return p;
}

// A picture as a binary PPM file.
inline bool WritePpm(const std::string &path, const tgafiles::Picture &p) {
  std::string s = "P6\n" + std::to_string(p.w) + " " + std::to_string(p.h) + "\n255\n";
  for (int y = p.h - 1; y >= 0; y--)
    for (int x = 0; x < p.w; x++) {
      const uint8_t *c = p.row(y) + x * 4;
      s += (char)c[2], s += (char)c[1], s += (char)c[0];
    }
  std::ofstream f(path, std::ios::binary);
  f << s;
  f.close();
  return !f.fail();
}

// A PPM or PGM text as a picture (empty when it is neither).
inline tgafiles::Picture ParsePnm(const std::string &pnm) {
  tgafiles::Picture p;
  char kind = 0;
  int w = 0, h = 0, max = 0, used = 0;
  if (sscanf(pnm.c_str(), "P%c %d %d %d%n", &kind, &w, &h, &max, &used) != 4 || max != 255 ||
      (kind != '6' && kind != '5'))
    return p;
  const int n = kind == '6' ? 3 : 1;
  const size_t start = (size_t)used + 1;
  if (pnm.size() < start + (size_t)w * h * n) return p;
  p.w = w, p.h = h;
  p.px.resize((size_t)w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint8_t *s = (const uint8_t *)pnm.data() + start + ((size_t)y * w + x) * n;
      uint8_t *d = p.row(h - 1 - y) + x * 4;
      d[0] = s[n - 1], d[1] = s[n == 3 ? 1 : 0], d[2] = s[0], d[3] = 255;
    }
  return p;
}

// What a host tool prints for one file ("TOOL 'FILE'" run on the host); empty on failure.
inline std::string HostOutput(const std::string &tool, const std::string &file) {
  const std::string out = file + ".out";
  if (!hostcmd::Run(tool + " '" + hostcmd::HostPath(file) + "'", out)) return "";
  return ReadAll(out);
}

// What a host command ("IN" the file) prints as PPM, as a picture; empty on failure.
inline tgafiles::Picture ReadWithTool(const std::string &command, const std::string &file) {
  std::string cmd = command;
  const std::string host = "'" + hostcmd::HostPath(file) + "'";
  for (size_t at; (at = cmd.find("IN")) != std::string::npos;) cmd.replace(at, 2, host);
  const std::string out = file + ".ref.ppm";
  // PBM and PGM come out as PPM, so that one parser serves every reader.
  if (!hostcmd::Run(cmd + " | ppmtoppm", out, ui::kWait)) return {};
  return ParsePnm(ReadAll(out));
}

// Makes `file` from the picture with a host command ("SRC" the PPM source).
inline bool MakeWithTool(const std::string &command, const tgafiles::Picture &p, const std::string &file) {
  const std::string src = file + ".src.ppm";
  if (!WritePpm(src, p)) return false;
  std::string cmd = command;
  for (size_t at; (at = cmd.find("SRC")) != std::string::npos;) cmd.replace(at, 3, "'" + hostcmd::HostPath(src) + "'");
  return hostcmd::Run(cmd, file, 60000);
}

// The picture as a 24-bit Targa file written by netpbm's ppmtotga (run-length
// packed unless plain); its PPM source is not left beside it.
inline bool MakeTarga(const tgafiles::Picture &p, const std::string &file, bool plain = false) {
  const bool made = MakeWithTool(plain ? "ppmtotga -rgb -norle SRC" : "ppmtotga -rgb SRC", p, file);
  DeleteFileA((file + ".src.ppm").c_str());
  return made;
}

// The picture with its alpha as a 32-bit Targa file written by netpbm's
// pamtotga; its PAM source is not left beside it.
inline bool MakeTargaWithAlpha(const tgafiles::Picture &p, const std::string &file) {
  const std::string pam = file + ".pam";
  std::string s = "P7\nWIDTH " + std::to_string(p.w) + "\nHEIGHT " + std::to_string(p.h) +
                  "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  for (int y = p.h - 1; y >= 0; y--)
    for (int x = 0; x < p.w; x++) {
      const uint8_t *c = p.row(y) + x * 4;
      s += (char)c[2], s += (char)c[1], s += (char)c[0], s += (char)c[3];
    }
  const bool made = WriteAll(pam, s) && hostcmd::Run("pamtotga '" + hostcmd::HostPath(pam) + "'", file);
  DeleteFileA(pam.c_str());
  return made;
}

// The picture a netpbm converter to PPM (tgatoppm, bmptoppm, tifftopnm) reads
// from a file; empty (w 0) when it cannot.
inline tgafiles::Picture ReadWithNetpbm(const std::string &file, const char *tool = "tgatoppm") {
  return ReadWithTool(std::string(tool) + " IN", file);
}

// A picture of `colours` random colours (0: every pixel random); with cube,
// every sample a multiple of 51 (the colours of the 216-colour cube).
inline tgafiles::Picture MakeColours(int w, int h, int colours, uint32_t seed, bool cube = false) {
  tgafiles::Picture p;
  p.w = w, p.h = h;
  p.px.resize((size_t)w * h * 4);
  uint32_t s = seed * 2654435761u + 11;
  auto next = [&] { return (uint8_t)((s = s * 1664525u + 1013904223u) >> 24); };
  std::vector<uint8_t> table((size_t)(colours > 0 ? colours : 1) * 3);
  for (auto &v : table) v = cube ? (uint8_t)(next() % 6 * 51) : next();
  for (size_t i = 0; i < (size_t)w * h; i++) {
    uint8_t *d = &p.px[i * 4];
    if (colours > 0) {
      const uint8_t *c = &table[(size_t)(((unsigned)next() << 8 | next()) % (unsigned)colours) * 3];
      d[0] = c[0], d[1] = c[1], d[2] = c[2];
    } else {
      d[0] = next(), d[1] = next(), d[2] = next();
    }
    d[3] = 255;
  }
  return p;
}

// A netpbm picture's samples after its header ("P5" one, "P6" three a pixel,
// maxval 255), top row first; comment lines in the header (ImageMagick
// writes one) are skipped. Empty when it is not that kind, w by h.
inline std::vector<uint8_t> PnmSamples(const std::string &bytes, const char *magic, int w, int h) {
  size_t at = 0;
  auto field = [&]() {
    for (;;) {
      while (at < bytes.size() && isspace((unsigned char)bytes[at])) at++;
      if (at < bytes.size() && bytes[at] == '#') {
        at = bytes.find('\n', at);
        if (at == std::string::npos) at = bytes.size();
        continue;
      }
      const size_t from = at;
      while (at < bytes.size() && !isspace((unsigned char)bytes[at])) at++;
      return bytes.substr(from, at - from);
    }
  };
  const std::string m = field(), fw = field(), fh = field(), max = field();
  if (m != magic || fw != std::to_string(w) || fh != std::to_string(h) || max != "255") return {};
  const size_t n = (size_t)w * h * (magic[1] == '6' ? 3 : 1), start = at + 1;
  if (bytes.size() < start + n) return {};
  return std::vector<uint8_t>(bytes.begin() + (ptrdiff_t)start, bytes.begin() + (ptrdiff_t)(start + n));
}

// A Targa file's grey samples as netpbm reads them.
inline std::vector<uint8_t> TgaGrey(const std::string &tga, int w, int h) {
  const std::string out = tga + ".pgm";
  if (!hostcmd::Run("tgatoppm '" + hostcmd::HostPath(tga) + "' | ppmtopgm", out)) return {};
  return PnmSamples(ReadAll(out), "P5", w, h);
}

// A 32-bit Targa file's colours and alpha as netpbm's tgatoppm reads them;
// empty (w 0) when it cannot.
inline tgafiles::Picture ReadTargaWithAlpha(const std::string &file) {
  tgafiles::Picture p = ReadWithNetpbm(file);
  const std::string alpha = hostcmd::HostPath(file + ".alpha.pgm"), out = file + ".a.pgm";
  if (!p.w || !hostcmd::Run("tgatoppm -alphaout='" + alpha + "' '" + hostcmd::HostPath(file) +
                                "' > /dev/null && cat '" + alpha + "'",
                            out))
    return {};
  const std::vector<uint8_t> a = PnmSamples(ReadAll(out), "P5", p.w, p.h);
  if (a.size() != (size_t)p.w * p.h) return {};
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) p.row(p.h - 1 - y)[x * 4 + 3] = a[(size_t)y * p.w + x];
  return p;
}

}  // namespace libfiles
