# The image-file layer: the format registry, the driver table, reading and
# writing an image file through a driver, file I/O and DIBs.
list(APPEND ZADIRI_WIN_SOURCES
  formats/files/drivers.cpp
  formats/files/fileio.cpp
  formats/files/imagefile.cpp
  formats/files/registry.cpp
  formats/files/dib.cpp
)
