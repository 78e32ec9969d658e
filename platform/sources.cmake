# The platform layer: Windows headers, the plug-in interface and the plug-in
# module layer the program shares with its plug-in server.
include(platform/plugins/sources.cmake)
