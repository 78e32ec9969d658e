list(APPEND ZADIRI_PORTABLE_SOURCES
  geometry/resample.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  geometry/nogeometry.cpp
  geometry/resamplebuffer.cpp
)
