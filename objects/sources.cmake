list(APPEND ZADIRI_PORTABLE_SOURCES
  objects/flatten.cpp
  objects/objframe.cpp
  objects/objmodel.cpp
  objects/objoutline.cpp
  objects/objrender.cpp
  objects/scanconv.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  objects/noobjects.cpp
  objects/objoptions.cpp
)
