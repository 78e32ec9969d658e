list(APPEND ZADIRI_WIN_SOURCES
  geometry/nogeometry.cpp
)
