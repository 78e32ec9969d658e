list(APPEND ZADIRI_PORTABLE_SOURCES
  geometry/colortables.cpp
  geometry/resample.cpp
  geometry/resizecalc.cpp
  geometry/trace/fitcurve.cpp
  geometry/warp/grid.cpp
  geometry/warp/meshedit.cpp
  geometry/warp/meshfile.cpp
  geometry/warp/passes.cpp
  geometry/warp/shade.cpp
  geometry/warp/spline.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  geometry/colorwin.cpp
  geometry/colorprefs.cpp
  geometry/geomoptions.cpp
  geometry/nogeometry.cpp
  geometry/resamplebuffer.cpp
  geometry/resizedlg.cpp
  geometry/resizerotate.cpp
  geometry/warp/meshops.cpp
  geometry/warp/shadepreview.cpp
  geometry/warp/warpcmds.cpp
  geometry/warp/warpdlg.cpp
  geometry/warp/warptask.cpp
  geometry/warp/warptool.cpp
  geometry/warp/warpview.cpp
)
