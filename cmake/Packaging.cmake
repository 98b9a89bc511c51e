# What `cmake --install` puts in the prefix and how CPack makes the Debian package.
# The three programs, their manual pages (compressed), the licence as a Debian
# copyright file, the changelog, the desktop entry with its icons, and the
# thumbnailer and MIME type that let file managers show drawings: the libraries are
# static and the tests stay in the build tree.
include(GNUInstallDirs)

# Who answers for the package. A distribution sets its own; DEBFULLNAME and DEBEMAIL,
# the variables Debian's own tools read, give the default when they are set.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(maintainer_default "The curveview developers <curveview-devel@lists.curveview.org>")
endif()
set(CURVEVIEW_MAINTAINER "${maintainer_default}" CACHE STRING
  "The package's maintainer, as Name <address>")

set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/copyright.in ${pkg_out}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in ${pkg_out}/changelog @ONLY)

# Manual pages and the changelog go compressed, without a name or time stamp in the
# gzip header, so that the same sources give the same package.
set(gzipped "")
foreach(page curveview curveview-png curveview-samples)
  list(APPEND gz_inputs ${CMAKE_SOURCE_DIR}/man/${page}.1)
  list(APPEND gz_outputs ${pkg_out}/${page}.1.gz)
endforeach()
list(APPEND gz_inputs ${pkg_out}/changelog)
list(APPEND gz_outputs ${pkg_out}/changelog.gz)
foreach(input output IN ZIP_LISTS gz_inputs gz_outputs)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9nc ${input} > ${output}
    DEPENDS ${input} VERBATIM)
  list(APPEND gzipped ${output})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${gzipped})

install(FILES ${pkg_out}/curveview.1.gz ${pkg_out}/curveview-png.1.gz
  ${pkg_out}/curveview-samples.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${pkg_out}/copyright ${pkg_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The desktop: the entry that starts the window, and whatever icons data/icons/
# holds, in their hicolor folders.
install(FILES ${CMAKE_SOURCE_DIR}/data/curveview.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
  OPTIONAL FILES_MATCHING PATTERN "*.png" PATTERN "*.svg")
# File managers: the drawings' MIME type and the thumbnailer that draws them.
install(FILES ${CMAKE_SOURCE_DIR}/data/curveview.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/data/curveview.thumbnailer
  DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
# Bash completion, where bash-completion loads it by the command's name: one script
# for the three programs, under each one's name.
foreach(program curveview curveview-png curveview-samples)
  install(FILES ${CMAKE_SOURCE_DIR}/data/bash-completion/curveview
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()

set(CPACK_PACKAGE_NAME curveview)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The curveview developers")
set(CPACK_PACKAGE_CONTACT "${CURVEVIEW_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer of old DOS drawings of conics, cubics and quartics")
# CPack puts the summary first and indents each line of this; an empty line
# becomes the " ." that separates paragraphs.
set(CPACK_PACKAGE_DESCRIPTION [=[
curveview lists and shows the drawing files of plane curves saved by old DOS
plotting programs, in Italian, as the PC showed them: it emulates the PC's
text screen, graphics adapters (CGA, MCGA, EGA, VGA, Hercules, PC 3270),
keyboard and DOS file services, and shows them in an SDL2 window or in the
terminal.

curveview-samples makes sample drawings; curveview-png renders drawings to
PNG pictures, and file managers show each drawing's picture as its
thumbnail.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CURVEVIEW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Folders as Debian wants them (rwxr-xr-x), whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# dpkg-shlibdeps finds the libraries linked (SDL2 by the window's module, ncursesw,
# libpng, libstdc++, libc); what is read or loaded at run time it cannot see: the
# triplex stroked font, the code page 437 console fonts, libchafa, which the terminal
# loads only when it draws symbol art, and libdeflate, zlib and libhersheyfont, which
# the viewer loads when it first writes a picture or draws text in graphics.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The packages of those loaded libraries are asked of dpkg by the library's name, since
# a release may rename them (trixie's libchafa0t64); the name in bookworm where dpkg
# knows none (a build outside Debian).
function(curveview_package_of soname fallback out)
  set(found "")
  find_program(DPKG_QUERY dpkg-query)
  if(DPKG_QUERY)
    foreach(pattern "*/lib/${CMAKE_LIBRARY_ARCHITECTURE}/${soname}" "*/lib/${soname}")
      execute_process(COMMAND ${DPKG_QUERY} -S "${pattern}" OUTPUT_VARIABLE owners
        RESULT_VARIABLE rc ERROR_QUIET)
      if(rc EQUAL 0 AND owners MATCHES "^([^:, \n]+)")
        set(found "${CMAKE_MATCH_1}")
        break()
      endif()
    endforeach()
  endif()
  if(NOT found)
    set(found "${fallback}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
set(loaded "")
foreach(pair libchafa.so.0=libchafa0 libdeflate.so.0=libdeflate0
        libhersheyfont.so.0=libhersheyfont0 libz.so.1=zlib1g)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 soname)
  list(GET pair 1 fallback)
  curveview_package_of(${soname} ${fallback} package)
  string(APPEND loaded ", ${package}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hershey-fonts-data, console-data${loaded}")
# Under Wayland the window's pixels go through OpenGL ES (libEGL and libGLESv2, loaded
# by SDL at run time), and its title bar is drawn by a libdecor plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1, libegl1, libgles2")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/" "/samples/")

include(CPack)
