# The About box with the splash, and the New Image dialog with its arithmetic.
list(APPEND ZADIRI_PORTABLE_SOURCES
  panels/dialogs/newimagecalc.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  panels/dialogs/aboutbox.cpp
  panels/dialogs/newimage.cpp
)
