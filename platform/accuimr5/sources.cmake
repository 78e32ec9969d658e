# The image-format library's portable codecs, built into the library and
# natively for their tests and fuzz targets. Each group has its own list.

# GIF, PCX, DCX, TIFF
list(APPEND ZADIRI_PORTABLE_SOURCES)

# Sun raster, XBM, XPM, XWD, ICO, MacPaint, GEM IMG, PICT, PSD, CALS
list(APPEND ZADIRI_PORTABLE_SOURCES)

# JPEG
list(APPEND ZADIRI_PORTABLE_SOURCES
  platform/accuimr5/jpegread.cpp
  platform/accuimr5/jpegwrite.cpp
  platform/accuimr5/jpegkernels.cpp)

# Photo CD
list(APPEND ZADIRI_PORTABLE_SOURCES)
