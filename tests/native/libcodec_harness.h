// Shared steps of the tests of the image-format library's codecs: a whole
// decode into an RGB (or RGB and alpha) picture that checks the sink's
// contract, a write from a picture, the outside tools' reading, and the
// truncation sweep. Header only; native tests only.
#pragma once
#include "codecs/library/libcodec.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

struct LibDecoded {
  int code = -999;
  LibImageInfo info{};
  PnmImage image;     // RGB, or RGB and alpha when the rows came as LPF_RGBA
  std::string fault;  // a breach of the sink's contract
};

// Reads a file through the codec. Rows must come once each, within the height.
inline LibDecoded LibDecode(const LibCodec &codec, const std::vector<uint8_t> &bytes, int page = 0,
                            bool headerOnly = false) {
  struct Ctx {
    LibDecoded *d;
    std::vector<int> seen;
  };
  LibDecoded d;
  Ctx ctx{&d, {}};
  LibImageSink sink;
  sink.ctx = &ctx;
  sink.header = [](void *c, const LibImageInfo *info) {
    Ctx *x = (Ctx *)c;
    x->d->info = *info;
    if (info->width < 1 || info->height < 1 || info->width > 1 << 16 || info->height > 1 << 16) {
      x->d->fault = "bad size in header";
      return -100;
    }
    x->d->image.width = info->width, x->d->image.height = info->height;
    x->d->image.channels = info->form == LPF_RGBA ? 4 : 3;
    x->d->image.pixels.assign((size_t)info->width * info->height * x->d->image.channels, 0);
    x->seen.assign(info->height, 0);
    return 0;
  };
  sink.row = [](void *c, int32_t y, const uint8_t *p) {
    Ctx *x = (Ctx *)c;
    LibDecoded *d = x->d;
    if (y < 0 || y >= d->image.height || x->seen[y]++) {
      d->fault = "row " + std::to_string(y) + " out of range or repeated";
      return -100;
    }
    uint8_t *o = d->image.row(y);
    const int ch = d->image.channels;
    for (int i = 0; i < d->image.width; i++, o += ch) {
      switch (d->info.form) {
        case LPF_INDEX:
          if (p[i] >= d->info.paletteSize) {
            d->fault = "index beyond the palette";
            return -100;
          }
          memcpy(o, d->info.palette[p[i]], 3);
          break;
        case LPF_GREY: o[0] = o[1] = o[2] = p[i]; break;
        case LPF_RGB: memcpy(o, p + 3 * i, 3); break;
        case LPF_RGBA: memcpy(o, p + 4 * i, 4); break;
        default: d->fault = "unknown form"; return -100;
      }
    }
    return 0;
  };
  MemoryFile m;
  m.bytes = bytes;
  LibReadOptions opt{};
  opt.page = page;
  opt.headerOnly = headerOnly;
  d.code = codec.read(m.io(), &opt, &sink);
  if (d.code == 0 && !headerOnly)
    for (size_t y = 0; y < ctx.seen.size(); y++)
      if (!ctx.seen[y]) d.fault = "row " + std::to_string(y) + " never delivered";
  return d;
}

// A picture in a form the writers take: pixels `bytes` a pixel (1, 3 or 4), top first.
struct LibPicture {
  LibImageInfo info{};
  std::vector<uint8_t> pixels;
};

inline LibPicture MakeLibPicture(int w, int h, int form, int fileBits, int colors, uint32_t seed) {
  LibPicture p;
  p.info.width = w, p.info.height = h, p.info.form = form, p.info.fileBits = fileBits;
  p.info.transparentIndex = -1, p.info.pages = 1;
  const int bytes = form == LPF_RGB ? 3 : form == LPF_RGBA ? 4 : 1;
  PnmImage noise = MakeTestImage(w, h, bytes, form == LPF_INDEX ? 0 : colors, seed);
  p.pixels = noise.pixels;
  if (form == LPF_INDEX) {
    p.info.paletteSize = colors;
    PnmImage pal = MakeTestImage(colors, 1, 3, 0, seed + 7);
    memcpy(p.info.palette, pal.pixels.data(), (size_t)colors * 3);
    for (auto &v : p.pixels) v = (uint8_t)(v % colors);
  }
  return p;
}

// What a picture looks like as RGB (with alpha for LPF_RGBA).
inline PnmImage LibPictureRgb(const LibPicture &p) {
  PnmImage img;
  img.width = p.info.width, img.height = p.info.height;
  img.channels = p.info.form == LPF_RGBA ? 4 : 3;
  img.pixels.resize((size_t)img.width * img.height * img.channels);
  const size_t n = (size_t)img.width * img.height;
  for (size_t i = 0; i < n; i++) {
    uint8_t *o = &img.pixels[i * img.channels];
    switch (p.info.form) {
      case LPF_INDEX: memcpy(o, p.info.palette[p.pixels[i]], 3); break;
      case LPF_GREY: o[0] = o[1] = o[2] = p.pixels[i]; break;
      case LPF_RGB: memcpy(o, &p.pixels[i * 3], 3); break;
      default: memcpy(o, &p.pixels[i * 4], 4); break;
    }
  }
  return img;
}

inline std::vector<uint8_t> LibEncode(const LibCodec &codec, const LibPicture &p, int compression, int *code) {
  struct Ctx {
    const LibPicture *p;
    int bytes;
  } ctx{&p, p.info.form == LPF_RGB ? 3 : p.info.form == LPF_RGBA ? 4 : 1};
  LibImageSource src;
  src.ctx = &ctx;
  src.row = [](void *c, int32_t y) -> const uint8_t * {
    Ctx *x = (Ctx *)c;
    if (y < 0 || y >= x->p->info.height) return nullptr;
    return x->p->pixels.data() + (size_t)y * x->p->info.width * x->bytes;
  };
  LibWriteOptions opt{};
  opt.compression = compression;
  MemoryFile m;
  *code = codec.write(m.io(), &p.info, &src, &opt);
  return m.bytes;
}

// An outside tool's reading of a file: `command` with %s for the path, which
// prints a PNM or PAM image.
inline bool ToolRead(const std::string &command, const std::string &path, PnmImage *img) {
  std::string cmd = command;
  size_t at = cmd.find("%s");
  if (at != std::string::npos) cmd.replace(at, 2, "'" + path + "'");
  std::string out;
  if (!RunCapture(cmd + " 2>/dev/null", &out)) return false;
  return ParsePnm(std::vector<uint8_t>(out.begin(), out.end()), img);
}

// ImageMagick's reading as RGB ("FMT:" names the coder).
inline bool MagickReadRgb(const std::string &coder, const std::string &path, PnmImage *img) {
  return ToolRead("convert " + coder + "%s -alpha off -depth 8 -type truecolor pam:-", path, img) &&
         (img->channels == 3 || (*img = ToRgb(*img), true));
}

// Every cut of a valid file shorter than `keep` must fail (never crash or
// hang); cuts are taken at a spread of lengths.
inline void ExpectTruncationsFail(const LibCodec &codec, const std::vector<uint8_t> &file, size_t keep,
                                  const std::string &name) {
  std::vector<size_t> cuts = {0, 1, 2, 5, 9, 16, 31, 33};
  for (size_t k = 1; k <= 24; k++) cuts.push_back(keep * k / 25);
  cuts.push_back(keep > 0 ? keep - 1 : 0);
  for (size_t cut : cuts) {
    if (cut >= keep || cut >= file.size()) continue;
    std::vector<uint8_t> part(file.begin(), file.begin() + cut);
    LibDecoded d = LibDecode(codec, part);
    EXPECT_NE(d.code, 0) << name << " cut at " << cut << " of " << file.size();
    EXPECT_EQ(d.fault, "") << name << " cut at " << cut;
  }
}
