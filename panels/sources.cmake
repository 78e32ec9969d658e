list(APPEND ZADIRI_PORTABLE_SOURCES
  panels/gridcalc.cpp
  panels/guidescalc.cpp
  panels/newimagecalc.cpp
  panels/swatch.cpp
  panels/toolbarcalc.cpp
  panels/toolboxcalc.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  panels/aboutbox.cpp
  panels/colorbar.cpp
  panels/colorpick.cpp
  panels/flyouts.cpp
  panels/grid.cpp
  panels/griddlg.cpp
  panels/lassobox.cpp
  panels/newimage.cpp
  panels/nodebox.cpp
  panels/nopanels.cpp
  panels/palette.cpp
  panels/rampdlg.cpp
  panels/tips.cpp
  panels/toolbar.cpp
  panels/toolbox.cpp
  panels/toolcursor.cpp
)
