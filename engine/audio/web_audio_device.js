// The page's side of the Web Audio device (engine/audio/web_audio_device.cpp), linked with
// --js-library.
mergeInto(LibraryManager.library, {
  // The context's sample rate, or 0 when the browser has no Web Audio.
  velmora_audio_open: function(frames) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var ctx;
    try {
      ctx = new Context({latencyHint: 'interactive'});
    } catch (e) {
      return 0;
    }
    var audio = Module.velmoraAudio = {
      context: ctx,
      blocks: 0,
      peak: 0,
      started: function() { return Module['_velmora_audio_started'](); }
    };
    var node = ctx.createScriptProcessor(frames, 0, 1);
    node.onaudioprocess = function(e) {
      var out = e.outputBuffer.getChannelData(0);
      var at = Module['_velmora_audio_mix'](out.length) >> 2;
      out.set(HEAPF32.subarray(at, at + out.length));
      var peak = 0;
      for (var i = 0; i < out.length; ++i) peak = Math.max(peak, Math.abs(out[i]));
      audio.peak = Math.max(audio.peak, peak);
      audio.blocks++;
    };
    node.connect(ctx.destination);
    audio.node = node;
    // A blocked start is retried at the next gesture, silently.
    var resume = function() {
      if (ctx.state !== 'running') ctx.resume().catch(function() {});
    };
    ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
      window.addEventListener(type, resume, {capture: true, passive: true});
    });
    return ctx.sampleRate;
  },

  velmora_audio_close: function() {
    var audio = Module.velmoraAudio;
    if (!audio) return;
    audio.node.disconnect();
    audio.context.close().catch(function() {});
    Module.velmoraAudio = null;
  },
});
