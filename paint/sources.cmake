list(APPEND ZADIRI_WIN_SOURCES
  paint/clipspill.cpp
)
