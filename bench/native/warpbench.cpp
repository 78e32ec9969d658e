// The warp's two passes on a PPM, as the warp task runs them (rows, then the
// columns of the intermediate picture, each thread with samples of its own),
// in B bands (default: every processor), and the result written as a PPM.
// Modes: "plain" and "phong" warp through a 10x10 mesh whose inner points
// are moved, Horz and Vert; "double" enlarges twice through a 1x1 mesh.
// "points W H" prints the moved mesh's control points for ImageMagick's
// -distort Shepards (grid position, then moved position); "map W H OUT"
// writes the map of the same mesh for libvips' mapim. Prints the seconds of
// the passes alone.
//   warpbench IN.ppm OUT.ppm MODE [BANDS]
//   warpbench points W H
//   warpbench map W H OUT.raw
#include "bench/native/benchio.h"
#include "geometry/warp/warp.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// The mesh over a w x h picture, its target tw x th.
void MakeMesh(WarpMesh &m, int w, int h, bool moved, bool phong) {
  m = {};
  m.columns = m.rows = moved ? 10 : 1;
  m.flags = WARP_HORZ | WARP_VERT | (phong ? WARP_SHADE : 0);
  m.depthHigh = m.depthLow = 100;
  m.lightAngleH = 20;
  m.fill = 30, m.main = 70, m.highlightValue = 20, m.gloss = 500;
  m.shadeType = WARP_PHONG;
  AllocWarpArrays(&m);
  const int32_t rect[4] = {0, 0, w - 1, h - 1};
  InitWarpMeshGrid(&m, rect);
  if (moved)
    for (int r = 1; r < 10; r++)
      for (int c = 1; c < 10; c++) {
        WarpPointInfo &p = m.pointInfo[r * 11 + c];
        p.x += (int32_t)(w / 40.0 * std::sin(r * 1.3 + c * 0.7));
        p.y += (int32_t)(h / 40.0 * std::cos(c * 1.1 - r * 0.5));
      }
  UpdateWarpMeshSplines(&m);
}

// The mean of the source positions a line's sixteen samples picked for each
// of its length pixels (-1 where none did). The pass ran on pixels that hold
// their own position plus one, four bytes each, so its sample lines hold the
// picks; a line placed alone leaves lines 1 to 3 as they were, marked.
void MeanPicks(uint8_t *const samples[4], int length, bool alone, float *out, size_t stride) {
  for (int x = 0; x < length; x++) {
    double sum = 0;
    int n = 0;
    for (int s = 0; s < (alone ? 1 : 4); s++)
      for (int q = 0; q < 4; q++) {
        uint32_t v;
        std::memcpy(&v, samples[s] + (size_t)(4 * x + q) * 4, 4);
        if (v) sum += v - 1.0, n++;
      }
    out[(size_t)x * stride] = n ? (float)(sum / n) : -1.0f;
  }
}

// The source position each target pixel of the moved mesh takes its value
// from, as the two passes place it: (x, y) as two little-endian floats a
// pixel, rows top first, a raw 2-band float image for libvips.
int WriteMap(int w, int h, const char *path) {
  WarpMesh mesh;
  MakeMesh(mesh, w, h, true, false);
  const int wide = std::max(w, h);
  std::vector<uint8_t> line((size_t)wide * 4), bytes[4];
  uint8_t *samples[4];
  for (int s = 0; s < 4; s++) bytes[s].resize((size_t)wide * 16), samples[s] = bytes[s].data();
  const auto positions = [&](int n) {
    for (uint32_t k = 0; k < (uint32_t)n; k++) {
      const uint32_t v = k + 1;
      std::memcpy(&line[(size_t)k * 4], &v, 4);
    }
    std::memset(samples[1], 0xFF, 4);
  };
  const auto alone = [&] { return samples[1][0] == 0xFF && samples[1][1] == 0xFF && samples[1][2] == 0xFF; };
  // Rows: the source x of each pixel of each intermediate row.
  std::vector<float> across((size_t)w * h), down(h);
  for (int y = 0; y < h; y++) {
    positions(w);
    WarpRowPass(&mesh, line.data(), samples, w, w, y, 4);
    MeanPicks(samples, w, alone(), &across[(size_t)y * w], 1);
  }
  // Columns: the intermediate row of each target pixel, and the source x
  // there between the two rows about it.
  std::vector<float> map((size_t)w * h * 2);
  for (int x = 0; x < w; x++) {
    positions(h);
    WarpColumn(&mesh, line.data(), samples, h, h, x, 4);
    MeanPicks(samples, h, alone(), down.data(), 1);
    for (int y = 0; y < h; y++) {
      float *to = &map[((size_t)y * w + x) * 2];
      const float yi = down[(size_t)y];
      if (yi < 0) {
        to[0] = to[1] = -1.0f;
        continue;
      }
      const int y0 = std::min((int)yi, h - 1), y1 = std::min(y0 + 1, h - 1);
      const float f = yi - (float)y0, a = across[(size_t)y0 * w + x], b = across[(size_t)y1 * w + x];
      to[0] = a < 0 || b < 0 ? std::max(a, b) : a + (b - a) * f;
      to[1] = yi;
    }
  }
  FILE *f = fopen(path, "wb");
  const bool ok = f && fwrite(map.data(), sizeof(float), map.size(), f) == map.size();
  if (f) fclose(f);
  FreeWarpArrays(&mesh);
  return ok ? 0 : 1;
}

struct Lane {
  WarpMesh mesh;
  std::vector<uint8_t> bytes[4];
  uint8_t *samples[4];
  std::vector<ShadeSlot> slots[4];
  std::vector<uint8_t> column;
};

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 4 && std::string(argv[1]) == "points") {
    WarpMesh m;
    MakeMesh(m, atoi(argv[2]), atoi(argv[3]), true, false);
    for (int i = 0; i < 121; i++)
      printf("%d,%d %d,%d ", m.pointInfo[i].u, m.pointInfo[i].v, m.pointInfo[i].x, m.pointInfo[i].y);
    printf("\n");
    return 0;
  }
  if (argc >= 5 && std::string(argv[1]) == "map") return WriteMap(atoi(argv[2]), atoi(argv[3]), argv[4]);
  if (argc < 4) {
    fprintf(stderr, "usage: warpbench IN.ppm OUT.ppm plain|phong|double [BANDS]\n");
    return 2;
  }
  const std::string mode = argv[3];
  const int bands = argc > 4 ? atoi(argv[4]) : (int)std::max(1u, std::thread::hardware_concurrency());
  int w = 0, h = 0;
  std::vector<uint8_t> bgr;
  if (!ReadPpm(argv[1], &w, &h, &bgr, false)) {
    fprintf(stderr, "warpbench: cannot read %s\n", argv[1]);
    return 1;
  }
  const int scale = mode == "double" ? 2 : 1, tw = w * scale, th = h * scale, H = std::max(h, th);
  WarpMesh mesh;
  MakeMesh(mesh, tw, th, mode != "double", mode == "phong");
  if (mode == "phong") {
    mesh.shadeProc = ShadePhong;
    BuildPhongTable(&mesh, 1);
  }
  // Rows of four bytes, wide enough for a source row and a target row;
  // left uncleared (the row pass writes every byte the column pass reads),
  // so that its pages are first touched by the threads that fill them.
  const int wide = std::max(w, tw);
  std::unique_ptr<uint8_t[]> storeBytes(new uint8_t[(size_t)wide * H * 4]);
  uint8_t *const store = storeBytes.get();
  std::vector<Lane> lanes((size_t)bands);
  for (Lane &l : lanes) {
    l.mesh = mesh;
    for (int s = 0; s < 4; s++) {
      l.bytes[s].resize((size_t)std::max(tw, th) * 16);
      l.samples[s] = l.bytes[s].data();
      l.mesh.shadeSlots[s] = nullptr;
      if (mode == "phong") {
        l.slots[s].resize((size_t)WarpSlotCount(&mesh));
        l.mesh.shadeSlots[s] = l.slots[s].data();
      }
    }
    l.column.resize((size_t)H * 4 * 16);
  }
  auto run = [&](auto work, int count) {
    std::vector<std::thread> threads;
    for (int b = 1; b < bands; b++) threads.emplace_back(work, b, count * b / bands, count * (b + 1) / bands);
    work(0, 0, count / bands);
    for (std::thread &t : threads) t.join();
  };
  const double t0 = Now();
  // Rows: source row y (the picture's rows stepped to the target's height),
  // read as four-byte pixels, to row y of the store.
  run(
      [&](int b, int from, int to) {
        Lane &l = lanes[(size_t)b];
        for (int y = from; y < to; y++) {
          uint8_t *row = &store[(size_t)y * wide * 4];
          const uint8_t *in = &bgr[(size_t)(y / scale) * w * 3];
          for (int x = 0; x < w; x++) std::memcpy(row + 4 * x, in + 3 * x, 3), row[4 * x + 3] = 255;
          WarpRowPass(&l.mesh, row, l.samples, w, tw, y, 4);
        }
      },
      H);
  if (mode == "phong") {
    BuildPhongTable(&mesh, 3);
    for (Lane &l : lanes) l.mesh.phongTable = mesh.phongTable;
  }
  run(
      [&](int b, int from, int to) {
        Lane &l = lanes[(size_t)b];
        // Sixteen columns gathered and scattered at once, as the task does.
        const size_t bytes = (size_t)H * 4;
        for (int x0 = from; x0 < to; x0 += 16) {
          const int n = std::min(16, to - x0);
          GatherStripColumns(store, wide, x0, n, H, l.column.data(), bytes, 4);
          for (int k = 0; k < n; k++) WarpColumn(&l.mesh, l.column.data() + k * bytes, l.samples, H, th, x0 + k, 4);
          ScatterStripColumns(store, wide, x0, n, th, l.column.data(), bytes, 4);
        }
      },
      tw);
  const double t1 = Now();
  FILE *f = fopen(argv[2], "wb");
  if (!f) return 1;
  fprintf(f, "P6\n%d %d\n255\n", tw, th);
  std::vector<uint8_t> out((size_t)tw * 3);
  bool ok = true;
  for (int y = 0; y < th && ok; y++) {
    for (int x = 0; x < tw; x++) {
      const uint8_t *s = &store[((size_t)y * wide + x) * 4];
      out[(size_t)x * 3] = s[2], out[(size_t)x * 3 + 1] = s[1], out[(size_t)x * 3 + 2] = s[0];
    }
    ok = fwrite(out.data(), 1, out.size(), f) == out.size();
  }
  fclose(f);
  BuildPhongTable(&mesh, 0);
  printf("%.4f\n", t1 - t0);
  return ok ? 0 : 1;
}
