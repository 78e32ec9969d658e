# The twin that runs the tests: 64-bit Windows.
set(ZADIRI_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
