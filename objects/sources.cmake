list(APPEND ZADIRI_PORTABLE_SOURCES
  objects/objframe.cpp
  objects/objmodel.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  objects/noobjects.cpp
  objects/objoptions.cpp
)
list(APPEND ZADIRI_PORTABLE_SOURCES
  objects/layers.cpp
)
