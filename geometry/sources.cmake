# Geometry and colour calibration: resizing, the warp, the trace and the
# calibration tables and dialogs; at the top the subsystem's header and its
# option records.
include(geometry/resize/sources.cmake)
include(geometry/warp/sources.cmake)
include(geometry/trace/sources.cmake)
include(geometry/calibration/sources.cmake)
list(APPEND ZADIRI_WIN_SOURCES
  geometry/geomoptions.cpp
)
