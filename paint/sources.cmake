list(APPEND ZADIRI_WIN_SOURCES
  paint/bitmaptable.cpp
  paint/nopaint.cpp
)
