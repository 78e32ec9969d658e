list(APPEND ZADIRI_PORTABLE_SOURCES
  geometry/colortables.cpp
  geometry/resample.cpp
  geometry/resizecalc.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  geometry/colorwin.cpp
  geometry/colorprefs.cpp
  geometry/geomoptions.cpp
  geometry/nogeometry.cpp
  geometry/resamplebuffer.cpp
  geometry/resizedlg.cpp
  geometry/resizerotate.cpp
)
