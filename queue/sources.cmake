list(APPEND ZADIRI_PORTABLE_SOURCES
  queue/qtok.cpp
  queue/qlang.cpp
  queue/qkeys.cpp
  queue/qedittext.cpp
  queue/printlayout.cpp
  queue/thumbsample.cpp
  queue/catalogfile.cpp
  queue/thumbprintlayout.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  queue/noqueue.cpp
  queue/pagesetup.cpp
  queue/print.cpp
  queue/qplay.cpp
  queue/qfiles.cpp
  queue/qrecord.cpp
  queue/qrows.cpp
  queue/qtokthread.cpp
  queue/queueedit.cpp
  queue/thumbnail.cpp
  queue/catalog.cpp
  queue/thumbbrowser.cpp
  queue/foldertree.cpp
  queue/thumbprint.cpp
  queue/thumbprintdlg.cpp
)
