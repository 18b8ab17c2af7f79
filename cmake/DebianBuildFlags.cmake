# The native programs are built with Debian's build flags, all of their hardening included
# (DEB_BUILD_MAINT_OPTIONS=hardening=+all): fortified calls, the stack protector, read-only
# relocations bound at start. dpkg-buildflags names them; CMake reads CXXFLAGS and LDFLAGS only
# when it first configures and never CPPFLAGS (where _FORTIFY_SOURCE is), so they are asked for
# here, whoever configures: the README's build, scripts/, debian/rules. The build type keeps
# choosing the optimisation and the debug information.
find_program(ZARNEK_DPKG_BUILDFLAGS dpkg-buildflags)
if(ZARNEK_DPKG_BUILDFLAGS AND NOT CMAKE_CROSSCOMPILING AND NOT ZARNEK_SANITIZED)
  set(debian_flags_default ON)
else()
  set(debian_flags_default OFF)
endif()
option(ZARNEK_DEBIAN_FLAGS "Build the native programs with Debian's build flags (dpkg-buildflags, hardening=+all)"
  ${debian_flags_default})
if(NOT ZARNEK_DEBIAN_FLAGS)
  return()
endif()
if(NOT ZARNEK_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "ZARNEK_DEBIAN_FLAGS needs dpkg-buildflags (package dpkg-dev)")
endif()

function(zarnek_debian_flags kind out)
  # From the source folder, whose path the debug information then gives as ".".
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${ZARNEK_DPKG_BUILDFLAGS} --get ${kind}
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE flags RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

zarnek_debian_flags(CPPFLAGS cppflags)
zarnek_debian_flags(CXXFLAGS cxxflags)
zarnek_debian_flags(LDFLAGS ldflags)
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})
message(STATUS "Debian's build flags: ${cppflags} ${cxxflags}; linking: ${ldflags}")
