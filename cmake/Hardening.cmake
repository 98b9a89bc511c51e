# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all):
# fortified string and memory functions, stack protector, read-only relocations bound
# at start-up, position-independent executables. Every build but the sanitizer and
# fuzzer ones gets it, so the tests run what the package holds.
option(CURVEVIEW_HARDENING "Build with Debian's hardening flags" ON)
if(NOT CURVEVIEW_HARDENING OR CURVEVIEW_SANITIZE OR CURVEVIEW_FUZZ)
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
set(harden_compile "")
set(harden_link "")
if(DPKG_BUILDFLAGS)
  # The flags themselves, less what the build type decides (optimisation, debug
  # information) and the source path maps.
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      continue()
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-f(file|debug|macro)-prefix-map=.*)$")
    if(kind STREQUAL LDFLAGS)
      list(APPEND harden_link ${flags})
    else()
      list(APPEND harden_compile ${flags})
    endif()
  endforeach()
endif()
if(NOT harden_compile)
  set(harden_compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
      -Werror=format-security)
endif()
if(NOT harden_link)
  set(harden_link -Wl,-z,relro -Wl,-z,now)
endif()
# Fortification needs optimisation: a Debug build leaves it out.
list(TRANSFORM harden_compile REPLACE "^(-D_FORTIFY_SOURCE=.*)$" "$<$<NOT:$<CONFIG:Debug>>:\\1>")
list(REMOVE_DUPLICATES harden_compile)
add_compile_options(${harden_compile})
add_link_options(${harden_link})
