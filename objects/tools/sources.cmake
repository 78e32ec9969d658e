# The draw-mode tools: draw, pick and select, nodes, snapping, the paste
# frame, arrange, the attribute commands and the objects hook.
list(APPEND ZADIRI_PORTABLE_SOURCES
  objects/tools/arrange.cpp
  objects/tools/nodeedit.cpp
  objects/tools/select.cpp
  objects/tools/pasteframe.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  objects/tools/apply.cpp
  objects/tools/attrs.cpp
  objects/tools/hook.cpp
  objects/tools/nodes.cpp
  objects/tools/pick.cpp
  objects/tools/snap.cpp
  objects/tools/drawtools.cpp
)
