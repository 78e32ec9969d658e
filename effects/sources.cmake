list(APPEND ZADIRI_WIN_SOURCES
  effects/noeffects.cpp
)
