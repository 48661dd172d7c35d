# The web build's libraries: static wasm archives and headers that scripts/web-libs.sh made from
# Debian's source packages in VELMORA_WEB_PREFIX. They get the same target names as the desktop's
# packages, so the rest of the build is shared.
set(VELMORA_WEB_PREFIX "" CACHE PATH "Prefix of the web libraries (scripts/web-libs.sh)")
if(NOT EXISTS "${VELMORA_WEB_PREFIX}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "no web libraries in '${VELMORA_WEB_PREFIX}': build with scripts/build-web.sh")
endif()

function(velmora_web_library name)
  cmake_parse_arguments(W "" "" "INCLUDE;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  set(includes)
  foreach(dir IN LISTS W_INCLUDE)
    list(APPEND includes "${VELMORA_WEB_PREFIX}/include/${dir}")
  endforeach()
  set(libs)
  foreach(lib IN LISTS W_LIBS)
    list(APPEND libs "${VELMORA_WEB_PREFIX}/lib/lib${lib}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_LINK_LIBRARIES "${libs}" INTERFACE_COMPILE_OPTIONS "${W_OPTIONS}")
endfunction()

velmora_web_library(glm::glm INCLUDE .)
velmora_web_library(nlohmann_json::nlohmann_json INCLUDE .)
velmora_web_library(stb INCLUDE . stb)
velmora_web_library(fmt::fmt INCLUDE . LIBS fmt)
velmora_web_library(SQLite::SQLite3 INCLUDE . LIBS sqlite3)
velmora_web_library(PkgConfig::BULLET INCLUDE bullet
  LIBS BulletSoftBody BulletDynamics BulletCollision LinearMath)
velmora_web_library(PkgConfig::FREETYPE INCLUDE freetype2 LIBS freetype)
# WebGL 2 and the browser's events replace SDL2 and the system's GL ES on the web.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
add_library(PkgConfig::GLES INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)
# The browser's fetch stands in for libcurl (platform/http_client_web.cpp).
add_library(CURL::libcurl INTERFACE IMPORTED)
set_target_properties(CURL::libcurl PROPERTIES INTERFACE_LINK_OPTIONS "-sFETCH=1")

# The engine catches exceptions at each callback boundary, so they must work in wasm too. The
# routines hand over from one coroutine to the next by tail calls (browsers since 2023/24).
# This libc++ has the coroutine library only as <experimental/coroutine>
# (engine/core/coroutine_compat.h), which clang 14 flags as going away.
# This libc++ has no floating-point std::from_chars: every file gets it from the compatibility
# header.
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine
  "SHELL:-include ${CMAKE_SOURCE_DIR}/engine/core/charconv_compat.h")
add_link_options(-fexceptions -mtail-call)
