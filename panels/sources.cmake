list(APPEND ZADIRI_PORTABLE_SOURCES
  panels/newimagecalc.cpp
  panels/swatch.cpp
  panels/toolbarcalc.cpp
  panels/toolboxcalc.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  panels/aboutbox.cpp
  panels/colorpick.cpp
  panels/flyouts.cpp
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
