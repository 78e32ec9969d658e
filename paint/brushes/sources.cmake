# Brushes: shapes and strokes, the tracker and the toolbox, custom brushes
# and brush files, the pressure tablet.
list(APPEND ZADIRI_WIN_SOURCES
  paint/brushes/toolbox.cpp
  paint/brushes/cursor.cpp
  paint/brushes/controller.cpp
  paint/brushes/set.cpp
  paint/brushes/tracker.cpp
  paint/brushes/customdlg.cpp
  paint/brushes/tablet.cpp
)
list(APPEND ZADIRI_PORTABLE_SOURCES
  paint/brushes/brushfile.cpp
  paint/brushes/shape.cpp
  paint/brushes/custom.cpp
)
