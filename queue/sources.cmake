list(APPEND ZADIRI_PORTABLE_SOURCES
  queue/qtok.cpp
  queue/qlang.cpp
  queue/qkeys.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  queue/noqueue.cpp
  queue/qplay.cpp
  queue/qfiles.cpp
  queue/qrecord.cpp
  queue/qrows.cpp
  queue/qtokthread.cpp
)
