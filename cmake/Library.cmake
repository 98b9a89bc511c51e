# One library per folder: its sources are the folder's *.cpp files, so that adding a
# file needs no edit here. A folder without sources yet is an interface library.
function(curveview_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;GLOB;EXCLUDE" ${ARGN})
  if(NOT ARG_GLOB)
    set(ARG_GLOB "*.cpp")
  endif()
  set(sources "")
  foreach(pattern IN LISTS ARG_GLOB)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/${pattern})
    list(APPEND sources ${found})
  endforeach()
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${dir}/${file})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One GoogleTest program per test folder, from its *.cpp files.
function(curveview_test name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Line tables are enough for a failing test's backtrace, and full debug information is a
  # quarter of a test file's compile time.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  # GoogleTest's headers are much of a test file's compile time: parsed once a program,
  # with clang (the sanitizer build). GCC 12 and 14 lose the system headers' silence
  # through a precompiled header and warn falsely in libstdc++'s string copies.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector>
      <algorithm> <filesystem> <fstream>)
  endif()
  target_compile_definitions(${name} PRIVATE
    CURVEVIEW_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CURVEVIEW_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    CURVEVIEW_VERSION="${PROJECT_VERSION}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
