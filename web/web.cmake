# Settings of the web build (em++, scripts/web). The program ends by an exception, so
# every object catches them. zlib and libhersheyfont, which Debian has only as native
# builds, come from their Debian sources, built by scripts/web into CURVEVIEW_WEB_DEPS.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
set(CURVEVIEW_WEB_DEPS "" CACHE PATH "Prefix holding zlib and libhersheyfont built with emcc")
if(NOT CURVEVIEW_WEB_DEPS)
  message(FATAL_ERROR "the web build wants -DCURVEVIEW_WEB_DEPS=PREFIX (scripts/web makes it)")
endif()
set(ZLIB_INCLUDE_DIR ${CURVEVIEW_WEB_DEPS}/include CACHE PATH "" FORCE)
set(ZLIB_LIBRARY ${CURVEVIEW_WEB_DEPS}/lib/libz.a CACHE FILEPATH "" FORCE)
set(HERSHEYFONT_LIB ${CURVEVIEW_WEB_DEPS}/lib/libhersheyfont.a CACHE FILEPATH "" FORCE)
set(HERSHEYFONT_INCLUDE ${CURVEVIEW_WEB_DEPS}/include CACHE PATH "" FORCE)
