# Read by cpack before it packs: the files' times are the changelog's, unless the
# caller set SOURCE_DATE_EPOCH, as reproducible builds do.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_CURVEVIEW_EPOCH}")
endif()
