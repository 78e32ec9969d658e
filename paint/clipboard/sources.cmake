# The clipboards: the internal one, the Windows clipboard, their commands,
# queue lines and rows.
list(APPEND ZADIRI_WIN_SOURCES
  paint/clipboard/internal.cpp
  paint/clipboard/commands.cpp
  paint/clipboard/queue.cpp
  paint/clipboard/system.cpp
)
list(APPEND ZADIRI_PORTABLE_SOURCES
  paint/clipboard/rows.cpp
  paint/clipboard/heldib.cpp
)
