# The effect engine: row loops, bands, the effect table, parameters, lasso
# applies, alpha masks, window links, the colour plane and image picks.
list(APPEND ZADIRI_PORTABLE_SOURCES
  effects/engine/bands.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  effects/engine/alphamask.cpp
  effects/engine/rows.cpp
  effects/engine/colorplane.cpp
  effects/engine/params.cpp
  effects/engine/queue.cpp
  effects/engine/table.cpp
  effects/engine/imagepick.cpp
  effects/engine/lassoapply.cpp
  effects/engine/lassoopts.cpp
  effects/engine/links.cpp
)
