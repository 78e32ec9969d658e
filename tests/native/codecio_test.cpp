// The codecs' buffered reader and writer: byte order, seeking inside and
// outside the buffer, and failure that stays once a read came up short.
#include "codecs/codec.h"
#include <gtest/gtest.h>

TEST(CodecReader, ByteOrderSeekAndStickyFailure) {
  MemoryFile m;
  for (int i = 0; i < 100; i++) m.bytes.push_back((uint8_t)i);
  CodecReader r;
  r.init(m.io(), 16);  // a small buffer, so seeks leave it
  EXPECT_EQ(r.u8(), 0);
  EXPECT_EQ(r.le16(), 0x0201);
  EXPECT_EQ(r.be16(), 0x0304);
  EXPECT_EQ(r.le32(), 0x08070605u);
  EXPECT_EQ(r.be32(), 0x090A0B0Cu);
  EXPECT_EQ(r.tell(), 13);
  ASSERT_TRUE(r.seek(90));
  EXPECT_EQ(r.u8(), 90);
  ASSERT_TRUE(r.seek(2));  // backwards, outside the buffer
  EXPECT_EQ(r.u8(), 2);
  ASSERT_TRUE(r.skip(50));
  EXPECT_EQ(r.u8(), 53);
  EXPECT_FALSE(r.failed);
  uint8_t tail[60];
  EXPECT_EQ(r.read(tail, sizeof tail), 46u);  // only 46 bytes are left
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(tail[45], 99);
  EXPECT_EQ(tail[46], 0);  // the rest is zero-filled
  EXPECT_EQ(r.le32(), 0u);
  EXPECT_TRUE(r.failed);
}

TEST(CodecWriter, WritesThroughItsBufferAndSeeks) {
  MemoryFile m;
  CodecWriter w;
  w.init(m.io(), 16);
  for (int i = 0; i < 40; i++) w.u8((uint8_t)i);
  w.le32(0x11223344);
  w.be16(0xABCD);
  EXPECT_EQ(w.tell(), 46);
  ASSERT_TRUE(w.seek(0));
  w.be32(0xDEADBEEF);
  ASSERT_TRUE(w.flush());
  ASSERT_EQ(m.bytes.size(), 46u);
  EXPECT_EQ(m.bytes[0], 0xDE);
  EXPECT_EQ(m.bytes[4], 4);
  EXPECT_EQ(m.bytes[40], 0x44);
  EXPECT_EQ(m.bytes[44], 0xAB);
}

TEST(Checked, SizesOverflowIsCaught) {
  size_t out;
  EXPECT_FALSE(CheckedMul(SIZE_MAX / 2 + 1, 2, &out));
  EXPECT_TRUE(CheckedMul(1000, 1000, &out));
  EXPECT_EQ(out, 1000000u);
  EXPECT_TRUE(RowBytes(9, 1, &out));
  EXPECT_EQ(out, 2u);
  EXPECT_FALSE(RowBytes(-1, 8, &out));
  EXPECT_FALSE(RowBytes(INT64_MAX, 32, &out));
  EXPECT_FALSE(DimensionsOk(0, 5));
  EXPECT_FALSE(DimensionsOk(kMaxCodecWidth + 1, 5));
  EXPECT_TRUE(DimensionsOk(kMaxCodecWidth, kMaxCodecHeight));
}
