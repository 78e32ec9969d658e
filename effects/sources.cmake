list(APPEND ZADIRI_PORTABLE_SOURCES
  effects/bands.cpp
  effects/colourmaps.cpp
  effects/customfilter.cpp
  effects/filterkernels.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  effects/alphamask.cpp
  effects/applyrows.cpp
  effects/colorplane.cpp
  effects/commands.cpp
  effects/customdlg.cpp
  effects/customfile.cpp
  effects/effectparams.cpp
  effects/effectqueue.cpp
  effects/effecttable.cpp
  effects/filterdlg.cpp
  effects/filters.cpp
  effects/imagepick.cpp
  effects/lassoapply.cpp
  effects/lassoopts.cpp
  effects/links.cpp
  effects/noeffects.cpp
  effects/preview.cpp
  effects/previewarea.cpp
  effects/previewopts.cpp
  effects/previewstrips.cpp
)
