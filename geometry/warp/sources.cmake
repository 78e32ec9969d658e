# The warp: the mesh and its file, the spline and the passes that move the
# pixels, shading, the mesh editor, the warp tool and view, the dialog, the
# task and its commands.
list(APPEND ZADIRI_PORTABLE_SOURCES
  geometry/warp/grid.cpp
  geometry/warp/meshedit.cpp
  geometry/warp/meshfile.cpp
  geometry/warp/passes.cpp
  geometry/warp/shade.cpp
  geometry/warp/spline.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  geometry/warp/meshops.cpp
  geometry/warp/shadepreview.cpp
  geometry/warp/warpcmds.cpp
  geometry/warp/warpdlg.cpp
  geometry/warp/warptask.cpp
  geometry/warp/warptool.cpp
  geometry/warp/warpview.cpp
)
