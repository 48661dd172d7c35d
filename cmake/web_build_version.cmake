# Run after the page is linked: names the build by a hash of its files and writes that name into
# the page (its "velmora-build" meta) and into the service worker, so a changed build is a new
# cache and a new worker. -DSITE=<site folder> -DSOURCE=<app/web folder>
set(files velmora.js velmora.wasm velmora.data)
set(joined "")
foreach(f IN LISTS files)
  file(SHA256 "${SITE}/${f}" h)
  string(APPEND joined "${h}")
endforeach()
foreach(f service_worker.js manifest.webmanifest shell.html)
  file(SHA256 "${SOURCE}/${f}" h)
  string(APPEND joined "${h}")
endforeach()
string(SHA256 build "${joined}")
string(SUBSTRING "${build}" 0 16 build)
file(READ "${SOURCE}/service_worker.js" worker)
string(REPLACE "@VELMORA_BUILD@" "${build}" worker "${worker}")
file(WRITE "${SITE}/service_worker.js" "${worker}")
file(READ "${SITE}/velmora.html" page)
string(REGEX REPLACE "<meta name=\"velmora-build\" content=\"[^\"]*\">"
  "<meta name=\"velmora-build\" content=\"${build}\">" page "${page}")
file(WRITE "${SITE}/velmora.html" "${page}")
# The folder's own address opens the game on hosts that serve index.html (most do).
file(WRITE "${SITE}/index.html" "${page}")
file(COPY "${SOURCE}/manifest.webmanifest" "${SOURCE}/icons" "${SOURCE}/screenshots" DESTINATION "${SITE}")
message(STATUS "web build ${build}")
