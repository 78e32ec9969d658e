list(APPEND ZADIRI_WIN_SOURCES
  paint/bitmapobject.cpp
  paint/bitmapopts.cpp
  paint/bitmaptable.cpp
  paint/brushbox.cpp
  paint/brushcursor.cpp
  paint/brushes.cpp
  paint/brushset.cpp
  paint/brushtrack.cpp
  paint/clipboard.cpp
  paint/clipcmds.cpp
  paint/clipqueue.cpp
  paint/custombrushdlg.cpp
  paint/densitometer.cpp
  paint/filltool.cpp
  paint/frameproxy.cpp
  paint/nopaint.cpp
  paint/paste.cpp
  paint/pastedlg.cpp
  paint/punch.cpp
  paint/putrow.cpp
  paint/sysclip.cpp
  paint/tablet.cpp
)
list(APPEND ZADIRI_PORTABLE_SOURCES
  paint/bitmaprender.cpp
  paint/bitmaprows.cpp
  paint/brushfile.cpp
  paint/brushshape.cpp
  paint/custombrush.cpp
  paint/pastebuffer.cpp
  paint/cliprows.cpp
  paint/heldib.cpp
  paint/pastesize.cpp
  paint/pastequad.cpp
  paint/proxybuild.cpp
  paint/punchgeom.cpp
  paint/combine.cpp
  paint/compose.cpp
  paint/floodfill.cpp
  paint/sample.cpp
)
# The row kernels run over every pixel of every apply: let the compiler widen them.
set_source_files_properties(${CMAKE_SOURCE_DIR}/paint/combine.cpp ${CMAKE_SOURCE_DIR}/paint/compose.cpp
  PROPERTIES COMPILE_OPTIONS "-ftree-vectorize;-fvect-cost-model=dynamic")
