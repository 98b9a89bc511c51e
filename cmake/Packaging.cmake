# What `cmake --install` puts in the prefix and how CPack makes the Debian package.
# Only the three programs and their manual pages are installed: the libraries are
# static and the tests stay in the build tree.
include(GNUInstallDirs)

install(FILES
  ${CMAKE_SOURCE_DIR}/man/curveview.1
  ${CMAKE_SOURCE_DIR}/man/curveview-png.1
  ${CMAKE_SOURCE_DIR}/man/curveview-samples.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME curveview)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "curveview developers")
set(CPACK_PACKAGE_CONTACT "curveview developers <curveview@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer of old DOS drawings of conics, cubics and quartics")
set(CPACK_PACKAGE_DESCRIPTION [=[
curveview lists and shows the drawing files of plane curves saved by old DOS
plotting programs, in Italian, as the PC showed them: it emulates the PC's
text screen, graphics adapters (CGA, MCGA, EGA, VGA, Hercules, PC 3270),
keyboard and DOS file services, and shows them in an SDL2 window or in the
terminal. curveview-samples makes sample drawings; curveview-png renders
drawings to PNG pictures.]=])
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps finds the libraries linked (SDL2, ncursesw, libpng, zlib,
# libhersheyfont, libstdc++, libc); what is read or loaded at run time it cannot see:
# the triplex stroked font, the code page 437 console fonts, and libchafa, which the
# terminal loads only when it draws symbol art.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hershey-fonts-data, console-data, libchafa0")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/" "/samples/")

include(CPack)
