list(APPEND ZADIRI_PORTABLE_SOURCES
  core/cmdline.cpp
  core/settingsfile.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  core/accel.cpp
  core/command.cpp
  core/ctllib.cpp
  core/display.cpp
  core/frame.cpp
  core/imagemem.cpp
  core/initapp.cpp
  core/options.cpp
  core/rowstore.cpp
  core/runtime.cpp
  core/settings.cpp
  core/settingstable.cpp
  core/spill.cpp
  core/standins.cpp
  core/startup.cpp
  core/vimem.cpp
)
