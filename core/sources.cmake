list(APPEND ZADIRI_PORTABLE_SOURCES
  core/accelkeys.cpp
  core/cmdline.cpp
  core/dither.cpp
  core/pixels.cpp
  core/settingsfile.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  core/accel.cpp
  core/cmdstate.cpp
  core/command.cpp
  core/commandtable.cpp
  core/ctllib.cpp
  core/dispal.cpp
  core/display.cpp
  core/docpaint.cpp
  core/document.cpp
  core/fileinfo.cpp
  core/frame.cpp
  core/imagemem.cpp
  core/imagewin.cpp
  core/initapp.cpp
  core/options.cpp
  core/random.cpp
  core/recent.cpp
  core/rowstore.cpp
  core/rowstoremap.cpp
  core/runtime.cpp
  core/screenblit.cpp
  core/screencache.cpp
  core/settings.cpp
  core/settingstable.cpp
  core/spill.cpp
  core/standins.cpp
  core/startup.cpp
  core/statusbar.cpp
  core/statusinfo.cpp
  core/taskman.cpp
  core/tasks.cpp
  core/undo.cpp
  core/view.cpp
  core/viewscroll.cpp
  core/vimem.cpp
)
# The display's zoomed reads: let the compiler vectorise their loops.
set_source_files_properties(${CMAKE_SOURCE_DIR}/core/rowstoremap.cpp PROPERTIES
  COMPILE_OPTIONS "-ftree-vectorize;-fvect-cost-model=dynamic")
