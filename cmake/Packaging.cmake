# What `cmake --install` puts in the prefix and how CPack makes the Debian package.
# The three programs, their manual pages (compressed), the licence as a Debian
# copyright file, the changelog, the desktop entry with its icons, and the
# thumbnailer and MIME type that let file managers show drawings: the libraries are
# static and the tests stay in the build tree.
include(GNUInstallDirs)

# The package's metadata lives in debian/: the source package's control file, its
# copyright file and its changelog. The quick local package CPack makes is read from
# them, so that the two cannot drift.
file(READ ${CMAKE_SOURCE_DIR}/debian/control control)
# One field of the stanza that starts at `stanza`: continuation lines joined.
function(curveview_control_field stanza field out)
  string(REGEX MATCH "\n${field}:([^\n]*(\n[ \t][^\n]*)*)" found "${stanza}")
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
string(FIND "${control}" "\nPackage: curveview\n" at)
string(SUBSTRING "${control}" 0 ${at} source_stanza)
set(source_stanza "\n${source_stanza}")
string(SUBSTRING "${control}" ${at} -1 binary_stanza)
string(FIND "${binary_stanza}" "\n\n" stanza_end)
string(SUBSTRING "${binary_stanza}" 0 ${stanza_end} binary_stanza)
# A relation list as one line, without the substitutions only debhelper fills in.
function(curveview_relations text out)
  string(REGEX REPLACE "\\$\\{[^}]*\\}" "" text "${text}")
  string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
  string(REGEX REPLACE "( ?,)+" "," text "${text}")
  string(REGEX REPLACE "^[ ,]+|[ ,]+$" "" text "${text}")
  string(REPLACE "," ", " text "${text}")
  string(REPLACE ",  " ", " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The summary and the description.
curveview_control_field("${binary_stanza}" Description description)
# (REGEX REPLACE would take "^" at each match, not once: the lines are cut by FIND.)
string(FIND "${description}" "\n" first_end)
string(SUBSTRING "${description}" 0 ${first_end} summary)
string(STRIP "${summary}" CPACK_PACKAGE_DESCRIPTION_SUMMARY)
string(SUBSTRING "${description}" ${first_end} -1 description)
# CPack puts the summary first and indents each line of this; an empty line
# becomes the " ." that separates paragraphs.
string(REPLACE "\n .\n" "\n\n" description "${description}")
string(REPLACE "\n " "\n" description "${description}")
string(STRIP "${description}" description)
set(CPACK_PACKAGE_DESCRIPTION "${description}")

# Who answers for the package: the control file's maintainer. A distribution sets
# its own; DEBFULLNAME and DEBEMAIL, the variables Debian's own tools read, give the
# default when they are set.
curveview_control_field("${source_stanza}" Maintainer control_maintainer)
string(STRIP "${control_maintainer}" control_maintainer)
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(maintainer_default "${control_maintainer}")
endif()
set(CURVEVIEW_MAINTAINER "${maintainer_default}" CACHE STRING
  "The package's maintainer, as Name <address>")

# The changelog's newest entry is this version.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^curveview \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog's newest entry is not version ${PROJECT_VERSION}: ${changelog_top}")
endif()

set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/debian/copyright ${pkg_out}/copyright COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/debian/changelog ${pkg_out}/changelog COPYONLY)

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
install(FILES ${CURVEVIEW_DATA_DIR}/curveview.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
  OPTIONAL FILES_MATCHING PATTERN "*.png" PATTERN "*.svg")
# Software centres: the AppStream metainfo, by a reverse-DNS id a distribution may
# choose. Its description is the control file's, its releases the changelog's.
set(CURVEVIEW_APPSTREAM_ID "org.curveview.curveview" CACHE STRING
  "The AppStream component id (reverse-DNS)")
set(CURVEVIEW_HOMEPAGE "https://curveview.org/" CACHE STRING "The project's home page")
set(CURVEVIEW_SCREENSHOTS_URL "https://curveview.org/docs" CACHE STRING
  "Where the pictures of docs/ are published, for software centres")
if(NOT CURVEVIEW_APPSTREAM_ID MATCHES "^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z0-9_]+)+$")
  message(FATAL_ERROR "CURVEVIEW_APPSTREAM_ID '${CURVEVIEW_APPSTREAM_ID}' is no reverse-DNS id")
endif()
string(REGEX REPLACE "\\.[^.]*$" "" appstream_developer_id "${CURVEVIEW_APPSTREAM_ID}")
function(curveview_xml_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
curveview_xml_escape("${CPACK_PACKAGE_DESCRIPTION}" paragraphs)
# Paragraph by paragraph (the text's semicolons would split a list).
set(appstream_description "")
while(NOT paragraphs STREQUAL "")
  string(FIND "${paragraphs}" "\n\n" cut)
  if(cut LESS 0)
    set(paragraph "${paragraphs}")
    set(paragraphs "")
  else()
    string(SUBSTRING "${paragraphs}" 0 ${cut} paragraph)
    math(EXPR cut "${cut} + 2")
    string(SUBSTRING "${paragraphs}" ${cut} -1 paragraphs)
  endif()
  string(STRIP "${paragraph}" paragraph)
  string(REPLACE "\n" "\n      " paragraph "${paragraph}")
  string(APPEND appstream_description "    <p>\n      ${paragraph}\n    </p>\n")
endwhile()
string(REGEX REPLACE "\n$" "" appstream_description "${appstream_description}")
# Each changelog entry's version and day, newest first.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog entries REGEX "^(curveview \\(| -- )")
set(appstream_releases "")
set(version "")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
foreach(line IN LISTS entries)
  if(line MATCHES "^curveview \\(([^)]+)\\)")
    set(version "${CMAKE_MATCH_1}")
  elseif(version AND line MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    list(FIND months "${CMAKE_MATCH_2}" month)
    math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
    set(day "${CMAKE_MATCH_1}")
    if(month LESS 10)
      set(month "0${month}")
    endif()
    if(day LESS 10)
      set(day "0${day}")
    endif()
    string(APPEND appstream_releases
      "    <release version=\"${version}\" date=\"${CMAKE_MATCH_3}-${month}-${day}\"/>\n")
    set(version "")
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" appstream_releases "${appstream_releases}")
# It provides every type of drawing (cmake/DrawingTypes.cmake).
set(appstream_mediatypes "")
foreach(type IN LISTS CURVEVIEW_MIME_TYPES)
  string(APPEND appstream_mediatypes "    <mediatype>${type}</mediatype>\n")
endforeach()
string(REGEX REPLACE "\n$" "" appstream_mediatypes "${appstream_mediatypes}")
configure_file(${CMAKE_SOURCE_DIR}/data/curveview.metainfo.xml.in
  ${pkg_out}/${CURVEVIEW_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${pkg_out}/${CURVEVIEW_APPSTREAM_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# File managers: the drawings' MIME type and the thumbnailer that draws them.
install(FILES ${CURVEVIEW_DATA_DIR}/curveview.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CURVEVIEW_DATA_DIR}/curveview.thumbnailer
  DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
# Bash completion, where bash-completion loads it by the command's name: one script
# for the three programs, under each one's name.
foreach(program curveview curveview-png curveview-samples)
  install(FILES ${CMAKE_SOURCE_DIR}/data/bash-completion/curveview
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()

# zsh and fish completion, where Debian's zsh and fish look for them.
install(FILES ${CMAKE_SOURCE_DIR}/data/zsh/_curveview
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
# fish loads a command's completion, and a function the completions call, by its name.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/fish/completions/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d FILES_MATCHING PATTERN "*.fish")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/fish/functions/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_functions.d FILES_MATCHING PATTERN "*.fish")

set(CPACK_PACKAGE_NAME curveview)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The curveview developers")
set(CPACK_PACKAGE_CONTACT "${CURVEVIEW_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# Stripped as dh_strip strips, less the comment and note sections: by a script run
# over the files CPack gathers, since CPack's own stripping leaves them.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackageStrip.cmake)
set(CPACK_CURVEVIEW_STRIP "${CMAKE_STRIP}")
set(CPACK_GENERATOR DEB)
# The viewer's files alone: each Qt image plugin is a package of its own.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};curveview;Unspecified;/")
# The same bytes from the same sources: the files' times are the changelog's newest
# entry's, unless SOURCE_DATE_EPOCH says otherwise, and the archive's members are
# normalised after CPack writes them (their modes followed the umask).
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog changelog_dates REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- [^>]*>  " "" changelog_date "${changelog_dates}")
execute_process(COMMAND date -d "${changelog_date}" +%s OUTPUT_VARIABLE CPACK_CURVEVIEW_EPOCH
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed OR NOT CPACK_CURVEVIEW_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "cannot read the date of debian/changelog's newest entry: '${changelog_date}'")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/PackageEpoch.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackageNormalise.cmake)
find_program(CPACK_CURVEVIEW_AR NAMES ar ${CMAKE_AR})

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CURVEVIEW_MAINTAINER}")
curveview_control_field("${source_stanza}" Section section)
curveview_control_field("${source_stanza}" Priority priority)
string(STRIP "${section}" CPACK_DEBIAN_PACKAGE_SECTION)
string(STRIP "${priority}" CPACK_DEBIAN_PACKAGE_PRIORITY)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Folders as Debian wants them (rwxr-xr-x), whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# dpkg-shlibdeps finds the libraries linked (SDL2 by the window's module, ncursesw,
# libpng, libstdc++, libc); what is read or loaded at run time, the control file names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
curveview_control_field("${binary_stanza}" Depends depends)
curveview_relations("${depends}" CPACK_DEBIAN_PACKAGE_DEPENDS)
curveview_control_field("${binary_stanza}" Recommends recommends)
curveview_relations("${recommends}" CPACK_DEBIAN_PACKAGE_RECOMMENDS)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build[^/]*/" "/samples/")

include(CPack)
