list(APPEND ZADIRI_PORTABLE_SOURCES
  objects/layers.cpp
  objects/objfile.cpp
  objects/objframe.cpp
  objects/objmodel.cpp
  objects/objquery.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  objects/noobjects.cpp
  objects/objfileio.cpp
  objects/objimage.cpp
  objects/objoptions.cpp
  objects/objpredicates.cpp
)
