# Colour calibration: the CMYK correction and monitor calibration tables with
# their files, the program's colour records, the CMYK curve editor, the two
# calibration dialogs and the colour preferences' commands.
list(APPEND ZADIRI_PORTABLE_SOURCES
  geometry/calibration/cmykcurve.cpp
  geometry/calibration/colortables.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  geometry/calibration/calibdlg.cpp
  geometry/calibration/cmykdlg.cpp
  geometry/calibration/colorprefs.cpp
  geometry/calibration/colorwin.cpp
)
