# The published plug-in interface, the wire records and the module layer,
# shared by the program's in-process transport and the plug-in server.
list(APPEND ZADIRI_WIN_SOURCES platform/plugins/pluginmodule.cpp)
