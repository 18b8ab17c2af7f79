# Every file of the shared folders but the Windows ones below is portable: the native build
# compiles each of them, every header in a unit of its own, so a platform header that slips
# into one fails here and not only in the cross build.
set(windows_files
  saver/SSForm.cpp saver/SSForm.h
  settings_dialog/SettingForm.cpp settings_dialog/SettingForm.h
  startup/RegistryStore.cpp startup/StartModule.cpp startup/WideText.cpp startup/WinMain.cpp
  startup/modGetOSVersion.cpp startup/modWindowSetting.cpp startup/modWindowSetting.h
  surface/ImageDecoder.cpp surface/ImageDecoder.h surface/clsDC.cpp surface/clsDC.h
)
set(portable_folders assets model saver settings_dialog startup surface)

set(portable_globs "")
foreach(folder ${portable_folders})
  list(APPEND portable_globs ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
endforeach()
file(GLOB portable_files RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${portable_globs})
list(REMOVE_ITEM portable_files ${windows_files})

get_target_property(core_sources zarnek_core SOURCES)
set(header_units "")
foreach(file ${portable_files})
  if(file MATCHES "\\.cpp$")
    if(NOT file IN_LIST core_sources)
      message(FATAL_ERROR "${file} is neither in zarnek_core nor listed as a Windows file in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  else()
    string(MAKE_C_IDENTIFIER ${file} unit)
    set(unit ${CMAKE_BINARY_DIR}/portable_headers/${unit}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${file}\"\n")
    list(APPEND header_units ${unit})
  endif()
endforeach()
add_library(portable_headers OBJECT ${header_units})
target_link_libraries(portable_headers PRIVATE zarnek_core)
