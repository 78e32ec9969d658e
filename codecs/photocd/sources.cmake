# The Photo CD pack reader, portable: read by PCDLIB32.DLL and, as code 39,
# by the image-format library.
list(APPEND ZADIRI_PORTABLE_SOURCES codecs/photocd/pcdcodec.cpp codecs/photocd/libpcd.cpp)
