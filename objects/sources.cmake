# The vector objects of draw mode: the model, the objects file and the
# Illustrator import, rendering, fills, the tools, text and the dialogs; at
# the top the subsystem's header, its option records and its commands.
include(objects/model/sources.cmake)
include(objects/file/sources.cmake)
include(objects/render/sources.cmake)
include(objects/fills/sources.cmake)
include(objects/tools/sources.cmake)
include(objects/text/sources.cmake)
include(objects/dialogs/sources.cmake)
list(APPEND ZADIRI_WIN_SOURCES
  objects/commands.cpp
  objects/options.cpp
)
