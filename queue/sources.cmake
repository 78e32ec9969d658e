list(APPEND ZADIRI_PORTABLE_SOURCES
  queue/qtok.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  queue/noqueue.cpp
  queue/qtokthread.cpp
)
