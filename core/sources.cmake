list(APPEND ZADIRI_PORTABLE_SOURCES
  core/cmdline.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  core/runtime.cpp
)
