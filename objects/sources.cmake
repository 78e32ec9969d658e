list(APPEND ZADIRI_PORTABLE_SOURCES
  objects/layers.cpp
  objects/objfile.cpp
  objects/objframe.cpp
  objects/objmodel.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  objects/noobjects.cpp
  objects/objfileio.cpp
  objects/objoptions.cpp
)
