# The object model: records, user layers, frames, curve flattening, the
# active set's undo and what an object layer allows.
list(APPEND ZADIRI_PORTABLE_SOURCES
  objects/model/flatten.cpp
  objects/model/layers.cpp
  objects/model/frame.cpp
  objects/model/model.cpp
  objects/model/query.cpp
  objects/model/undo.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  objects/model/layerimage.cpp
  objects/model/modelwin.cpp
  objects/model/predicates.cpp
)
