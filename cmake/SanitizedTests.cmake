# The native tests once more, built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets run over their seed corpora.
include(ExternalProject)

set(ZARNEK_SANITIZED_BUILD ${CMAKE_BINARY_DIR}/asan)
ExternalProject_Add(sanitized_build
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${ZARNEK_SANITIZED_BUILD}
  CMAKE_ARGS
    -DCMAKE_CXX_COMPILER=clang++
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DZARNEK_SANITIZE=ON
    -DZARNEK_WINDOWS=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build . --target core_tests fuzz_targets
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
)

add_test(NAME asan.core_tests COMMAND ${ZARNEK_SANITIZED_BUILD}/tests/native/core_tests)
set_tests_properties(asan.core_tests PROPERTIES
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1")

# Each fuzz target once over its seed corpus: the seeds stay clean as the code changes.
file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
foreach(source ${fuzz_sources})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" corpus ${name})
  add_test(NAME fuzz.${corpus}
    COMMAND ${ZARNEK_SANITIZED_BUILD}/tests/fuzz/${name} -runs=0 ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${corpus})
endforeach()
