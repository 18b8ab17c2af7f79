# Cross-builds the Windows program and, with the tests, its test driver, and runs the driver's
# tests under Wine in one session (a virtual display and a Wine prefix) that CTest starts and
# stops around them.
include(ExternalProject)

set(ZARNEK_WINDOWS_BUILD ${CMAKE_BINARY_DIR}/windows)
ExternalProject_Add(windows_build
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${ZARNEK_WINDOWS_BUILD}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DZARNEK_TESTS=${ZARNEK_TESTS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
)
if(NOT ZARNEK_TESTS)
  return()
endif()

# Reports any layout of monitors to Wine (tests/windows/xinerama).
add_library(StandInXinerama SHARED tests/windows/xinerama/StandInXinerama.cpp)
set_target_properties(StandInXinerama PROPERTIES OUTPUT_NAME Xinerama SOVERSION 1
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/xinerama)

set(session ${CMAKE_SOURCE_DIR}/tests/windows/wine-session.sh)
set(state ${CMAKE_BINARY_DIR}/wine-session)
set(monitors_state ${CMAKE_BINARY_DIR}/wine-session-monitors)

add_test(NAME wine.start COMMAND ${session} ${state} start)
add_test(NAME wine.stop COMMAND ${session} ${state} stop)
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

# Suites named MultiMonitor... run in a session of their own: a screen wide enough for two
# 1920 x 1080 heads side by side or one above the other, shown to Wine as monitors by the stand-in.
add_test(NAME wine.monitors.start COMMAND ${CMAKE_COMMAND} -E env ZARNEK_SCREEN=3840x2160x24
  "ZARNEK_HEADS=1920x1080+0+0 1920x1080+1920+0" ZARNEK_XINERAMA_DIR=${CMAKE_BINARY_DIR}/xinerama
  ${session} ${monitors_state} start)
add_test(NAME wine.monitors.stop COMMAND ${session} ${monitors_state} stop)
set_tests_properties(wine.monitors.start PROPERTIES FIXTURES_SETUP wine_monitors TIMEOUT 120)
set_tests_properties(wine.monitors.stop PROPERTIES FIXTURES_CLEANUP wine_monitors TIMEOUT 60)

# The dialog read in other languages and on a system without Japanese fonts (DialogReading): a
# session per case, since a prefix keeps the locale it was made in. The Japanese case draws the
# reference that the others are held against.
set(reading_dir ${CMAKE_BINARY_DIR}/dialog-reading)
file(MAKE_DIRECTORY ${reading_dir})
set(reading_cases ja en de nojafonts)
set(reading_ja_env ZARNEK_LOCALE=ja_JP.UTF-8)
set(reading_en_env ZARNEK_LOCALE=en_US.UTF-8)
set(reading_de_env ZARNEK_LOCALE=de_DE.UTF-8)
set(reading_nojafonts_env ZARNEK_LOCALE=en_US.UTF-8
  ZARNEK_FONTCONFIG=${CMAKE_SOURCE_DIR}/tests/windows/dejavu-only-fonts.conf)
foreach(case ${reading_cases})
  set(case_state ${CMAKE_BINARY_DIR}/wine-session-${case})
  add_test(NAME wine.${case}.start COMMAND ${CMAKE_COMMAND} -E env ${reading_${case}_env}
    ${session} ${case_state} start)
  add_test(NAME wine.${case}.stop COMMAND ${session} ${case_state} stop)
  set_tests_properties(wine.${case}.start PROPERTIES FIXTURES_SETUP wine_${case} TIMEOUT 120)
  set_tests_properties(wine.${case}.stop PROPERTIES FIXTURES_CLEANUP wine_${case} TIMEOUT 60)
endforeach()

# One CTest entry per suite of the driver, found in its sources so that a new suite runs without
# being listed anywhere; they share the session, so they run one at a time.
file(GLOB windows_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*_test.cpp)
set(suites "")
foreach(source ${windows_test_sources})
  file(STRINGS ${source} lines REGEX "^(TEST|TEST_F|TEST_P)\\([A-Za-z0-9_]+,")
  foreach(line ${lines})
    string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${line}")
    list(APPEND suites ${suite})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES suites)
foreach(suite ${suites})
  if(suite STREQUAL "DialogReading")
    foreach(case ${reading_cases})
      set(reading_env ZARNEK_DIALOG_SHOT=Z:${reading_dir}/${case}.bmp)
      if(NOT case STREQUAL "ja")
        list(APPEND reading_env ZARNEK_DIALOG_REFERENCE=Z:${reading_dir}/ja.bmp)
      endif()
      add_test(NAME wine.${suite}.${case}
        COMMAND ${CMAKE_COMMAND} -E env ${reading_env} ${session} ${CMAKE_BINARY_DIR}/wine-session-${case} run
          ${ZARNEK_WINDOWS_BUILD}/wintests.exe --gtest_filter=${suite}.*)
      set_tests_properties(wine.${suite}.${case} PROPERTIES FIXTURES_REQUIRED wine_${case}
        RESOURCE_LOCK wine_${case}_session TIMEOUT 600)
      if(case STREQUAL "ja")
        set_tests_properties(wine.${suite}.${case} PROPERTIES FIXTURES_SETUP dialog_reference)
      else()
        set_tests_properties(wine.${suite}.${case} PROPERTIES FIXTURES_REQUIRED "wine_${case};dialog_reference")
      endif()
    endforeach()
    continue()
  endif()
  if(suite MATCHES "^MultiMonitor")
    set(suite_state ${monitors_state})
    set(fixture wine_monitors)
  else()
    set(suite_state ${state})
    set(fixture wine)
  endif()
  if(suite STREQUAL "InstalledPackage")
    continue()  # on the saver that the MSI installed, by release.msi_install
  endif()
  if(suite STREQUAL "UnpackedPackage")
    # On the program unpacked from the release package, not on the one beside the driver.
    add_test(NAME wine.${suite}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/release/wine_package.sh ${suite_state} ${CMAKE_BINARY_DIR})
  else()
    add_test(NAME wine.${suite}
      COMMAND ${session} ${suite_state} run ${ZARNEK_WINDOWS_BUILD}/wintests.exe
        --gtest_filter=${suite}.*:${suite}/*:*/${suite}.*:*/${suite}/*)
  endif()
  set_tests_properties(wine.${suite} PROPERTIES FIXTURES_REQUIRED ${fixture} RESOURCE_LOCK ${fixture}_session
    TIMEOUT 600)
endforeach()

# The release: a second build of ZarnekStyle.scr in another folder gives the same bytes, and
# scripts/package.sh makes the same zip and MSI twice with what a user needs, signed or not
# (tests/release).
set(release_test /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/release/release_test.py)
add_test(NAME release.rebuild_same_bytes COMMAND ${release_test} rebuild ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
add_test(NAME release.package COMMAND ${release_test} package ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
add_test(NAME release.signed COMMAND ${release_test} signed ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(release.rebuild_same_bytes PROPERTIES TIMEOUT 900)
set_tests_properties(release.package release.signed PROPERTIES TIMEOUT 300)

# The MSI under Wine, each case in a fresh prefix and display of its own (tests/release/msi_test.py).
foreach(case install upgrade uninstall)
  add_test(NAME release.msi_${case}
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/release/msi_test.py ${case} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  set_tests_properties(release.msi_${case} PROPERTIES TIMEOUT 600)
endforeach()
