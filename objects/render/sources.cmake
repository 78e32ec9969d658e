# Rendering objects: the scan converter, polygons with soft edges and
# shadows, the row renderers, the lasso mask, the strip render into an
# image, the render tasks and the objects on screen.
list(APPEND ZADIRI_PORTABLE_SOURCES
  objects/render/draw.cpp
  objects/render/outline.cpp
  objects/render/phantom.cpp
  objects/render/polydraw.cpp
  objects/render/renderers.cpp
  objects/render/scanconv.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  objects/render/display.cpp
  objects/render/mask.cpp
  objects/render/pixels.cpp
  objects/render/tasks.cpp
)
