# Compositing: the row combiners and compose kernels, laying rows on an
# image, and the densitometer with its sampling.
list(APPEND ZADIRI_WIN_SOURCES
  paint/compose/densitometer.cpp
  paint/compose/putrow.cpp
)
list(APPEND ZADIRI_PORTABLE_SOURCES
  paint/compose/combine.cpp
  paint/compose/compose.cpp
  paint/compose/sample.cpp
)
# The row kernels run over every pixel of every apply: let the compiler widen them.
set_source_files_properties(${CMAKE_SOURCE_DIR}/paint/compose/combine.cpp ${CMAKE_SOURCE_DIR}/paint/compose/compose.cpp
  PROPERTIES COMPILE_OPTIONS "-ftree-vectorize;-fvect-cost-model=dynamic")
