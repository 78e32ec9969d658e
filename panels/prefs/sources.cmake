# The Preferences window: the binding of controls to settings, the window and
# its pages.
list(APPEND ZADIRI_PORTABLE_SOURCES
  panels/prefs/prefscalc.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  panels/prefs/prefs.cpp
  panels/prefs/prefspages.cpp
)
