# The window host, built twice from the same sources: host_window, a static library
# for the tests, and the module curveview-window.so, which the host chooser loads only
# where a display is there, so that a run in the terminal never loads SDL and the many
# libraries it brings. The module carries its own position-independent copy of the
# screen's renderer; nothing else of it is shown to the program that loads it.

# The icon the window shows, built in from the committed picture.
set(window_icon ${CMAKE_SOURCE_DIR}/data/icons/hicolor/64x64/apps/curveview.png)
set(window_icon_source ${CMAKE_CURRENT_BINARY_DIR}/window_icon.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${window_icon})
file(READ ${window_icon} window_icon_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," window_icon_bytes "${window_icon_hex}")
file(CONFIGURE OUTPUT ${window_icon_source} @ONLY CONTENT [=[
// Made by CMake from data/icons/hicolor/64x64/apps/curveview.png.
#include "platform/hosts/window_icon.h"

namespace hosts {
namespace {
const std::uint8_t kIcon[] = {@window_icon_bytes@};
} // namespace

std::span<const std::uint8_t> WindowIconPng() {
    return kIcon;
}

} // namespace hosts
]=])

curveview_library(host_window ${CMAKE_CURRENT_LIST_DIR} GLOB "window*.cpp"
  DEPS pc_machine pc_render PkgConfig::SDL2)
target_sources(host_window PRIVATE ${window_icon_source})

set(window_module_sources ${window_icon_source})
foreach(lib host_window pc_render pc_fonts pc_machine)
  get_target_property(sources ${lib} SOURCES)
  list(APPEND window_module_sources ${sources})
endforeach()
list(REMOVE_DUPLICATES window_module_sources)
add_library(curveview_window MODULE ${window_module_sources})
# The libraries of those sources (pc_render's PNG writer deflates with libdeflate): the
# module names them itself rather than lean on the program that loads it.
target_link_libraries(curveview_window PRIVATE PkgConfig::SDL2 PNG::PNG ZLIB::ZLIB
  PkgConfig::LIBDEFLATE ${HERSHEYFONT_LIB})

# LIBDIR/curveview, found from the program's folder: the same path leads there from
# build/bin in the build tree and from BINDIR once installed.
file(RELATIVE_PATH window_module ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBDIR}/curveview/curveview-window.so)
cmake_path(SET window_module_built NORMALIZE "${CMAKE_BINARY_DIR}/bin/${window_module}")
cmake_path(GET window_module_built PARENT_PATH window_module_dir)
set_target_properties(curveview_window PROPERTIES
  PREFIX "" OUTPUT_NAME curveview-window LIBRARY_OUTPUT_DIRECTORY ${window_module_dir}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# GCC's unique symbols would keep the module loaded after dlclose; clang makes none.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(curveview_window PRIVATE -fno-gnu-unique)
endif()
install(TARGETS curveview_window LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/curveview)

# The chooser reads the environment the way the window does, and SDL stays out of it.
curveview_library(host_choose ${CMAKE_CURRENT_LIST_DIR} GLOB "choose*.cpp"
  DEPS host_terminal ${CMAKE_DL_LIBS})
target_sources(host_choose PRIVATE ${CMAKE_CURRENT_LIST_DIR}/window_setup.cpp)
target_compile_definitions(host_choose PRIVATE CURVEVIEW_WINDOW_MODULE="${window_module}")
add_dependencies(host_choose curveview_window)
