# The web page: velmora.html with its script, its wasm and its data file (the levels and the font,
# preloaded while the page shows its progress bar), in <build>/site/.
velmora_port_program(velmora)
target_link_libraries(velmora PRIVATE velmora_scenes)
set_target_properties(velmora PROPERTIES SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
set(shell ${CMAKE_SOURCE_DIR}/app/web/shell.html)
target_link_options(velmora PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=FS -sMINIFY_HTML=0
  -lidbfs.js
  --shell-file ${shell}
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${VELMORA_FONT_SOURCE}@${VELMORA_FONT_FILE}")
# The page is linked again when its shell or its packed files change.
file(GLOB_RECURSE packed CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET velmora APPEND PROPERTY LINK_DEPENDS ${shell} ${packed})
# The installable app: its manifest, icons (scripts/make_app_icons.py) and service worker, with
# the build's name written into the page and the worker.
add_custom_command(TARGET velmora POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSITE=${CMAKE_BINARY_DIR}/site -DSOURCE=${CMAKE_SOURCE_DIR}/app/web
    -P ${CMAKE_SOURCE_DIR}/cmake/web_build_version.cmake
  VERBATIM)
file(GLOB app_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/icons/*.png ${CMAKE_SOURCE_DIR}/app/web/screenshots/*)
set_property(TARGET velmora APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/app/web/service_worker.js ${CMAKE_SOURCE_DIR}/app/web/manifest.webmanifest ${app_files})
