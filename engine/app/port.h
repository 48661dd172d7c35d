#pragma once
/// What a port supplies: everything that differs between the desktop window, the browser page
/// and a headless run. A port is one velmora_add_port(...) call in CMakeLists.txt (cmake/
/// ports.cmake) naming these files; its build compiles them in place of every other port's.
///
/// 1. A Platform (engine/app/platform.h) and the call that opens it: the clock, window events
///    into input, drawing and presenting a frame, opening an address, screenshots, pacing, the
///    display's sleep, vibration, the network connection, loopback sockets, and whether threads
///    run beside the main one. The app going to the background arrives with the input or
///    through Engine::setPaused.
/// 2. An AudioDevice (engine/audio/audio_device.h) that Platform::openAudio returns: it pulls the
///    AudioMixer on the port's own schedule until it is destroyed.
/// 3. The body of HttpClient (platform/http_client.h): fetch() and the completions, on a worker
///    thread where the port has threads, else from the main thread's event loop.
/// 4. A main (the PROGRAM): it opens the Platform, the store and the Engine, and runs the frames
///    (a loop of its own, or the page's frame callback).
/// 5. On the web, the JavaScript the C++ side declares extern "C" (JS_LIBRARIES, linked with
///    emscripten's --js-library).
///
/// The ports of this tree (engine/app, engine/audio, platform, app):
///
///   desktop   window_platform.cpp, sdl_audio_device.cpp, http_client.cpp (libcurl),
///             app/main.cpp and the rest of app/
///   web       web_platform.cpp + .js, web_audio_device.cpp + .js, http_client_web.cpp (the
///             browser's fetch), app/web_main.cpp + .js
///   headless  headless_platform.cpp, capture_audio_device.cpp: in every build, since tests and
///             tools use it and Platform::current() falls back on it without an engine; the
///             desktop program runs it with --headless, on the desktop's HttpClient.
