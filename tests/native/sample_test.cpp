// The densitometer's sampling kernels against plain references written
// here: sorted copies for the median, counted pixels for the most frequent,
// rounded sums for the average; fed a row at a time as the readout feeds them.
#include "paint/compose/sample.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

// Vectors compare byte by byte from the first, which gives the map in Reference its order and so
// settles ties.
typedef std::vector<uint8_t> Pixel;

// The kernel over rows of width pixels.
Pixel Sampled(const std::vector<Pixel> &pixels, int bytes, int method, int width) {
  // One key per pixel is the room the most frequent method needs. The buffer has to outlive the
  // accumulator's use of it, up to the result.
  std::vector<uint64_t> keys(pixels.size());
  SampleAccumulator a;
  EXPECT_EQ(SampleBegin(&a, bytes, method, keys.data(), keys.size(), pixels.size()), 0);
  for (size_t i = 0; i < pixels.size(); i += (size_t)width) {
    std::vector<uint8_t> row;
    // The last row may be shorter than width, so the count handed over comes from the bytes
    // gathered: four pixels at width 3 go in as three and one.
    for (size_t j = i; j < std::min(pixels.size(), i + (size_t)width); j++)
      row.insert(row.end(), pixels[j].begin(), pixels[j].end());
    SampleAddRow(&a, row.data(), (int)(row.size() / (size_t)bytes));
  }
  Pixel out((size_t)bytes);
  EXPECT_EQ(SampleResult(&a, out.data()), 1);
  return out;
}

Pixel Reference(const std::vector<Pixel> &pixels, int bytes, int method) {
  const size_t n = pixels.size();
  Pixel out((size_t)bytes);
  if (method == SAMPLE_FREQUENT) {
    std::map<Pixel, int> seen;  // ordered by the bytes from the first
    for (const Pixel &p : pixels) seen[p]++;
    int best = 0;
    // The map runs from the smallest pixel up and a later one must have a strictly higher count to
    // win, so a tie stays with the smaller pixel.
    for (const auto &e : seen)
      if (e.second > best) best = e.second, out = e.first;
    return out;
  }
  for (int c = 0; c < bytes; c++) {
    std::vector<int> v;
    for (const Pixel &p : pixels) v.push_back(p[(size_t)c]);
    if (method == SAMPLE_MEDIAN) {
      std::sort(v.begin(), v.end());
      // For an even count this is the upper of the two middle values: index 2 of four. Each byte
      // is sorted by itself, so the result may be a pixel that was never there.
      out[(size_t)c] = (uint8_t)v[n / 2];
    } else {
      long sum = 0;
      for (int x : v) sum += x;
      // Half the count is added before dividing, so 1 and 2 give (3 + 1) / 2 = 2, while a single 1
      // among three gives (1 + 1) / 3 = 0.
      out[(size_t)c] = (uint8_t)((sum + (long)n / 2) / (long)n);
    }
  }
  return out;
}

}  // namespace

TEST(Sample, TheCasesThatPinTheMethods) {
  struct Case {
    const char *what;
    int method;
    std::vector<Pixel> pixels;
    Pixel want;
  } cases[] = {
      {"median of four is the upper middle", SAMPLE_MEDIAN, {{10}, {40}, {20}, {30}}, {30}},
      {"median per byte need not be a pixel", SAMPLE_MEDIAN, {{1, 9}, {2, 8}, {3, 7}}, {2, 8}},
      {"average rounds half up", SAMPLE_AVERAGE, {{1}, {2}}, {2}},
      {"average of 255s", SAMPLE_AVERAGE, {{255, 0}, {255, 0}, {255, 1}}, {255, 0}},
      {"a tie goes to the smaller first byte", SAMPLE_FREQUENT, {{9, 0}, {3, 200}, {9, 0}, {3, 200}}, {3, 200}},
      {"a tie decided at a later byte", SAMPLE_FREQUENT, {{5, 7, 1}, {5, 6, 9}, {5, 7, 1}, {5, 6, 9}}, {5, 6, 9}},
      {"the longest run wins over smaller pixels", SAMPLE_FREQUENT, {{0, 0}, {8, 8}, {8, 8}, {1, 1}}, {8, 8}},
      {"one pixel is itself", SAMPLE_FREQUENT, {{4, 3, 2, 1, 0}}, {4, 3, 2, 1, 0}},
  };
  for (const Case &c : cases) {
    const int bytes = (int)c.want.size();
    // Kernel and reference are both held to the values worked out by hand, so that the random test
    // below does not rest on an unchecked reference.
    EXPECT_EQ(Sampled(c.pixels, bytes, c.method, 3), c.want) << c.what;
    EXPECT_EQ(Reference(c.pixels, bytes, c.method), c.want) << c.what << " (the reference)";
  }
}

TEST(Sample, RandomSquaresMatchThePlainReference) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; round++) {
    // Pixels have 1 to 5 bytes, the side is odd from 1 to 11, and the rows are no wider than the
    // side.
    const int bytes = 1 + (int)(rng() % 5), side = 1 + 2 * (int)(rng() % 6), width = 1 + (int)(rng() % (unsigned)side);
    const int levels = 1 + (int)(rng() % 4);  // few levels: ties and runs happen
    std::vector<Pixel> pixels((size_t)side * (size_t)width);
    for (Pixel &p : pixels) {
      p.resize((size_t)bytes);
      // Four levels stands for fully random bytes. Fewer give multiples of 80, such as 0, 80 and
      // 160 for three, and a single level makes all pixels equal.
      for (uint8_t &v : p) v = (uint8_t)(levels == 4 ? rng() : rng() % (unsigned)levels * 80);
    }
    for (int method : {SAMPLE_AVERAGE, SAMPLE_MEDIAN, SAMPLE_FREQUENT})
      ASSERT_EQ(Sampled(pixels, bytes, method, width), Reference(pixels, bytes, method))
          << "round " << round << " method " << method;
  }
}

TEST(Sample, RefusesWhatItCannotHold) {
  SampleAccumulator a;
  uint64_t keys[4];
  // Nine bytes per pixel are refused even for the average, which needs no keys, and so are zero
  // bytes.
  EXPECT_EQ(SampleBegin(&a, 9, SAMPLE_AVERAGE, nullptr, 0, 1), -1);
  EXPECT_EQ(SampleBegin(&a, 0, SAMPLE_AVERAGE, nullptr, 0, 1), -1);
  EXPECT_EQ(SampleBegin(&a, 4, SAMPLE_FREQUENT, nullptr, 0, 9), -1);
  // The keys must cover the pixels announced: four do not hold nine, and the refusal comes at the
  // start, before any row is added.
  EXPECT_EQ(SampleBegin(&a, 4, SAMPLE_FREQUENT, keys, 4, 9), -1);
  // Median and average need no buffer; nothing added gives no result.
  ASSERT_EQ(SampleBegin(&a, 4, SAMPLE_MEDIAN, nullptr, 0, 9), 0);
  uint8_t out[4];
  EXPECT_EQ(SampleResult(&a, out), 0);
}
