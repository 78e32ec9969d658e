# Effects on the image's shape: glow, emboss, shadow, motion blur,
# displacement, mosaic and pointillize.
list(APPEND ZADIRI_PORTABLE_SOURCES
  effects/shape/displace.cpp
  effects/shape/motion.cpp
  effects/shape/mosaic.cpp
  effects/shape/pointillize.cpp
  effects/shape/kernels.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  effects/shape/mosaicdlg.cpp
  effects/shape/dialogs.cpp
  effects/shape/procs.cpp
)
