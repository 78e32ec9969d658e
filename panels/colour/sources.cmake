# Colours and palettes: swatches, colour picking, the colour bar, the palette
# editor with its ramp part, and palette files.
list(APPEND ZADIRI_PORTABLE_SOURCES
  panels/colour/palettecalc.cpp
  panels/colour/palettefile.cpp
  panels/colour/swatch.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  panels/colour/colorbar.cpp
  panels/colour/colorpick.cpp
  panels/colour/palette.cpp
  panels/colour/palettedlg.cpp
  panels/colour/palettefiles.cpp
  panels/colour/rampdlg.cpp
)
