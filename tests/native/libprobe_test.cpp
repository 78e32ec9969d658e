// The library recognises formats by content: every saved corpus file of the
// library's readers is claimed first, in the order of the codec list, by its
// own codec's probe, whatever its name.
#include "codecs/library/libcodec.h"
#include "tests/native/pnm_util.h"
#include <gtest/gtest.h>
#include <filesystem>

namespace {

#define LIB_CODEC(name) &name,
const LibCodec *const kCodecs[] = {
#include "codecs/library/libcodecs.inc"
};
#undef LIB_CODEC

TEST(LibProbe, EachCorpusFileIsClaimedByItsOwnCodec) {
  const struct {
    const char *folder;
    const LibCodec *codec;
  } corpora[] = {{"sunras", &kLibSunRaster}, {"xbm", &kLibXbm},           {"xpm", &kLibXpm},       {"xwd", &kLibXwd},
                 {"ico", &kLibIco},          {"macpaint", &kLibMacPaint}, {"gemimg", &kLibGemImg}, {"pict", &kLibPict},
                 {"psd", &kLibPsd},          {"cals", &kLibCals}};
  int files = 0;
  for (auto &c : corpora)
    for (const auto &entry : std::filesystem::directory_iterator(std::string("tests/corpus/") + c.folder)) {
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(ReadFileBytes(entry.path().string(), &bytes));
      // The least a probe is shown, and more; PICT's version opcode lies at
      // byte 522, past the least.
      for (size_t shown : {512, 4096}) {
        if (shown == 512 && c.codec == &kLibPict) continue;
        const size_t n = bytes.size() < shown ? bytes.size() : shown;
        const LibCodec *first = nullptr;
        for (const LibCodec *k : kCodecs)
          if (k->probe && k->read && k->probe(bytes.data(), n, (int64_t)bytes.size())) {
            first = k;
            break;
          }
        EXPECT_EQ(first, c.codec) << entry.path() << " shown " << n << " bytes, claimed by "
                                  << (first ? first->name : "none");
      }
      files++;
    }
  EXPECT_GT(files, 0);
}

}  // namespace
