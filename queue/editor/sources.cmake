# The Queue Edit dialog and its text: lines to text and back, search and
# replace.
list(APPEND ZADIRI_PORTABLE_SOURCES
  queue/editor/qedittext.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  queue/editor/queueedit.cpp
)
