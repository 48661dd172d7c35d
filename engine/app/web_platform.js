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

  // One tab plays at a time: it holds the Web Lock "velmora-store" for as long as it plays (each
  // tab would otherwise copy its own whole store over the other's). A second tab says on the
  // page that the game is open in another tab, and starts as soon as that one is closed, with
  // the progress it left; or, when its player asks (Module.velmoraPlayHere), the first one hands
  // the game over: it pauses, stops its frames, copies its store to IndexedDB and only then lets
  // the lock go, so the second one opens the store as the first one left it.
  velmora_take_store_lock__deps: ['emscripten_pause_main_loop'],
  velmora_take_store_lock: function() {
    var channel = typeof BroadcastChannel == 'function' ? new BroadcastChannel('velmora-store') : null;
    var handOver = function(release) {
      if (Module.velmoraLife) Module.velmoraLife.stop();
      _emscripten_pause_main_loop();
      if (Module.velmoraAudio) Module.velmoraAudio.context.suspend().catch(function() {});
      var let_go = function() {
        channel.close();
        release();
        if (Module.velmoraHandedOver) Module.velmoraHandedOver();
      };
      if (Module.velmoraStorage) Module.velmoraStorage.stop(let_go);
      else let_go();
    };
    var granted = function() {
      Module._velmora_store_lock_granted();
      // Held until the page goes, or until another tab asks for the game.
      return new Promise(function(release) {
        if (!channel) return;
        channel.onmessage = function(e) {
          if (e.data === 'hand-over') handOver(release);
        };
      });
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
      if (channel) {
        Module.velmoraPlayHere = function() {
          channel.postMessage('hand-over');
        };
      }
      if (Module.velmoraElsewhere) Module.velmoraElsewhere(true, !!channel);
      navigator.locks.request('velmora-store', function() {
        Module.velmoraPlayHere = null;
        if (Module.velmoraElsewhere) Module.velmoraElsewhere(false, false);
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
    // flush(done): done once every write made so far is in IndexedDB. stop(done): the same, and
    // nothing is copied after it (the store now belongs to another tab).
    var s = {busy: false, again: false, stopped: false, waiting: []};
    s.persist = function() {
      if (s.stopped) return;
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
          return;
        }
        s.waiting.splice(0).forEach(function(done) { done(); });
      });
    };
    s.flush = function(done) {
      s.waiting.push(done);
      if (s.busy) s.again = true;
      else s.persist();
    };
    s.stop = function(done) {
      s.flush(function() {
        s.stopped = true;
        done();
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
    // Persistent storage, so that the browser does not evict the progress when the device runs
    // short of space. Chromium grants it without asking (to an installed or a much-used site),
    // other browsers may ask the player; a refusal leaves the store as it was ("best effort").
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persisted().then(function(kept) {
        return kept || navigator.storage.persist();
      }).then(function(kept) {
        s.persistent = kept;
        if (!kept) err('storage: the browser may evict the progress under storage pressure');
      }, function() {
        s.persistent = false;
      });
    }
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
    // A page that handed the game to another tab stops here: no resume, no wake lock.
    life.stop = function() {
      report(true);
      life.stopped = true;
    };
    var report = function(hidden) {
      if (life.stopped || hidden === life.hidden) return;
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
