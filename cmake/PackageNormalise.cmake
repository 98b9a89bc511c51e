# Run by CPack on each package it wrote: the ar archive made again in GNU ar's
# deterministic mode (members owned by 0, mode 644, time 0, in dpkg's order), since
# CPack gives its members the umask's modes.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(work "${package}.members")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  execute_process(COMMAND "${CPACK_CURVEVIEW_AR}" t "${package}" OUTPUT_VARIABLE members
    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  string(REPLACE "\n" ";" members "${members}")
  if(NOT failed)
    execute_process(COMMAND "${CPACK_CURVEVIEW_AR}" x "${package}" WORKING_DIRECTORY "${work}"
      RESULT_VARIABLE failed)
  endif()
  if(NOT failed)
    file(REMOVE "${package}")
    execute_process(COMMAND "${CPACK_CURVEVIEW_AR}" rcD "${package}" ${members}
      WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed)
  endif()
  file(REMOVE_RECURSE "${work}")
  if(failed)
    message(FATAL_ERROR "cannot normalise ${package}")
  endif()
endforeach()
