# The Thumbnails Browser and its shell folder tree.
list(APPEND ZADIRI_WIN_SOURCES
  queue/browser/foldertree.cpp
  queue/browser/thumbbrowser.cpp
)
