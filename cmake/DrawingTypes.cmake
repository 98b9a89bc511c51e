# The drawings' MIME types, read off the table of graphics modes: a drawing's name ends
# in its family letter, its driver digit and its mode digit, and a desktop that reads a
# picture by its type alone (Gwenview names a type's first pattern as the picture's
# format) must learn the driver and mode from the type. So each mode the viewer shows
# has a type of its own, image/x-curveview-drawing-DM, a kind of the generic
# image/x-curveview-drawing, which keeps every name the viewer lists (and the
# associations made with it) and yields to the longer, weightier pattern.
#
# Sets CURVEVIEW_DRAWING_MODES (the "DM" pairs, in the table's order),
# CURVEVIEW_MIME_TYPES (the generic type, then one per mode) and
# CURVEVIEW_MIME_TYPES_LIST (the same, each followed by ";", as desktop files list them).
set(adapters_table ${CMAKE_SOURCE_DIR}/platform/gfx/adapters.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${adapters_table})
file(READ ${adapters_table} table)
# The table's rows are Mode(driver, mode, width, ...); only a one-digit driver can be
# named by a file's name (10, PC 3270, cannot).
string(REGEX MATCHALL "\n[ \t]*Mode\\([0-9]+, [0-9]+," rows "${table}")
set(CURVEVIEW_DRAWING_MODES "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "Mode\\(([0-9]+), ([0-9]+)," _ "${row}")
  if(CMAKE_MATCH_1 LESS 10 AND CMAKE_MATCH_2 LESS 10)
    list(APPEND CURVEVIEW_DRAWING_MODES "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
  endif()
endforeach()
list(LENGTH CURVEVIEW_DRAWING_MODES mode_count)
if(mode_count LESS 10)
  message(FATAL_ERROR "read only ${mode_count} graphics modes from ${adapters_table}")
endif()

set(CURVEVIEW_MIME_TYPES image/x-curveview-drawing)
set(mime_subtypes "")
foreach(dm IN LISTS CURVEVIEW_DRAWING_MODES)
  list(APPEND CURVEVIEW_MIME_TYPES image/x-curveview-drawing-${dm})
  string(SUBSTRING "${dm}" 0 1 driver)
  string(SUBSTRING "${dm}" 1 1 mode)
  # The C pattern first: it is the type's preferred suffix, the format Gwenview asks for.
  string(APPEND mime_subtypes
    "  <mime-type type=\"image/x-curveview-drawing-${dm}\">\n"
    "    <sub-class-of type=\"image/x-curveview-drawing\"/>\n"
    "    <comment>curveview drawing, driver ${driver} mode ${mode}</comment>\n"
    "    <comment xml:lang=\"it\">disegno di curveview, driver ${driver} modo ${mode}</comment>\n"
    "    <generic-icon name=\"image-x-generic\"/>\n"
    "    <glob pattern=\"*.c${dm}\" weight=\"60\"/>\n"
    "    <glob pattern=\"*.b${dm}\" weight=\"60\"/>\n"
    "    <glob pattern=\"*.q${dm}\" weight=\"60\"/>\n"
    "  </mime-type>\n")
endforeach()
string(REGEX REPLACE "\n$" "" mime_subtypes "${mime_subtypes}")
list(JOIN CURVEVIEW_MIME_TYPES ";" CURVEVIEW_MIME_TYPES_LIST)
set(CURVEVIEW_MIME_TYPES_LIST "${CURVEVIEW_MIME_TYPES_LIST};")

set(CURVEVIEW_DATA_DIR ${CMAKE_BINARY_DIR}/data)
configure_file(${CMAKE_SOURCE_DIR}/data/curveview.xml.in ${CURVEVIEW_DATA_DIR}/curveview.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/curveview.thumbnailer.in
  ${CURVEVIEW_DATA_DIR}/curveview.thumbnailer @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/curveview.desktop.in
  ${CURVEVIEW_DATA_DIR}/curveview.desktop @ONLY)
