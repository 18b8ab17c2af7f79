# Every file of the portable core's folders is portable: the native build compiles each of them,
# every header in a unit of its own, so a platform header that slips into one fails here and not
# only in the cross build.
set(portable_folders common model saver surface)

set(portable_globs "")
foreach(folder ${portable_folders})
  list(APPEND portable_globs ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
endforeach()
file(GLOB portable_files RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${portable_globs})

get_target_property(core_sources zarnek_core SOURCES)
set(header_units "")
foreach(file ${portable_files})
  if(file MATCHES "\\.cpp$")
    if(NOT file IN_LIST core_sources)
      message(FATAL_ERROR "${file} is in a folder of the portable core but not in zarnek_core")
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
