list(APPEND ZADIRI_PORTABLE_SOURCES
  objects/bitmapfills.cpp
  objects/flatten.cpp
  objects/layers.cpp
  objects/objfile.cpp
  objects/objframe.cpp
  objects/objmodel.cpp
  objects/objdraw.cpp
  objects/objoutline.cpp
  objects/objquery.cpp
  objects/objundo.cpp
  objects/objrender.cpp
  objects/scanconv.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  objects/layerimage.cpp
  objects/layerspalette.cpp
  objects/noobjects.cpp
  objects/objcommands.cpp
  objects/objfileio.cpp
  objects/objhook.cpp
  objects/objimage.cpp
  objects/objmask.cpp
  objects/objoptions.cpp
  objects/objpixels.cpp
  objects/objpredicates.cpp
  objects/objrendertask.cpp
)
