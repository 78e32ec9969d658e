list(APPEND ZADIRI_WIN_SOURCES
  panels/nopanels.cpp
)
