# Resizing: the resampling engine and its buffer form for brushes and paste,
# Resize/Rotate's arithmetic, its dialog and its command.
list(APPEND ZADIRI_PORTABLE_SOURCES
  geometry/resize/resample.cpp
  geometry/resize/resizecalc.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  geometry/resize/resamplebuffer.cpp
  geometry/resize/resizedlg.cpp
  geometry/resize/resizerotate.cpp
)
