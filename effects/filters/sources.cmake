# The neighbourhood filters and erode, with custom kernels and their files.
list(APPEND ZADIRI_PORTABLE_SOURCES
  effects/filters/customfilter.cpp
  effects/filters/kernels.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  effects/filters/customdlg.cpp
  effects/filters/customfile.cpp
  effects/filters/dialogs.cpp
  effects/filters/procs.cpp
)
