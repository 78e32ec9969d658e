list(APPEND ZADIRI_PORTABLE_SOURCES
  formats/codec.cpp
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
list(APPEND ZADIRI_WIN_SOURCES
  formats/drivers.cpp
  formats/fileio.cpp
  formats/imagefile.cpp
  formats/registry.cpp
  formats/tgadriver.cpp
  formats/ownglue.cpp
  formats/tifdriver.cpp
  formats/bmpdriver.cpp
  formats/dib.cpp
  formats/iffdriver.cpp
  formats/lpdrivers.cpp
)
