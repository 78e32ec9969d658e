# The trace: outlines found in a picture, curves fitted to them, its dialog
# and the task that makes lassos of them.
list(APPEND ZADIRI_PORTABLE_SOURCES
  geometry/trace/fitcurve.cpp
  geometry/trace/tracecore.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  geometry/trace/tracedlg.cpp
  geometry/trace/tracetask.cpp
)
