# The portable core and its native tests built for 64-bit ARM, a processor without SSE2, so that
# the portable twins of the fast paths really run, and run under QEMU. GoogleTest is built from
# Debian's sources with the same compiler.
include(ExternalProject)

set(ZARNEK_ARM_BUILD ${CMAKE_BINARY_DIR}/arm64)
ExternalProject_Add(arm64_build
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${ZARNEK_ARM_BUILD}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/aarch64-linux-gnu.cmake
    -DCMAKE_BUILD_TYPE=Release
    # Assertions stay on in this test build.
    -DCMAKE_CXX_FLAGS_RELEASE=-O2
    -DZARNEK_WINDOWS=OFF
    -DZARNEK_TESTS=ON
    -DZARNEK_GTEST_SOURCES=/usr/src/googletest
  BUILD_COMMAND ${CMAKE_COMMAND} --build . --target core_tests linux_tests
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
)

# The cross build's own test list, whose entry runs through the emulator that its toolchain names.
foreach(suite core_tests linux_tests)
  add_test(NAME arm64.${suite} COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${ZARNEK_ARM_BUILD} -R ^${suite}$ --output-on-failure)
  set_tests_properties(arm64.${suite} PROPERTIES LABELS arm64)
endforeach()
