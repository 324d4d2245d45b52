# Unity builds for the targets of many files (the `sanitize` preset turns them on, the build that
# ./test makes cold on CI): each batch of files is compiled as one translation unit, so the heavy
# headers are parsed and their inline code is instantiated and generated once per batch instead of
# once per file. The default build keeps compiling each file on its own, so a file still has to
# carry its own includes (./test compiles each file of a batch on its own too, with
# scripts/check_includes.py), and its file-local helpers must not clash with another file's.
option(MOLV_UNITY "Compile the large targets' files in batches" OFF)
if(NOT MOLV_UNITY)
  return()
endif()

function(molv_unity size)
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      continue()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${size})
    # A batch puts types of different files' anonymous namespaces side by side; that is what the
    # warning is about, and it is no fault inside one batch.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endforeach()
endfunction()

molv_unity(8 app_foundation app_store app_screens molv_ui molv_engine molv_core molv_os molv_query_engine_core
  molv_device_sim molv_update_sim molv_runner test_support)
molv_unity(16 app_tests platform_tests runner_tests)
