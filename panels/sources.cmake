list(APPEND ZADIRI_PORTABLE_SOURCES
  panels/swatch.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  panels/colorpick.cpp
  panels/nopanels.cpp
  panels/palette.cpp
)
