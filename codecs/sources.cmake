# The portable image codecs: bytes in through CodecIO, rows out, no windows.h.
# The program's own codecs here; the image-format library's and Photo CD's below.
list(APPEND ZADIRI_PORTABLE_SOURCES
  codecs/codec.cpp
  codecs/bmpcodec.cpp
  codecs/iffcodec.cpp
  codecs/lineplanar.cpp
  codecs/drascodec.cpp
  codecs/sctcodec.cpp
  codecs/tgacodec.cpp
  codecs/tifcodec.cpp
  codecs/tifcompress.cpp
  codecs/tifpixels.cpp
  codecs/tifwrite.cpp
)
include(codecs/library/sources.cmake)
include(codecs/photocd/sources.cmake)
