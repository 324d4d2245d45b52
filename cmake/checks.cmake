# Checked builds. MOLV_SANITIZE builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (the `sanitize` preset, which ./test runs); MOLV_WERROR turns warnings into errors (./test sets it,
# so CI refuses a change that warns). MOLV_FUZZ_ENGINE=libfuzzer instruments for libFuzzer (clang
# only, the `fuzz` preset that scripts/fuzz.sh builds).
option(MOLV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MOLV_WERROR "Treat compiler warnings as errors" OFF)
set(MOLV_FUZZ_ENGINE "replay" CACHE STRING "How the fuzz targets are driven: replay (their corpus) or libfuzzer")
set_property(CACHE MOLV_FUZZ_ENGINE PROPERTY STRINGS replay libfuzzer)

if(MOLV_WERROR)
  add_compile_options(-Werror)
endif()

if(MOLV_SANITIZE OR MOLV_FUZZ_ENGINE STREQUAL "libfuzzer")
  # A report ends the program, so a test cannot pass over undefined behaviour.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The checks' data (source locations, type descriptors, global descriptors) hold millions of
  # addresses; a position-independent program has the loader patch each of them at every start,
  # about half of a test process's start. Programs are linked at a fixed address instead.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
  # Bounds and precondition checks in the standard library's containers and algorithms.
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  # Recoverable only so that cmake/ubsan.supp can name a report from Qt's headers; the run-time
  # options (halt_on_error=1) still end the program on every other one.
  add_compile_options(-fsanitize-recover=null)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The sanitizers' instrumentation makes GCC report uninitialised uses that cannot happen (in
    # std::regex and std::function, for instance); the optimised build keeps the warning.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

if(MOLV_FUZZ_ENGINE STREQUAL "libfuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MOLV_FUZZ_ENGINE=libfuzzer needs clang (the `fuzz` preset sets it)")
  endif()
  # Coverage for the fuzzer everywhere; only the fuzz targets link its driver. Clang 14 cannot emit
  # the function-type check together with the coverage counters ("Cannot represent a difference
  # across sections"), so that one check (clang's own) is left out.
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
endif()

