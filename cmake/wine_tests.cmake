# The Windows layer cross-built with mingw-w64 (a sub-build in build/os_win, kept between builds)
# and its test run under wine by ctest. Without the posix mingw compiler nothing is added, so the
# Linux build stays as it is.
find_program(MOLV_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT MOLV_MINGW_CXX)
  message(STATUS "x86_64-w64-mingw32-g++-posix not found: the Windows layer is not cross-built or tested")
  return()
endif()

include(ExternalProject)
set(MOLV_OS_WIN_DIR ${CMAKE_BINARY_DIR}/os_win)
set(MOLV_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
ExternalProject_Add(os_win
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/os_win
  BINARY_DIR ${MOLV_OS_WIN_DIR}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DMOLV_VERSION=${PROJECT_VERSION}
  # The sub-build decides itself what changed; a no-op build costs a fraction of a second.
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD OFF)

find_program(MOLV_WINE wine)
if(MOLV_WINE)
  # Made once while the rest builds, so the test run does not pay for it.
  add_custom_command(OUTPUT ${MOLV_WINE_PREFIX}/system.reg
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine_prefix.sh ${MOLV_WINE_PREFIX} ${CMAKE_BINARY_DIR}/wine-prefix.log
    COMMENT "Making the wine prefix of the Windows tests"
    VERBATIM)
  add_custom_target(wine_prefix ALL DEPENDS ${MOLV_WINE_PREFIX}/system.reg)
endif()

if(MOLV_BUILD_TESTS)
  add_test(NAME os_win_tests
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine_test.sh ${MOLV_OS_WIN_DIR} ${MOLV_WINE_PREFIX})
  set_tests_properties(os_win_tests PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240 RUN_SERIAL OFF)
endif()
