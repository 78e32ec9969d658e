list(APPEND ZADIRI_PORTABLE_SOURCES
  queue/qtok.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  queue/qtokthread.cpp
)
