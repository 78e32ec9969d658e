list(APPEND ZADIRI_PORTABLE_SOURCES
  effects/bands.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  effects/alphamask.cpp
  effects/applyrows.cpp
  effects/colorplane.cpp
  effects/commands.cpp
  effects/effecttable.cpp
  effects/lassoapply.cpp
  effects/lassoopts.cpp
  effects/links.cpp
  effects/noeffects.cpp
)
