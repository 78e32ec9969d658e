// One gtest failure per differing byte (the first three shown, with their
// pixel and byte) and one for the count: pictures of w pixels a row, pb bytes
// a pixel.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

inline void ExpectSameBytes(const std::vector<uint8_t> &got, const std::vector<uint8_t> &want, int w, int pb,
                            const std::string &what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  int wrong = 0;
  for (size_t i = 0; i < want.size(); i++)
    if (got[i] != want[i] && wrong++ < 3)
      ADD_FAILURE() << what << ": pixel " << i / pb % w << "," << i / pb / w << " byte " << i % pb << " is "
                    << (int)got[i] << ", want " << (int)want[i];
  EXPECT_EQ(wrong, 0) << what;
}
