# Paste: the task and its commands, sizes, turned and skewed pastes, the
# frame proxy, punch and register, the Paste Options dialog.
list(APPEND ZADIRI_WIN_SOURCES
  paint/paste/frameproxy.cpp
  paint/paste/paste.cpp
  paint/paste/dialog.cpp
  paint/paste/punch.cpp
)
list(APPEND ZADIRI_PORTABLE_SOURCES
  paint/paste/buffer.cpp
  paint/paste/size.cpp
  paint/paste/quad.cpp
  paint/paste/proxybuild.cpp
  paint/paste/punchgeom.cpp
)
