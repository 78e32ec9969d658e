# Contact sheets: their arithmetic, their drawing onto paper, metafiles or the
# clipboard, and their dialogs.
list(APPEND ZADIRI_PORTABLE_SOURCES
  queue/sheets/thumbprintlayout.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  queue/sheets/thumbprint.cpp
  queue/sheets/thumbprintdlg.cpp
)
