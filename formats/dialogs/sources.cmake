# The file dialogs: open and save with their preview, the folder chooser and
# the save options.
list(APPEND ZADIRI_WIN_SOURCES
  formats/dialogs/filedlg.cpp
  formats/dialogs/choosedlg.cpp
  formats/dialogs/saveopts.cpp
  formats/dialogs/openpreview.cpp
)
