# Objects' fills: bitmap fills with their table, and ramp fills.
list(APPEND ZADIRI_PORTABLE_SOURCES
  objects/fills/filltable.cpp
  objects/fills/bitmapfill.cpp
  objects/fills/ramp.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  objects/fills/filltablewin.cpp
)
