# native tests and fuzz targets of the portable modules
native_test(cmdline_test ${CMAKE_CURRENT_LIST_DIR}/cmdline_test.cpp)
native_test(codecio_test ${CMAKE_CURRENT_LIST_DIR}/codecio_test.cpp)
