# The plug-in host: the registry of plug-ins found at start-up, their runs
# as tasks, and the transports to the plug-in module or server.
list(APPEND ZADIRI_WIN_SOURCES
  formats/plugins/pluginreg.cpp
  formats/plugins/plugincall.cpp
  formats/plugins/plugintasks.cpp
)
