# The program's own drivers: the Windows glue over the own codecs (Targa,
# TIFF, BMP, IFF, the line-planar formats).
list(APPEND ZADIRI_WIN_SOURCES
  formats/drivers/tgadriver.cpp
  formats/drivers/ownglue.cpp
  formats/drivers/tifdriver.cpp
  formats/drivers/bmpdriver.cpp
  formats/drivers/iffdriver.cpp
  formats/drivers/lpdrivers.cpp
)
