list(APPEND ZADIRI_WIN_SOURCES
  objects/noobjects.cpp
  objects/objoptions.cpp
)
