# Panels, palettes and preferences: the tool windows, the grid, rulers and
# guides, colours and palettes, the Preferences window and the About and New
# Image dialogs; at the top the subsystem's header and the sound seam.
include(panels/tools/sources.cmake)
include(panels/grid/sources.cmake)
include(panels/colour/sources.cmake)
include(panels/prefs/sources.cmake)
include(panels/dialogs/sources.cmake)
list(APPEND ZADIRI_WIN_SOURCES
  panels/sound.cpp
)
