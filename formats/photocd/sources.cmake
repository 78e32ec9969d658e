# Photo CD: opening a pack through PCDLIB32.DLL, its dialogs and colour
# correction; the tone curves are portable.
list(APPEND ZADIRI_PORTABLE_SOURCES
  formats/photocd/pcdcurves.cpp
)
list(APPEND ZADIRI_WIN_SOURCES
  formats/photocd/photocd.cpp
  formats/photocd/pcdopen.cpp
  formats/photocd/pcdcorrect.cpp
)
