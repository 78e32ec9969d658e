list(APPEND ZADIRI_PORTABLE_SOURCES
  formats/codec.cpp
  formats/dither.cpp
  formats/bmpcodec.cpp
  formats/iffcodec.cpp
  formats/lineplanar.cpp
  formats/drascodec.cpp
  formats/sctcodec.cpp
  formats/tgacodec.cpp
  formats/tifcodec.cpp
  formats/tifcompress.cpp
  formats/tifpixels.cpp
  formats/tifwrite.cpp
)
