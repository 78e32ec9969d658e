// Shared helpers of the codec tests: running the outside tools that make and
// read fixtures, binary PNM/PAM images in a plain struct, whole files, and a
// temporary folder. Header only; native tests (POSIX) only.
#pragma once
#include <sys/wait.h>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

// An image of 8-bit samples, top row first, `channels` samples per pixel
// (1 grey, 2 grey and alpha, 3 RGB, 4 RGB and alpha). PBM files read as grey
// 0 (black) and 255 (white).
struct PnmImage {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;
  uint8_t *row(int y) { return pixels.data() + (size_t)y * width * channels; }
  const uint8_t *row(int y) const { return pixels.data() + (size_t)y * width * channels; }
};

// The rows our codecs deliver and take hold 1 byte a pixel (grey) or 3 or 4
// (blue, green, red, then alpha).
// A delivered row into a picture's row of `channels` samples (RGB, with the
// alpha as a fourth when there is one).
inline void FromCodecRow(const uint8_t *row, int bytesPerPixel, int width, uint8_t *out, int channels) {
  for (int x = 0; x < width; x++) {
    const uint8_t *p = row + (size_t)x * bytesPerPixel;
    uint8_t *o = out + (size_t)x * channels;
    if (bytesPerPixel == 1) {
      o[0] = o[1] = o[2] = p[0];
    } else {
      o[0] = p[2], o[1] = p[1], o[2] = p[0];
      if (channels == 4) o[3] = p[3];
    }
  }
}
// A picture's row (its first sample for grey) into a row for the codec; the
// fourth byte of a 4-byte pixel is alpha(x).
template <class Alpha>
void ToCodecRow(const uint8_t *src, int channels, int width, uint8_t *row, int bytesPerPixel, Alpha alpha) {
  for (int x = 0; x < width; x++) {
    const uint8_t *p = src + (size_t)x * channels;
    uint8_t *o = row + (size_t)x * bytesPerPixel;
    if (bytesPerPixel == 1) {
      o[0] = p[0];
    } else {
      o[0] = p[2], o[1] = p[1], o[2] = p[0];
      if (bytesPerPixel == 4) o[3] = alpha(x);
    }
  }
}

// Exit status of a shell command (-1 when it did not run or was killed).
inline int RunCommand(const std::string &cmd) {
  int rc = std::system(cmd.c_str());
  if (rc == -1 || !WIFEXITED(rc)) return -1;
  return WEXITSTATUS(rc);
}

// Runs a shell command and collects its standard output; true when it exits 0.
inline bool RunCapture(const std::string &cmd, std::string *out) {
  out->clear();
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
  int rc = pclose(p);
  return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

inline bool HaveTool(const char *name) {
  return RunCommand(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

inline bool HaveTools(std::initializer_list<const char *> tools) {
  for (const char *t : tools)
    if (!HaveTool(t)) return false;
  return true;
}

inline bool ReadFileBytes(const std::string &path, std::vector<uint8_t> *bytes) {
  bytes->clear();
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + n);
  fclose(f);
  return true;
}

inline bool WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// A new empty folder under the system's temporary folder; "" on failure.
inline std::string MakeTempDir(const char *prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

inline void RemoveDir(const std::string &dir) {
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

// A temporary folder that goes away with its contents.
struct TempFolder {
  std::string dir;
  explicit TempFolder(const char *prefix) : dir(MakeTempDir(prefix)) {}
  ~TempFolder() { RemoveDir(dir); }
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;
  std::string path(const std::string &name) const { return dir + "/" + name; }
};

// Binary PBM (P4), PGM (P5), PPM (P6) and PAM (P7) with maxval up to 255;
// 16-bit files and plain (text) ones are refused.
inline bool ParsePnm(const std::vector<uint8_t> &b, PnmImage *img) {
  size_t at = 0;
  auto skipSpace = [&] {
    while (at < b.size()) {
      if (b[at] == '#') {
        while (at < b.size() && b[at] != '\n') at++;
      } else if (isspace(b[at])) {
        at++;
      } else {
        break;
      }
    }
  };
  auto number = [&](int *v) {
    skipSpace();
    if (at >= b.size() || !isdigit(b[at])) return false;
    long n = 0;
    while (at < b.size() && isdigit(b[at]) && n < 1000000) n = n * 10 + (b[at++] - '0');
    *v = (int)n;
    return true;
  };
  if (b.size() < 3 || b[0] != 'P') return false;
  char kind = (char)b[1];
  at = 2;
  int w = 0, h = 0, maxval = 1, channels = 1;
  if (kind == '7') {
    // PAM: a header of keyword lines up to ENDHDR
    for (;;) {
      skipSpace();
      size_t end = at;
      while (end < b.size() && b[end] != '\n') end++;
      std::string line((const char *)b.data() + at, end - at);
      at = end;
      if (line.rfind("ENDHDR", 0) == 0) {
        at++;
        break;
      }
      if (at >= b.size()) return false;
      int v = 0;
      if (sscanf(line.c_str(), "WIDTH %d", &v) == 1)
        w = v;
      else if (sscanf(line.c_str(), "HEIGHT %d", &v) == 1)
        h = v;
      else if (sscanf(line.c_str(), "DEPTH %d", &v) == 1)
        channels = v;
      else if (sscanf(line.c_str(), "MAXVAL %d", &v) == 1)
        maxval = v;
    }
    if (channels < 1 || channels > 4) return false;
  } else {
    if (kind != '4' && kind != '5' && kind != '6') return false;
    if (!number(&w) || !number(&h)) return false;
    if (kind != '4' && !number(&maxval)) return false;
    if (at >= b.size()) return false;
    at++;  // the single white-space byte before the data
    channels = kind == '6' ? 3 : 1;
  }
  if (w <= 0 || h <= 0 || w > 1 << 16 || h > 1 << 16 || maxval < 1 || maxval > 255) return false;
  img->width = w;
  img->height = h;
  img->channels = channels;
  size_t samples = (size_t)w * h * channels;
  img->pixels.assign(samples, 0);
  if (kind == '4') {
    size_t rowBytes = ((size_t)w + 7) / 8;
    if (b.size() - at < rowBytes * h) return false;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        bool black = b[at + y * rowBytes + x / 8] & (0x80 >> (x & 7));
        img->pixels[(size_t)y * w + x] = black ? 0 : 255;
      }
    return true;
  }
  if (b.size() - at < samples) return false;
  for (size_t i = 0; i < samples; i++) {
    unsigned v = b[at + i];
    img->pixels[i] = (uint8_t)(maxval == 255 ? v : (v * 255 + maxval / 2) / maxval);
  }
  return true;
}

inline bool ReadPnm(const std::string &path, PnmImage *img) {
  std::vector<uint8_t> b;
  return ReadFileBytes(path, &b) && ParsePnm(b, img);
}

// Writes P5 (1 channel), P6 (3), or P7 (2 or 4) at maxval 255; with `bitmap`
// a 1-channel image is written as P4 (grey below 128 is black).
inline bool WritePnm(const std::string &path, const PnmImage &img, bool bitmap = false) {
  std::string head;
  char buf[160];
  std::vector<uint8_t> out;
  if (bitmap && img.channels == 1) {
    snprintf(buf, sizeof buf, "P4\n%d %d\n", img.width, img.height);
    head = buf;
    out.assign(head.begin(), head.end());
    size_t rowBytes = ((size_t)img.width + 7) / 8;
    for (int y = 0; y < img.height; y++) {
      std::vector<uint8_t> r(rowBytes, 0);
      for (int x = 0; x < img.width; x++)
        if (img.row(y)[x] < 128) r[x / 8] |= (uint8_t)(0x80 >> (x & 7));
      out.insert(out.end(), r.begin(), r.end());
    }
    return WriteFileBytes(path, out);
  }
  if (img.channels == 1 || img.channels == 3) {
    snprintf(buf, sizeof buf, "P%c\n%d %d\n255\n", img.channels == 1 ? '5' : '6', img.width, img.height);
  } else {
    snprintf(buf, sizeof buf, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n", img.width,
             img.height, img.channels, img.channels == 2 ? "GRAYSCALE_ALPHA" : "RGB_ALPHA");
  }
  head = buf;
  out.assign(head.begin(), head.end());
  out.insert(out.end(), img.pixels.begin(), img.pixels.end());
  return WriteFileBytes(path, out);
}

// Runs shell commands `jobs` at a time (each by its own sh, from a script file
// in `dir`); true when every one exits 0. Fixture tools cost a process start
// each, so large tables of them run side by side.
inline bool RunCommandsParallel(const std::vector<std::string> &commands, const std::string &dir, int jobs = 8) {
  std::string list = dir + "/commands.list";
  FILE *l = fopen(list.c_str(), "w");
  if (!l) return false;
  for (size_t i = 0; i < commands.size(); i++) {
    std::string script = dir + "/command" + std::to_string(i) + ".sh";
    std::vector<uint8_t> text(commands[i].begin(), commands[i].end());
    text.push_back('\n');
    if (!WriteFileBytes(script, text)) {
      fclose(l);
      return false;
    }
    fprintf(l, "%s\n", script.c_str());
  }
  fclose(l);
  if (commands.empty()) return true;
  return RunCommand("xargs -P " + std::to_string(jobs) + " -n 1 sh < " + list) == 0;
}

// A seeded test picture: `colors` distinct random colours scattered over the
// image (0: every sample random). Grey when channels is 1.
inline PnmImage MakeTestImage(int width, int height, int channels, int colors, uint32_t seed) {
  uint32_t s = seed * 2654435761u + 12345;
  auto next = [&] {
    s = s * 1664525u + 1013904223u;
    return (uint8_t)(s >> 24);
  };
  std::vector<uint8_t> table((size_t)(colors > 0 ? colors : 0) * channels);
  for (auto &v : table) v = next();
  PnmImage img;
  img.width = width, img.height = height, img.channels = channels;
  img.pixels.resize((size_t)width * height * channels);
  for (size_t p = 0; p < (size_t)width * height; p++) {
    if (colors > 0) {
      uint32_t k = (uint32_t)(next() << 8 | next()) % (uint32_t)colors;
      memcpy(&img.pixels[p * channels], &table[(size_t)k * channels], channels);
    } else {
      for (int c = 0; c < channels; c++) img.pixels[p * channels + c] = next();
    }
  }
  return img;
}

// The picture as RGB: grey samples copied to all three, a fourth dropped.
inline PnmImage ToRgb(const PnmImage &img) {
  if (img.channels == 3) return img;
  PnmImage out;
  out.width = img.width, out.height = img.height, out.channels = 3;
  out.pixels.resize((size_t)img.width * img.height * 3);
  for (size_t i = 0; i < (size_t)img.width * img.height; i++)
    for (int c = 0; c < 3; c++) out.pixels[3 * i + c] = img.pixels[i * img.channels + (img.channels >= 3 ? c : 0)];
  return out;
}

// Where two pictures first differ, for failure messages; "" when equal.
inline std::string Difference(const PnmImage &a, const PnmImage &b) {
  if (a.width != b.width || a.height != b.height || a.channels != b.channels)
    return "size " + std::to_string(a.width) + "x" + std::to_string(a.height) + "x" + std::to_string(a.channels) +
           " against " + std::to_string(b.width) + "x" + std::to_string(b.height) + "x" + std::to_string(b.channels);
  for (size_t i = 0; i < a.pixels.size(); i++)
    if (a.pixels[i] != b.pixels[i]) {
      size_t p = i / a.channels;
      return "pixel (" + std::to_string(p % a.width) + ", " + std::to_string(p / a.width) + ") channel " +
             std::to_string(i % a.channels) + ": " + std::to_string(a.pixels[i]) + " against " +
             std::to_string(b.pixels[i]);
    }
  return "";
}

// What a writer of 24-bit colour, 8-bit grey or the 6x6x6 colour cube must
// store for `src`, given the RGB picture its file reads back as (`read`):
// the picture, grey as (b + g + r + 2) / 3, and for the cube `read` itself
// once each sample is a cube level within one level of the picture (two when
// diffused). "" and *want set, or where the cube check fails.
inline std::string WrittenPicture(const PnmImage &src, const PnmImage &read, bool grey, bool cube, bool diffuse,
                                  PnmImage *want) {
  *want = ToRgb(src);
  std::vector<uint8_t> &w = want->pixels;
  if (grey)
    for (size_t i = 0; i < w.size(); i += 3)
      w[i] = w[i + 1] = w[i + 2] = (uint8_t)((w[i] + w[i + 1] + w[i + 2] + 2) / 3);
  if (cube) {
    if (read.pixels.size() != w.size()) return "cube picture of another size";
    for (size_t i = 0; i < w.size(); i++)
      if (read.pixels[i] % 51 != 0 || std::abs(read.pixels[i] - w[i]) > (diffuse ? 102 : 51))
        return "cube sample " + std::to_string(i) + ": " + std::to_string(read.pixels[i]) + " for " +
               std::to_string(w[i]);
    *want = read;
  }
  return "";
}
