# native tests and fuzz targets of the portable modules
foreach(module cmdline paths codecio pixels dither)
  native_test(${module}_test ${CMAKE_CURRENT_LIST_DIR}/${module}_test.cpp)
endforeach()
# Each reader has a test and a fuzz target; the saved corpus is
# tests/corpus/<reader> (the settings file's is tests/corpus/settings).
foreach(reader accelkeys settingsfile tga tif bmp iff dras sct)
  set(corpus ${reader})
  if(reader STREQUAL "settingsfile")
    set(corpus settings)
  endif()
  native_test(${reader}_test ${CMAKE_CURRENT_LIST_DIR}/${reader}_test.cpp)
  fuzz_target(${reader}_fuzz ${CMAKE_CURRENT_LIST_DIR}/${reader}_fuzz.cpp tests/corpus/${corpus})
endforeach()
# Targa files (tgafiles), and TIFF, BMP, IFF, DRAS and Scitex CT files
# (ownfiles), through the twin's zconv.exe under wine, beside libtiff-tools,
# netpbm and ImageMagick.
foreach(files tgafiles ownfiles)
  native_test(${files}_test ${CMAKE_CURRENT_LIST_DIR}/${files}_test.cpp)
  target_compile_definitions(${files}_test PRIVATE ZADIRI_BUILD_ROOT="${CMAKE_BINARY_DIR}/..")
endforeach()
# The queue language: its test and fuzz target.
native_test(queue_test ${CMAKE_CURRENT_LIST_DIR}/queue_test.cpp)
fuzz_target(queue_fuzz ${CMAKE_CURRENT_LIST_DIR}/queue_fuzz.cpp tests/corpus/queue)
