# The tool windows: the toolbox with its flyouts and cursors, the toolbar,
# the lasso and node boxes, hover tips and button faces.
list(APPEND ZADIRI_PORTABLE_SOURCES
  panels/tools/toolbarcalc.cpp
  panels/tools/toolboxcalc.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  panels/tools/buttonface.cpp
  panels/tools/flyouts.cpp
  panels/tools/lassobox.cpp
  panels/tools/nodebox.cpp
  panels/tools/tips.cpp
  panels/tools/toolbar.cpp
  panels/tools/toolbox.cpp
  panels/tools/toolcursor.cpp
)
