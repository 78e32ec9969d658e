# The formats subsystem: the image-file layer, the own drivers and the front
# ends of the image-format library, plug-ins, Photo CD and metafiles.
include(formats/files/sources.cmake)
include(formats/drivers/sources.cmake)
include(formats/library/sources.cmake)
include(formats/plugins/sources.cmake)
include(formats/photocd/sources.cmake)
include(formats/metafiles/sources.cmake)
include(formats/dialogs/sources.cmake)
