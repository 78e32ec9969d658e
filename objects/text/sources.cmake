# The text tool: glyph outlines, the editor's layout and Text Options.
list(APPEND ZADIRI_PORTABLE_SOURCES
  objects/text/glyphpath.cpp
  objects/text/layout.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  objects/text/texttool.cpp
  objects/text/options.cpp
)
