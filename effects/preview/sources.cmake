# Effect previews: the pane, its area on the image, its options and the
# range dialogs' strips.
list(APPEND ZADIRI_WIN_SOURCES
  effects/preview/preview.cpp
  effects/preview/area.cpp
  effects/preview/options.cpp
  effects/preview/strips.cpp
)
