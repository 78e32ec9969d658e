# The image-format library's front end: loading accuimr5.dll, reading and
# writing through it, and its page dialogs.
list(APPEND ZADIRI_WIN_SOURCES
  formats/library/importlib.cpp
  formats/library/importpages.cpp
  formats/library/importread.cpp
  formats/library/importthumb.cpp
)
