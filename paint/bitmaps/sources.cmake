# Bitmap objects and the bitmap table that holds their pictures.
list(APPEND ZADIRI_WIN_SOURCES
  paint/bitmaps/object.cpp
  paint/bitmaps/options.cpp
  paint/bitmaps/table.cpp
)
list(APPEND ZADIRI_PORTABLE_SOURCES
  paint/bitmaps/render.cpp
  paint/bitmaps/rows.cpp
)
