# Painting and compositing: brushes, the clipboards, paste, bitmap objects,
# the fill tool and the compose kernels; at the top the subsystem's header,
# its option records and the row kernels' header.
include(paint/brushes/sources.cmake)
include(paint/clipboard/sources.cmake)
include(paint/paste/sources.cmake)
include(paint/bitmaps/sources.cmake)
include(paint/fill/sources.cmake)
include(paint/compose/sources.cmake)
