// The page's side of the Web Audio device (engine/audio/web_audio_device.cpp), linked with
// --js-library.
//
// The sound plays on the browser's audio thread through an AudioWorklet, fed with the game's mix
// by messages: the worklet keeps a few blocks queued and asks the page for more when the queue
// runs low, so a main thread busy for less than the queue's length (about 85 ms) is not heard. A
// ring buffer shared with the worklet would need the page to be cross-origin isolated (COOP and
// COEP headers), which a plain static host does not send; messages work on any host. Where the
// page has no AudioWorklet (an insecure origin such as http://192.168.x.y, an old browser), the
// ScriptProcessorNode of old plays instead. While nothing can sound (the game paused, or both the
// sound and the music switches off) the context is suspended, so the audio thread does no work.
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
      kind: 'starting',
      blocks: 0,
      peak: 0,
      underruns: 0,  // the worklet's blocks that found its queue empty while sound was due
      stopped: false,
      started: function() { return Module['_velmora_audio_started'](); }
    };
    // The next `n` samples of the mix, copied out of the wasm heap.
    var mix = function(n, into) {
      var at = Module['_velmora_audio_mix'](n) >> 2;
      var out = into || new Float32Array(n);
      out.set(HEAPF32.subarray(at, at + n));
      var peak = 0;
      for (var i = 0; i < n; ++i) peak = Math.max(peak, Math.abs(out[i]));
      audio.peak = Math.max(audio.peak, peak);
      audio.blocks++;
      return out;
    };
    var scriptProcessor = function() {
      var node = ctx.createScriptProcessor(frames, 0, 1);
      node.onaudioprocess = function(e) {
        var out = e.outputBuffer.getChannelData(0);
        mix(out.length, out);
      };
      node.connect(ctx.destination);
      audio.node = node;
      audio.kind = 'script-processor';
    };
    var chunk = 1024, queued = 4 * chunk;
    var processor = [
      'class VelmoraOutput extends AudioWorkletProcessor {',
      '  constructor() {',
      '    super();',
      '    this.queue = []; this.at = 0; this.queued = 0; this.asked = false; this.fed = false;',
      '    this.underruns = 0; this.blocks = 0;',
      '    this.port.onmessage = (e) => {',
      '      if (e.data === "flush") { this.queue = []; this.at = 0; this.queued = 0; this.fed = false; return; }',
      '      this.queue.push(e.data); this.queued += e.data.length; this.asked = false; this.fed = true;',
      '    };',
      '    this.port.postMessage({queued: 0, time: currentTime});',
      '  }',
      '  process(inputs, outputs) {',
      '    const out = outputs[0][0];',
      '    let i = 0;',
      '    while (i < out.length && this.queue.length) {',
      '      const block = this.queue[0], n = Math.min(out.length - i, block.length - this.at);',
      '      out.set(block.subarray(this.at, this.at + n), i);',
      '      i += n; this.at += n; this.queued -= n;',
      '      if (this.at === block.length) { this.queue.shift(); this.at = 0; }',
      '    }',
      '    if (i < out.length) { out.fill(0, i); if (this.fed) ++this.underruns; }',
      '    if (this.queued < ' + queued + ' && !this.asked) { this.asked = true; this.port.postMessage({queued: this.queued, time: currentTime}); }',
      '    if (++this.blocks % 96 === 0) this.port.postMessage({underruns: this.underruns});',
      '    return true;',
      '  }',
      '}',
      'registerProcessor("velmora-output", VelmoraOutput);'
    ].join('\n');
    if (ctx.audioWorklet && typeof AudioWorkletNode == 'function') {
      var url = URL.createObjectURL(new Blob([processor], {type: 'text/javascript'}));
      ctx.audioWorklet.addModule(url).then(function() {
        URL.revokeObjectURL(url);
        if (Module.velmoraAudio !== audio) return;  // closed meanwhile
        var node = new AudioWorkletNode(ctx, 'velmora-output',
                                        {numberOfInputs: 0, outputChannelCount: [1]});
        node.port.onmessage = function(e) {
          if (e.data.underruns !== undefined) {
            audio.underruns = e.data.underruns;
            return;
          }
          // What the worklet has left now: it played on since it asked.
          var have = e.data.queued - (ctx.currentTime - e.data.time) * ctx.sampleRate;
          for (; have < queued; have += chunk) {
            var block = mix(chunk);
            node.port.postMessage(block, [block.buffer]);
          }
        };
        node.connect(ctx.destination);
        audio.node = node;
        audio.kind = 'worklet';
      }).catch(function(e) {
        console.warn('sound: no AudioWorklet (' + e + '); playing on the main thread');
        if (Module.velmoraAudio === audio) scriptProcessor();
      });
    } else {
      scriptProcessor();
    }
    // A blocked start is retried at the next gesture, silently; not while nothing can sound.
    var resume = function() {
      if (ctx.state !== 'running' && !audio.stopped) ctx.resume().catch(function() {});
    };
    ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
      window.addEventListener(type, resume, {capture: true, passive: true});
    });
    audio.watch = setInterval(function() {
      var silent = Module['_velmora_audio_silent']() != 0;
      if (silent && !audio.stopped) {
        audio.stopped = true;
        if (ctx.state === 'running') ctx.suspend().catch(function() {});
        if (audio.kind === 'worklet') audio.node.port.postMessage('flush');
      } else if (!silent && audio.stopped) {
        audio.stopped = false;
        ctx.resume().catch(function() {});
      }
    }, 200);
    return ctx.sampleRate;
  },

  velmora_audio_close: function() {
    var audio = Module.velmoraAudio;
    if (!audio) return;
    clearInterval(audio.watch);
    if (audio.node) audio.node.disconnect();
    audio.context.close().catch(function() {});
    Module.velmoraAudio = null;
  },
});
