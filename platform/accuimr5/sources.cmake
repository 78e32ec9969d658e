# The image-format library's portable codecs, built into the library and
# natively for their tests and fuzz targets. Each group has its own list.

# GIF, PCX, DCX, TIFF
list(APPEND ZADIRI_PORTABLE_SOURCES
  platform/accuimr5/libcore.cpp
  platform/accuimr5/gifcodec.cpp
  platform/accuimr5/pcxcodec.cpp
  platform/accuimr5/tiflib.cpp
  platform/accuimr5/tgalib.cpp
  platform/accuimr5/bmplib.cpp
)

# Sun raster, XBM, XPM, XWD, ICO, MacPaint, GEM IMG, PICT, PSD, CALS
list(APPEND ZADIRI_PORTABLE_SOURCES
  platform/accuimr5/librast.cpp
  platform/accuimr5/sunras.cpp
  platform/accuimr5/xbm.cpp
  platform/accuimr5/xpm.cpp
  platform/accuimr5/xwd.cpp
  platform/accuimr5/ico.cpp
  platform/accuimr5/macpaint.cpp
  platform/accuimr5/gemimg.cpp
  platform/accuimr5/pict.cpp
  platform/accuimr5/psd.cpp
  platform/accuimr5/cals.cpp
)

# JPEG
list(APPEND ZADIRI_PORTABLE_SOURCES
  platform/accuimr5/jpegread.cpp
  platform/accuimr5/jpegwrite.cpp
  platform/accuimr5/jpegkernels.cpp)

# Photo CD
list(APPEND ZADIRI_PORTABLE_SOURCES platform/pcdlib/pcdcodec.cpp platform/pcdlib/libpcd.cpp)
