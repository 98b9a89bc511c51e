# The Qt image plugin for one Qt major version (5 or 6), called from that Qt's own
# folder (qt/qt5, qt/qt6): a folder may see one Qt's targets only, since both define
# the same versionless ones (Qt::Gui).
#
# CURVEVIEW_QT<major>_PLUGIN is AUTO, ON or OFF. AUTO (the default) builds the plugin
# where Qt's development files are found and looks for them again at every configure,
# so that a build folder made before Qt was installed takes the plugin up once it is;
# ON asks for the plugin, and Qt must then be found; OFF leaves it out.
function(curveview_qt_plugin major)
  set(qt Qt${major})
  set(option CURVEVIEW_QT${major}_PLUGIN)
  set(${option} AUTO CACHE STRING
    "Build the Qt ${major} image plugin: AUTO (where Qt ${major} is found), ON or OFF")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
  string(TOUPPER "${${option}}" choice)
  if(choice STREQUAL "AUTO")
    find_package(${qt} QUIET COMPONENTS Gui)
    if(NOT ${qt}_FOUND)
      message(STATUS "Qt ${major} image plugin: left out, Qt ${major}'s development files are not found")
      return()
    endif()
  elseif(${option})
    find_package(${qt} REQUIRED COMPONENTS Gui)
  else()
    return()
  endif()

  # Qt's own plugin folder, under the prefix: lib/<triplet>/qt<major>/plugins on Debian.
  if(major EQUAL 5)
    get_target_property(qmake Qt5::qmake IMPORTED_LOCATION)
    execute_process(COMMAND ${qmake} -query QT_INSTALL_PLUGINS OUTPUT_VARIABLE qt_plugins
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX REPLACE "^/usr/" "" qt_plugins "${qt_plugins}")
  else()
    set(qt_plugins "${QT6_INSTALL_PLUGINS}")
  endif()
  set(CURVEVIEW_QT${major}_PLUGIN_DIR "${qt_plugins}" CACHE PATH
    "Qt ${major}'s plugin folder, under the prefix")

  set(target curveview_imageformat_${qt})
  add_library(${target} MODULE ${CMAKE_SOURCE_DIR}/qt/handler.cpp ${CMAKE_SOURCE_DIR}/qt/handler.h)
  set_target_properties(${target} PROPERTIES AUTOMOC ON OUTPUT_NAME qcurveview
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qt/${qt}/imageformats)
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/qt/meta)
  target_link_libraries(${target} PRIVATE ${qt}::Gui tools_common)
  install(TARGETS ${target} LIBRARY DESTINATION ${CURVEVIEW_QT${major}_PLUGIN_DIR}/imageformats
    COMPONENT ${qt}_plugin)
endfunction()
