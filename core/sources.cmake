list(APPEND ZADIRI_PORTABLE_SOURCES
  core/app/cmdline.cpp
  core/commands/accelkeys.cpp
  core/settings/settingsfile.cpp
  core/util/dither.cpp
  core/util/pixels.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  core/app/ctllib.cpp
  core/app/frame.cpp
  core/app/initapp.cpp
  core/app/startup.cpp
  core/commands/accel.cpp
  core/commands/cmdstate.cpp
  core/commands/command.cpp
  core/commands/commandtable.cpp
  core/display/dispal.cpp
  core/display/display.cpp
  core/display/screenblit.cpp
  core/display/screencache.cpp
  core/display/view.cpp
  core/display/viewscroll.cpp
  core/memory/clipspill.cpp
  core/memory/imagemem.cpp
  core/memory/rowstore.cpp
  core/memory/rowstoremap.cpp
  core/memory/spill.cpp
  core/memory/undo.cpp
  core/memory/vimem.cpp
  core/runtime/options.cpp
  core/runtime/runtime.cpp
  core/settings/settings.cpp
  core/settings/settingstable.cpp
  core/standins.cpp
  core/status/statusbar.cpp
  core/status/statusinfo.cpp
  core/tasks/taskman.cpp
  core/tasks/tasks.cpp
  core/util/random.cpp
  core/windows/docpaint.cpp
  core/windows/document.cpp
  core/windows/fileinfo.cpp
  core/windows/imagewin.cpp
  core/windows/recent.cpp
)
# The display's zoomed reads: let the compiler vectorise their loops.
set_source_files_properties(${CMAKE_SOURCE_DIR}/core/memory/rowstoremap.cpp PROPERTIES
  COMPILE_OPTIONS "-ftree-vectorize;-fvect-cost-model=dynamic")
