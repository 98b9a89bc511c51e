# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all):
# fortified string and memory functions, stack protector (and stack-clash and
# control-flow protection), read-only relocations bound at start-up,
# position-independent executables. Every build but the sanitizer and
# fuzzer ones gets it, so the tests run what the package holds.
option(CURVEVIEW_HARDENING "Build with Debian's hardening flags" ON)

# The same sources give the same bytes wherever they are built: the source and build
# folders are named in debug information, __FILE__ and the build ID (hashed over the
# debug information) by fixed names. The build folder comes last, since the compiler
# takes the last map that matches and it may lie inside the source folder.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-ffile-prefix-map=/a=/b CURVEVIEW_HAS_FILE_PREFIX_MAP)
if(CURVEVIEW_HAS_FILE_PREFIX_MAP)
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
endif()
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
  # information) and the source path maps, which name the folder dpkg-buildflags ran in
# and are made above for this build's folders.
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
# Stack-clash and control-flow protection, which trixie's flags have and bookworm's
# lack, wherever the compiler takes them: hardening-check asks for both.
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "CURVEVIEW_HAS${flag}" have)
  check_cxx_compiler_flag(${flag} ${have})
  if(${have})
    list(APPEND harden_compile ${flag})
  endif()
endforeach()
# Control-flow protection shows in a program's x86 feature note only when every object
# linked has it, and bookworm's C library start files (crt1.o, crti.o, crtn.o) carry
# none. They are safe under a shadow stack (_start never returns, _init and _fini only
# call and return), and Linux enforces no indirect-branch tracking in user space, so
# the linker is told to mark the output all the same; trixie's start files have the
# marks, so there this changes nothing.
if(CURVEVIEW_HAS_fcf_protection)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:-z,ibt,-z,shstk" CURVEVIEW_LINKER_MARKS_CET)
  if(CURVEVIEW_LINKER_MARKS_CET)
    list(APPEND harden_link LINKER:-z,ibt,-z,shstk)
  endif()
endif()
# Fortification needs optimisation: a Debug build leaves it out.
list(TRANSFORM harden_compile REPLACE "^(-D_FORTIFY_SOURCE=.*)$" "$<$<NOT:$<CONFIG:Debug>>:\\1>")
list(REMOVE_DUPLICATES harden_compile)
add_compile_options(${harden_compile})
add_link_options(${harden_link})
