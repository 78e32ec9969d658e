# Metafiles: the import dialog and the rendering; the arithmetic of the
# options and strips is portable.
list(APPEND ZADIRI_PORTABLE_SOURCES
  formats/metafiles/metaplan.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  formats/metafiles/metafile.cpp
  formats/metafiles/metafileopen.cpp
  formats/metafiles/metafilethumb.cpp
)
