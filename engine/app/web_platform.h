#pragma once
/// The browser port (WebAssembly + WebGL 2): draws on the page's canvas "#canvas", which fills
/// the viewport and follows rotation and resizes at the device's pixel ratio; touch (first finger)
/// and mouse drive the pointer; the safe area comes from the page's CSS insets; addresses open in
/// a new tab. The browser calls the frames (emscripten's main-loop callback). Main thread only.
#include <memory>

#include "engine/app/platform.h"

namespace engine {

/// Opens the WebGL 2 context; null (with a log line) when the browser has none. `uncapped` leaves
/// the frame pace to the caller (measurements) instead of the display's refresh.
std::unique_ptr<Platform> createWebPlatform(bool uncapped = false);

/// Takes the page's store lock (one tab of the game at a time: a second one waits, saying so on
/// the page), mounts IndexedDB at `dir` and fills it from the browser's copy, then calls `ready`
/// (also when IndexedDB is unavailable: the files then live only as long as the page, with a log
/// line). `dir` must outlive the wait.
void mountWebStorage(const char* dir, void (*ready)());
/// Copies the files under the mounted folder to IndexedDB; calls made while a copy runs are
/// gathered into one more copy after it.
void persistWebStorage();

}  // namespace engine
