# The objects file (".zao") and its disk glue, and the Illustrator import.
list(APPEND ZADIRI_PORTABLE_SOURCES
  objects/file/aiparse.cpp
  objects/file/codec.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  objects/file/aiimport.cpp
  objects/file/disk.cpp
)
