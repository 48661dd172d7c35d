// The browser port's JavaScript (engine/app/web_platform.cpp), linked with --js-library: the
// functions the port declares extern "C", each taking and returning numbers and pointers.
mergeInto(LibraryManager.library, {
  // The page's safe-area insets in CSS pixels (top, right, bottom, left), read from a hidden
  // probe whose padding is the CSS env() insets; the page must set viewport-fit=cover for them
  // to show.
  velmora_safe_insets: function(out) {
    var probe = document.getElementById('velmora-safe-area');
    if (!probe) {
      probe = document.createElement('div');
      probe.id = 'velmora-safe-area';
      probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;' +
                            'padding:env(safe-area-inset-top) env(safe-area-inset-right) ' +
                            'env(safe-area-inset-bottom) env(safe-area-inset-left)';
      document.body.appendChild(probe);
    }
    var s = getComputedStyle(probe);
    var names = ['paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft'];
    for (var i = 0; i < 4; ++i) HEAPF32[(out >> 2) + i] = parseFloat(s[names[i]]) || 0;
  },

  // The page's reduced-motion preference: Module.velmoraReducedMotion when the page set it (the
  // shell does, and a test may), else the media query, else false (a browser without it).
  velmora_reduced_motion: function() {
    if (typeof Module.velmoraReducedMotion == 'boolean') return Module.velmoraReducedMotion ? 1 : 0;
    if (typeof window.matchMedia != 'function') return 0;
    return window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
  },

  // A phone's browser vibrates (where it can: Android's); false elsewhere.
  velmora_vibrate: function(ms) {
    return navigator.vibrate && navigator.vibrate(ms) ? 1 : 0;
  },

  // The browser's own answer: whether the device has a network connection.
  velmora_online: function() {
    return navigator.onLine ? 1 : 0;
  },

  // A new tab without a way back to this page; false when the browser blocked it.
  velmora_open_tab: function(url) {
    var w = window.open(UTF8ToString(url), '_blank');
    if (!w) return 0;
    w.opener = null;
    return 1;
  },

  // One tab plays at a time: it holds the Web Lock "velmora-store" for as long as it lives (each
  // tab would otherwise copy its own whole store over the other's). A second tab says on the
  // page that the game is open in another tab, and starts as soon as that one is closed, with
  // the progress it left.
  velmora_take_store_lock: function() {
    var granted = function() {
      Module._velmora_store_lock_granted();
      return new Promise(function() {});  // held until the page goes: it never settles
    };
    if (!navigator.locks) {
      console.warn('storage: this browser has no Web Locks; two tabs of the game would share ' +
                   'one store');
      Module._velmora_store_lock_granted();
      return;
    }
    navigator.locks.request('velmora-store', {ifAvailable: true}, function(lock) {
      if (lock) return granted();
      console.warn('storage: the game is open in another tab; it starts here once that one ' +
                   'is closed');
      if (Module.velmoraElsewhere) Module.velmoraElsewhere(true);
      navigator.locks.request('velmora-store', function() {
        if (Module.velmoraElsewhere) Module.velmoraElsewhere(false);
        return granted();
      });
      return null;
    });
  },

  // Copies to IndexedDB run one at a time; writes made meanwhile are gathered into one more
  // copy. A page being hidden (tab closed, app switched) is copied too.
  velmora_mount_storage__deps: ['$FS', '$IDBFS'],
  velmora_mount_storage: function(dir) {
    var path = UTF8ToString(dir);
    var done = function() {
      Module._velmora_storage_ready();
    };
    try {
      FS.mkdirTree(path);
      FS.mount(IDBFS, {}, path);
    } catch (e) {
      console.error('storage: cannot mount IndexedDB at ' + path + ' (' + e +
                    '); progress will not be kept');
      done();
      return;
    }
    var s = {busy: false, again: false};
    s.persist = function() {
      if (s.busy) {
        s.again = true;
        return;
      }
      s.busy = true;
      FS.syncfs(false, function(err) {
        if (err) console.error('storage: not saved to IndexedDB (' + err + ')');
        s.busy = false;
        if (s.again) {
          s.again = false;
          s.persist();
        }
      });
    };
    Module.velmoraStorage = s;
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState == 'hidden') s.persist();
    });
    FS.syncfs(true, function(err) {
      if (err)
        console.error('storage: IndexedDB unavailable (' + err + '); progress will not be kept');
      done();
    });
  },

  velmora_persist_storage: function() {
    if (Module.velmoraStorage) Module.velmoraStorage.persist();
  },

  // The app's life in the page. A hidden, frozen or left page pauses the engine at once, since
  // the browser may run no further frame; a shown or resumed one resumes it. The screen wake lock
  // is held while the game asks for it and the page is shown (a refused lock changes nothing).
  // The back gesture or button of a phone reaches the game as its back key: a history entry of
  // the page's own catches it and is put back each time, so back never leaves the game by
  // accident.
  velmora_watch_app_life: function() {
    if (Module.velmoraLife) return;
    var life = Module.velmoraLife = {hidden: false, backs: 0, wake: {wanted: false, lock: null}};
    life.syncWake = function() {
      var w = life.wake;
      var want = w.wanted && !life.hidden;
      if (want && !w.lock && !w.asking && navigator.wakeLock) {
        w.asking = true;
        navigator.wakeLock.request('screen').then(
            function(lock) {
              w.asking = false;
              w.lock = lock;
              lock.addEventListener('release', function() {
                if (w.lock === lock) w.lock = null;
              });
              if (!(w.wanted && !life.hidden)) life.syncWake();
            },
            function(e) {
              w.asking = false;
              w.refused = String(e);
            });
      } else if (!want && w.lock) {
        var held = w.lock;
        w.lock = null;
        held.release().catch(function() {});
      }
    };
    var report = function(hidden) {
      if (hidden === life.hidden) return;
      life.hidden = hidden;
      Module._velmora_app_background(hidden ? 1 : 0);
      life.syncWake();
    };
    var shown = function() {
      if (document.visibilityState === 'visible') report(false);
    };
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden') report(true);
      else shown();
    });
    window.addEventListener('pagehide', function() { report(true); });
    window.addEventListener('pageshow', shown);
    document.addEventListener('freeze', function() { report(true); });
    document.addEventListener('resume', shown);
    var trap = function() {
      if (!(history.state && history.state.velmoraBack))
        history.pushState({velmoraBack: true}, document.title);
    };
    window.addEventListener('popstate', function() {
      ++life.backs;
      Module._velmora_back_pressed();
      trap();
    });
    // Browsers may pass over an entry added without the player's touch: it is put back at each.
    ['pointerdown', 'keydown'].forEach(function(type) {
      window.addEventListener(type, trap, {capture: true, passive: true});
    });
    trap();
  },

  velmora_wake_lock: function(on) {
    var life = Module.velmoraLife;
    if (!life) return;
    life.wake.wanted = on != 0;
    life.syncWake();
  },
});
