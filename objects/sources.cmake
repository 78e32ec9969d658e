list(APPEND ZADIRI_WIN_SOURCES
  objects/layerimage.cpp
  objects/layerspalette.cpp
  objects/noobjects.cpp
  objects/objoptions.cpp
)
list(APPEND ZADIRI_PORTABLE_SOURCES
  objects/layers.cpp
)
