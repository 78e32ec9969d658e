# Masks and effects: the engine, previews, filters, colour effects, shape
# effects and ramps; at the top the subsystem's header, its option records,
# the parameter list and its commands.
include(effects/engine/sources.cmake)
include(effects/preview/sources.cmake)
include(effects/filters/sources.cmake)
include(effects/colour/sources.cmake)
include(effects/shape/sources.cmake)
include(effects/ramps/sources.cmake)
list(APPEND ZADIRI_WIN_SOURCES
  effects/commands.cpp
)
