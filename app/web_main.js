// The page's side of app/web_main.cpp, linked with --js-library.
mergeInto(LibraryManager.library, {
  // Whether the page's address carries `flag` (?trace, ?measure, ?uncapped).
  velmora_page_asks: function(flag) {
    return new URLSearchParams(location.search).has(UTF8ToString(flag)) ? 1 : 0;
  },

  // The value of the address's parameter `name`, cut to the buffer (empty when there is none).
  velmora_page_value: function(name, out, size) {
    stringToUTF8(new URLSearchParams(location.search).get(UTF8ToString(name)) || "", out, size);
  },

  // The page's loading screen gives way to the canvas (or shows why the game cannot run).
  velmora_page_started: function(ok) {
    if (Module.velmoraStarted) Module.velmoraStarted(ok != 0);
  },

  // A chain of levels starts (the first of the launch included).
  velmora_page_chain: function() {
    if (Module.velmoraChain) Module.velmoraChain();
  },

  // A measured frame: when it ended (the page's clock, from the navigation) and its work in ms.
  velmora_page_frame: function(ms) {
    var m = Module.velmoraFrames = Module.velmoraFrames || {at: [], ms: []};
    m.at.push(performance.now());
    m.ms.push(ms);
  },
});
