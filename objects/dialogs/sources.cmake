# The objects' options dialogs and the Layers palette.
list(APPEND ZADIRI_WIN_SOURCES
  objects/dialogs/layerspalette.cpp
  objects/dialogs/shadowdlg.cpp
  objects/dialogs/edgesdlg.cpp
  objects/dialogs/sliderfields.cpp
)
