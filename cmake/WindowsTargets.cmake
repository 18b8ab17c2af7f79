# ZarnekStyle.scr and its Windows tests, cross-compiled with MinGW-w64.
enable_language(RC)

# The C++ runtime goes into the program, so it runs on a clean Windows.
add_link_options(-static -static-libgcc -static-libstdc++)
# Win32 structures are zero-filled past their size field by design.
add_compile_options(-Wno-missing-field-initializers)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
# Every clean build of one commit gives the same bytes, wherever it is built: no clock time in
# the PE header (ZarnekStyle.scr's is the commit's, below) and no build folder in the code.
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>
                    $<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=.>)

# The manifest, with the project's version filled in; the resource script finds it in this folder.
configure_file(windows/ZarnekStyle.manifest.in ${CMAKE_BINARY_DIR}/generated/ZarnekStyle.manifest @ONLY)

add_library(zarnek_win32 STATIC
  windows/WideText.cpp
  windows/RegistryStore.cpp
  windows/modGetOSVersion.cpp
  windows/modWindowSetting.cpp
  windows/StartModule.cpp
  windows/ImageDecoder.cpp
  windows/clsDC.cpp
  windows/SSForm.cpp
  windows/WinMonitors.cpp
  windows/SettingForm.cpp
  windows/GdiGlyphRaster.cpp
)
target_link_libraries(zarnek_win32 PUBLIC zarnek_core user32 gdi32 advapi32 ole32 windowscodecs comctl32 wtsapi32 uuid
  comdlg32)

add_executable(ZarnekStyle WIN32 windows/WinMain.cpp windows/ZarnekStyle.rc)
set_target_properties(ZarnekStyle PROPERTIES SUFFIX ".scr")
target_link_libraries(ZarnekStyle PRIVATE zarnek_win32)
target_link_options(ZarnekStyle PRIVATE -municode -s)
# The program's PE time stamp is the commit's time, as the packages' file times are:
# SOURCE_DATE_EPOCH when it is set, else the time of the commit the source is at; ld takes it from
# SOURCE_DATE_EPOCH. A new commit reconfigures, and the changed time relinks the program.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(commit_time $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} rev-parse --absolute-git-dir
    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  foreach(moved HEAD logs/HEAD)
    if(git_dir AND EXISTS ${git_dir}/${moved})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/${moved})
    endif()
  endforeach()
endif()
if(commit_time MATCHES "^[0-9]+$")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/commit-time.txt CONTENT "${commit_time}\n")
  target_link_options(ZarnekStyle PRIVATE -Wl,--insert-timestamp)
  set_target_properties(ZarnekStyle PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${commit_time}"
    LINK_DEPENDS ${CMAKE_BINARY_DIR}/generated/commit-time.txt)
else()
  message(WARNING "Neither SOURCE_DATE_EPOCH nor a git commit: ZarnekStyle.scr's PE time stamp stays 0")
endif()
set_source_files_properties(windows/ZarnekStyle.rc PROPERTIES
  INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/generated;${CMAKE_CURRENT_SOURCE_DIR}"
  OBJECT_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/assets/normal.jpg;${CMAKE_CURRENT_SOURCE_DIR}/assets/hilight.jpg;${CMAKE_CURRENT_SOURCE_DIR}/assets/ZarnekStyle.ico;${CMAKE_CURRENT_SOURCE_DIR}/assets/ZarnekStyleDialog.ttf;${CMAKE_CURRENT_SOURCE_DIR}/assets/ZarnekStyleRainLatin.ttf;${CMAKE_CURRENT_SOURCE_DIR}/assets/ZarnekStyleRainKana.ttf;${CMAKE_BINARY_DIR}/generated/ZarnekStyle.manifest")

# What the tools that watch a running saver from outside share with the saver and its tests
# (windows/SaverWatch.h, windows/Win32Handles.h): headers only, so a tool stays a small program.
add_library(zarnek_watch INTERFACE)
target_include_directories(zarnek_watch INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})

# The small programs that watch or drive a running saver from outside: one source each in
# tools/windows, a console program with a wide main.
function(zarnek_watch_tool name)
  add_executable(${name} tools/windows/${name}.cpp)
  target_link_options(${name} PRIVATE -municode)
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()
# The frame period (tools/windows/measure_saver.sh).
zarnek_watch_tool(saver_timing zarnek_watch gdi32 user32)
# Memory and object counts over a long run (tools/windows/soak.sh).
zarnek_watch_tool(soak_probe user32 psapi)
# The display said off or on, and the frames counted (tools/windows/measure_rest.sh).
zarnek_watch_tool(saver_notice zarnek_watch user32 uuid)
# A stop from outside, and the time to the end (tools/windows/measure_stop.sh).
zarnek_watch_tool(stop_timing zarnek_watch user32)

# The atlases as decoded and stretched here, for a comparison with the X11 program's (tools/compare_atlases.sh).
add_executable(atlas_dump tools/windows/atlas_dump.cpp)
target_link_libraries(atlas_dump PRIVATE zarnek_win32)

# The test driver and its helpers, with the tests only.
if(ZARNEK_TESTS)
  # GoogleTest from Debian's sources, built for Windows.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  file(GLOB windows_test_sources CONFIGURE_DEPENDS tests/windows/*_test.cpp)
  add_executable(wintests tests/windows/main.cpp tests/windows/Harness.cpp ${windows_test_sources}
    windows/ZarnekStyle.rc)
  target_link_libraries(wintests PRIVATE zarnek_win32 gtest version)
  target_include_directories(wintests PRIVATE tests/windows)

  # Makes Wine take up the layout of monitors that a test has just written (tests/windows/xinerama).
  add_executable(apply_heads tests/windows/xinerama/ApplyHeads.cpp)
  target_link_options(apply_heads PRIVATE -municode)
  target_link_libraries(apply_heads PRIVATE user32)

  # Runs a command and prints its whole exit code, which Wine cuts to 8 bits (tests/release/msi_test.py).
  add_executable(exit_code tests/release/exit_code.cpp)
  target_link_options(exit_code PRIVATE -municode)
  target_link_libraries(exit_code PRIVATE zarnek_watch)
endif()
