# Colour ramps as shaded facets, the ramp apply and Shade Options.
list(APPEND ZADIRI_PORTABLE_SOURCES
  effects/ramps/kernels.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  effects/ramps/ramps.cpp
  effects/ramps/shadedlg.cpp
)
