# Printing one image: page setup, the printed page's arithmetic and the print
# task.
list(APPEND ZADIRI_PORTABLE_SOURCES
  queue/printing/printlayout.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  queue/printing/pagesetup.cpp
  queue/printing/print.cpp
)
