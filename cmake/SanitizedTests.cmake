# The native tests once more, built with clang with assertions on: under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the fuzz targets run over their seed corpora, and under
# ThreadSanitizer.
include(ExternalProject)

# A sanitized build of the tree in build/<dir>, of the given targets.
function(zarnek_sanitized_build name dir sanitize)
  ExternalProject_Add(${name}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/${dir}
    CMAKE_ARGS
      -DCMAKE_CXX_COMPILER=clang++
      -DCMAKE_BUILD_TYPE=RelWithDebInfo
      -DZARNEK_SANITIZE=${sanitize}
      -DZARNEK_WINDOWS=OFF
      -DZARNEK_TESTS=ON
    BUILD_COMMAND ${CMAKE_COMMAND} --build . --target ${ARGN}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
  )
endfunction()

set(ZARNEK_SANITIZED_BUILD ${CMAKE_BINARY_DIR}/asan)
zarnek_sanitized_build(sanitized_build asan address core_tests linux_tests fuzz_targets)

add_test(NAME asan.core_tests COMMAND ${ZARNEK_SANITIZED_BUILD}/tests/native/core_tests)
add_test(NAME asan.linux_tests COMMAND ${ZARNEK_SANITIZED_BUILD}/tests/linux/linux_tests)
set_tests_properties(asan.core_tests asan.linux_tests PROPERTIES
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1")

# Each fuzz target once over its seed corpus: the seeds stay clean as the code changes.
file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
foreach(source ${fuzz_sources})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" corpus ${name})
  add_test(NAME fuzz.${corpus}
    COMMAND ${ZARNEK_SANITIZED_BUILD}/tests/fuzz/${name} -runs=0 ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${corpus})
endforeach()

zarnek_sanitized_build(thread_sanitized_build tsan thread core_tests linux_tests)
add_test(NAME tsan.core_tests COMMAND ${CMAKE_BINARY_DIR}/tsan/tests/native/core_tests)
add_test(NAME tsan.linux_tests COMMAND ${CMAKE_BINARY_DIR}/tsan/tests/linux/linux_tests)
set_tests_properties(tsan.core_tests tsan.linux_tests PROPERTIES ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
