list(APPEND ZADIRI_PORTABLE_SOURCES
  formats/codec.cpp
)
