# The image-format library's portable codecs, built into the library and
# natively for their tests and fuzz targets. Each group has its own list.

# GIF, PCX, DCX, TIFF
list(APPEND ZADIRI_PORTABLE_SOURCES)

# Sun raster, XBM, XPM, XWD, ICO, MacPaint, GEM IMG, PICT, PSD, CALS
list(APPEND ZADIRI_PORTABLE_SOURCES)

# JPEG
list(APPEND ZADIRI_PORTABLE_SOURCES)

# Photo CD
list(APPEND ZADIRI_PORTABLE_SOURCES platform/pcdlib/pcdcodec.cpp platform/pcdlib/libpcd.cpp)
