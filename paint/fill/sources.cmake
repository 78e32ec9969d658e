# The fill tools and the magic tool, over a scan-line flood.
list(APPEND ZADIRI_WIN_SOURCES
  paint/fill/tool.cpp
)
list(APPEND ZADIRI_PORTABLE_SOURCES
  paint/fill/flood.cpp
)
