# The image-format library's portable codecs (JPEG, GIF, PCX, ...), built into
# accuimr5.dll and natively for their tests and fuzz targets. A list a group.

# GIF, PCX, DCX, TIFF
list(APPEND ZADIRI_PORTABLE_SOURCES
  codecs/library/libcore.cpp
  codecs/library/gifcodec.cpp
  codecs/library/pcxcodec.cpp
  codecs/library/tiflib.cpp
  codecs/library/tgalib.cpp
  codecs/library/bmplib.cpp
)

# Sun raster, XBM, XPM, XWD, ICO, MacPaint, GEM IMG, PICT, PSD, CALS
list(APPEND ZADIRI_PORTABLE_SOURCES
  codecs/library/librast.cpp
  codecs/library/sunras.cpp
  codecs/library/xbm.cpp
  codecs/library/xpm.cpp
  codecs/library/xwd.cpp
  codecs/library/ico.cpp
  codecs/library/macpaint.cpp
  codecs/library/gemimg.cpp
  codecs/library/pict.cpp
  codecs/library/psd.cpp
  codecs/library/cals.cpp
)

# JPEG
list(APPEND ZADIRI_PORTABLE_SOURCES
  codecs/library/jpegread.cpp
  codecs/library/jpegwrite.cpp
  codecs/library/jpegkernels.cpp)
