# The colour-mapping effects: tables and maps, their procedures and dialogs.
list(APPEND ZADIRI_PORTABLE_SOURCES
  effects/colour/maps.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  effects/colour/dialogs.cpp
  effects/colour/procs.cpp
)
