// The web build in a real browser: serves the page over HTTP on loopback, opens it in Debian's
// Chromium (headless, WebGL 2 through SwiftShader) driven by playwright-core, and plays it:
// the launch splash and the menu come up, a touch drag moves the hole and it swallows an object
// with a pop that reaches the page's audio output, a screenshot shows the scene, the stored
// progress survives a reload and a closed tab, and a second tab waits for the first, saying so
// on the page.
//   node browser_test.cjs SITE_DIR             the test (exit status 0 when it passed)
//   node browser_test.cjs SITE_DIR --measure   download size, time to the menu, frame rates
//        [--size=WxH] [--angle=gl-egl]        in a viewport of W x H CSS pixels (default the
//                                             test's), through another of ANGLE's backends
//                                             (gl-egl: the system's GL, Mesa's llvmpipe here)
//        [--settle=S]                         measured after S seconds in the menu (default 2)
//        [--modes=measure,uncapped]           the page's flags of each run (the first is timed
//                                             three times from the navigation)
// It then plays the installed app in a profile of its own (installable, offline, back, a hidden
// bonus level), a new build served to it (it takes over on the next launch, not before), and a
// browser without WebGL 2. VELMORA_WEB_ONLY=page|app|update|nowebgl runs one part.
// Every step waits for the state it needs, read from the game's trace or the page (a pause of a
// set time would race the game on a busy machine), and the page runs with a fixed seed.
'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const { chromium } = (() => {
  try {
    return require('playwright-core');
  } catch (e) {
    console.error("no playwright-core: install it once with\n  (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)");
    throw e;
  }
})();

const WIDTH = 540, HEIGHT = 1170;
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// A static server for the site folder, answering gzip to browsers that ask (as a real host would).
// `server.dir` may be pointed at another build of the site while it runs.
function serve(dir) {
  const gz = new Map();
  const server = http.createServer((req, res) => {
    const dir = server.dir;
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'velmora.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    let body = fs.readFileSync(file);
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        const key = `${file}:${fs.statSync(file).mtimeMs}`;
      if (!gz.has(key)) gz.set(key, zlib.gzipSync(body, { level: 9 }));
      body = gz.get(key);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers).end(body);
  });
  server.dir = dir;
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch (_) { /* next */ }
  }
  throw new Error('no chromium on PATH (scripts/install-deps.sh --web installs it)');
}

function option(name) {
  const a = process.argv.find((x) => x.startsWith(`--${name}=`));
  return a ? a.slice(name.length + 3) : null;
}

async function launch() {
  const angle = option('angle') || 'swiftshader';
  const args = [`--use-angle=${angle}`, '--ignore-gpu-blocklist'];
  if (angle === 'swiftshader') args.push('--enable-unsafe-swiftshader');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // Never a browser of playwright's own: Debian's, from PATH.
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

// A page's load (the game's download and compile) may take long on a busy machine: a navigation
// waits for it up to two minutes.
const NAVIGATION_MS = 120000;

async function newPhone(browser, width = WIDTH, height = HEIGHT, options = {}) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1, hasTouch: true, isMobile: true, ...options });
  context.setDefaultNavigationTimeout(NAVIGATION_MS);
  return context;
}

// The game's trace (JSON lines the page writes when asked with ?trace).
async function trace(page) {
  const text = await page.evaluate(() => {
    try { return Module.FS.readFile('/tmp/trace.jsonl', { encoding: 'utf8' }); } catch (_) { return ''; }
  });
  return text.split('\n').filter(Boolean).map((l) => JSON.parse(l));
}

async function waitForTrace(page, what, test, timeoutMs = 30000, from = 0) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const found = (await trace(page)).slice(from).find(test);
    if (found) return found;
    if (Date.now() > end) {
      const tail = (await trace(page)).slice(-15).map((e) => JSON.stringify(e)).join('\n');
      throw new Error(`timed out waiting for ${what}; the trace ends with:\n${tail}`);
    }
    await page.waitForTimeout(100);
  }
}

const isScene = (name) => (e) => e.kind === 'scene' && e.name === name;
const newGame = (e) => e.kind === 'event' && e.name === 'onNewGame';
const is = (kind, ...names) => (e) => e.kind === kind && names.includes(e.name);
// Where the last entry that passes the test is in the trace (-1: none).
const lastAt = (t, test) => t.reduce((at, e, i) => (test(e) ? i : at), -1);
// The page's address: a trace, and the same random choices in every run.
const SEED = 7;
const gameUrl = (base, flags = '') => `${base}/velmora.html?trace&seed=${SEED}${flags}`;

// What may cover the game, each traced when it is decided and again at its outcome: the scene's
// rate-us decision (a review sheet to come), a scheduled promotion, an interstitial.
function screens(t) {
  const decision = lastAt(t, is('rateus', 'decision'));
  const reviewEnds = (e) => (e.kind === 'log' && e.data === 'review flow ended') ||
    (e.kind === 'ads' && e.name === 'review.requested' && e.data.error !== 0);
  return {
    reviewComing: decision >= 0 && t[decision].data.due && lastAt(t, reviewEnds) < decision,
    reviewUp: lastAt(t, is('review', 'launch')) > lastAt(t, is('review', 'dismissed', 'submitted')),
    promoComing: lastAt(t, is('promo', 'due')) > lastAt(t, is('promo', 'shown', 'none due', 'cancelled')),
    promoUp: lastAt(t, is('promo', 'shown')) > lastAt(t, is('promo', 'closed')),
    interUp: lastAt(t, is('ads', 'interstitial.show')) > lastAt(t, is('ads', 'interstitial.closed')),
  };
}

// Waits until nothing covers the game and nothing is coming, sending away what comes up as a
// player would: the back key closes the review sheet, a promotion's card and an advertisement.
async function settleScreens(page, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const t = await trace(page);
    const s = screens(t);
    if (s.reviewUp || s.promoUp || s.interUp) {
      const closes = s.reviewUp ? is('review', 'dismissed', 'submitted') : s.promoUp ? is('promo', 'closed') : is('ads', 'interstitial.closed');
      await page.keyboard.press('Escape');
      // An interstitial takes the back key only once it may be closed: pressed again until then.
      await waitForTrace(page, 'what was up going', closes, s.interUp ? 1000 : 30000, t.length).catch((e) => { if (!s.interUp) throw e; });
      continue;
    }
    if (!s.reviewComing && !s.promoComing) return;
    if (Date.now() > end) throw new Error(`timed out waiting for the screens that cover the game: ${JSON.stringify(s)}`);
    await page.waitForTimeout(100);
  }
}

// Skips the level as a player does: once nothing covers the game and a rewarded video has
// loaded, a tap on the skip button; the video pays, the player closes it, and the next chain
// starts. Returns the next chain's onNewGame.
async function skipLevel(page) {
  await settleScreens(page);
  await waitForTrace(page, 'a rewarded video to skip with', is('ads', 'rewarded.available'), 30000,
    lastAt(await trace(page), is('ads', 'rewarded.show')) + 1);
  const from = (await trace(page)).length;
  await page.mouse.click(70, 150);
  await waitForTrace(page, 'the skip button taking the tap', (e) => is('ui', 'press')(e) && e.data.button === 'skip', 10000, from);
  await waitForTrace(page, 'the skip paid', is('ads', 'reward.paid'), 60000, from);
  await page.keyboard.press('Escape');  // the watched video is closed
  await waitForTrace(page, 'the watched video closing', is('ads', 'rewarded.closed'), 30000, from);
  return waitForTrace(page, 'the next chain after the skip', newGame, 30000, from);
}

// The store's copy to IndexedDB runs after each write: every write made so far is kept once no
// copy runs or waits.
async function stored(page) {
  await page.waitForFunction(() => Module.velmoraStorage && !Module.velmoraStorage.busy && !Module.velmoraStorage.again, null, { timeout: 30000 });
}

// The game's next frame has run (a finger's move is seen by the game before the next one).
const nextFrame = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

async function openGame(page, base) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  if (process.env.VELMORA_WEB_VERBOSE) {
    page.on('console', (m) => console.error('console:', m.text()));
    page.on('crash', () => console.error('the page crashed'));
  }
  await page.goto(gameUrl(base));
  await page.waitForFunction(() => document.getElementById('loading').classList.contains('done'), null, { timeout: 60000 });
  assert.deepEqual(errors, [], 'the page raised no script errors');
  return errors;
}

// A finger drag through the browser's touch events (CSS pixels, origin top-left).
async function touchDrag(page, from, to, steps) {
  const cdp = await page.context().newCDPSession(page);
  const point = (p) => [{ x: p[0], y: p[1], id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point([from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t]) });
    await nextFrame(page);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// Pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced: what Chromium writes).
function decodePng(buf) {
  assert.equal(buf.toString('latin1', 1, 4), 'PNG');
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('latin1', pos + 4, pos + 8), data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.equal(data[8], 8, '8-bit PNG');
      channels = { 2: 3, 6: 4 }[data[9]];
      assert.ok(channels && data[12] === 0, 'RGB(A), not interlaced');
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat)), stride = width * channels, px = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[i] = (line[i] + pred) & 255;
    }
    for (let x = 0; x < width; ++x) line.copy(px, (y * width + x) * 3, x * channels, x * channels + 3);
    prev = line;
  }
  return { width, height, at: (x, y) => [...px.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)] };
}

// Share of the pixels in a box (CSS pixels) that pass a colour test.
function share(img, [x0, y0, x1, y1], test) {
  let n = 0, hit = 0;
  for (let y = y0; y < y1; y += 2) for (let x = x0; x < x1; x += 2, ++n) if (test(img.at(x, y))) ++hit;
  return hit / n;
}
const yellow = ([r, g, b]) => r > 190 && g > 140 && b < 90;
const dark = ([r, g, b]) => r < 60 && g < 60 && b < 80;
const white = ([r, g, b]) => r > 200 && g > 200 && b > 200;

async function runTest(base, dir) {
  const browser = await launch();
  try {
    const context = await newPhone(browser);
    let page = await context.newPage();
    // WebGL reports a draw it refuses (a feedback loop, a bad state) as a console warning.
    const glErrors = [];
    page.on('console', (m) => { if (/GL_INVALID|GL_OUT_OF_MEMORY/.test(m.text())) glErrors.push(m.text()); });
    await openGame(page, base);
    const gl = await page.evaluate(() => document.createElement('canvas').getContext('webgl2') !== null);
    assert.ok(gl, 'the browser gives WebGL 2');

    await waitForTrace(page, 'the launch splash', isScene('Launch'));
    await waitForTrace(page, 'the menu', isScene('Game'));
    const first = await waitForTrace(page, 'the first level', newGame);
    assert.equal(first.data.name, '1', 'a new player starts at level 1');
    const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    assert.deepEqual(canvas, [WIDTH, HEIGHT], 'the canvas fills the viewport at the device pixel ratio');
    // A new game soon shows a promotion of another game over the menu: close it as a player would
    // (its close button sits at the card's top right), then play.
    await waitForTrace(page, 'the promotion decision of the first scene', is('promo', 'shown', 'none due', 'cancelled'));
    if (screens(await trace(page)).promoUp) {
      const from = (await trace(page)).length;
      await page.mouse.click(463, 296);
      await waitForTrace(page, 'the promotion closing', is('promo', 'closed'), 30000, from);
    }
    await settleScreens(page);

    // The hole starts in the lower third, a column of white balls straight above it.
    await touchDrag(page, [270, 780], [270, 560], 40);
    await waitForTrace(page, 'the game starting under the finger', (e) => e.name === 'onGameStarted');
    const fallen = await waitForTrace(page, 'a swallowed object', (e) => e.name === 'onObjectFallen');
    assert.ok([9, 12].includes(fallen.data.layer), `a Kill object went down the hole (layer ${fallen.data.layer})`);

    // Sound: the first gesture started the audio context, and the pop of the swallow reached it.
    const audio = await page.evaluate(async () => {
      const a = Module.velmoraAudio;
      if (!a) return null;
      for (const end = Date.now() + 5000; a.peak < 0.05 && Date.now() < end;) await new Promise((r) => setTimeout(r, 50));
      return { state: a.context.state, started: a.started(), peak: a.peak, blocks: a.blocks };
    });
    assert.ok(audio, 'the page has its sound output');
    assert.equal(audio.state, 'running', 'the audio context runs after the first touch');
    assert.ok(audio.started >= 2 && audio.blocks > 0, `the music and the pop were started (${audio.started} voices, ${audio.blocks} blocks)`);
    assert.ok(audio.peak > 0.05 && audio.peak < 1, `the sound reached the browser's output, under full scale (peak ${audio.peak})`);
    assert.ok((await trace(page)).some((e) => e.kind === 'audio' && e.name === 'pop'), 'the trace names the pop');

    // Kept beside the site folder to look at when a check fails.
    const img = decodePng(await page.screenshot({ path: path.join(path.dirname(dir), 'web-test.png') }));
    assert.deepEqual([img.width, img.height], [WIDTH, HEIGHT]);
    assert.ok(share(img, [60, 320, 480, 1000], yellow) > 0.45, 'the platform fills the middle of the screen');
    const holeRows = [];
    for (let y = 300; y < 1000; ++y) if (share(img, [180, y, 360, y + 1], dark) > 0.3) holeRows.push(y);
    assert.ok(holeRows.length > 40, 'the hole shows on the platform');
    const holeY = (holeRows[0] + holeRows[holeRows.length - 1]) / 2;
    assert.ok(holeY < 740 && holeY > 480, `the hole moved up with the finger (its centre at y ${holeY})`);
    assert.ok(share(img, [240, 760, 300, 800], yellow) > 0.6, 'the platform shows where the hole started');
    assert.ok(share(img, [100, 320, 440, 520], white) > 0.02, 'white objects still stand on the platform');
    assert.ok(share(img, [106, 48, 118, 62], yellow) > 0.5, 'the progress bar counts the swallowed object');
    assert.ok(share(img, [300, 48, 420, 62], white) > 0.5, 'the rest of the progress bar is still empty');

    // Skip the level (the stand-in's rewarded video pays): the progress is stored.
    const next = await skipLevel(page);
    assert.notEqual(next.data.name, '1', 'the skip moved on to the next chain');
    await stored(page);

    await page.reload();
    await openGame(page, base);
    const afterReload = await waitForTrace(page, 'the first level after the reload', newGame);
    assert.equal(afterReload.data.name, next.data.name, 'the stored progress survives a reload');

    await page.close();  // a closed tab; the browser's storage stays
    page = await context.newPage();
    await openGame(page, base);
    const afterClose = await waitForTrace(page, 'the first level in a new tab', newGame);
    assert.equal(afterClose.data.name, next.data.name, 'the stored progress survives a closed tab');

    // A second tab of the game: it says so on the page and waits, and the first plays on with its
    // progress; once the first is closed, the second starts with that progress.
    const second = await context.newPage();
    const secondErrors = [];
    second.on('pageerror', (e) => secondErrors.push(String(e)));
    await second.goto(gameUrl(base));
    await second.waitForFunction(() => /open in another tab/.test(document.getElementById('status').textContent), null, { timeout: 60000 });
    assert.ok(await second.evaluate(() => !document.getElementById('loading').classList.contains('done')), 'the second tab does not start the game');
    await second.screenshot({ path: path.join(path.dirname(dir), 'web-test-second-tab.png') });
    // The first tab plays on: one more skip there, stored while the second tab waits.
    const later = await skipLevel(page);
    assert.notEqual(later.data.name, next.data.name, 'the skip in the first tab moved on');
    await stored(page);
    await page.close();
    await second.waitForFunction(() => document.getElementById('loading').classList.contains('done'), null, { timeout: 60000 });
    assert.deepEqual(secondErrors, [], 'the second tab raised no script errors');
    const inSecond = await waitForTrace(second, 'the first level in the second tab', newGame);
    assert.equal(inSecond.data.name, later.data.name, 'the second tab starts with the first tab\'s progress');
    page = second;

    // A damaged store file: the game starts from the defaults and says so.
    await page.evaluate(() => {
      Module.FS.writeFile('/velmora/prefs.sqlite', 'this is not a database'.repeat(100));
      return new Promise((done) => Module.FS.syncfs(false, done));
    });
    await page.reload();
    await openGame(page, base);
    const fresh = await waitForTrace(page, 'the first level after the damage', newGame);
    if (process.env.VELMORA_WEB_VERBOSE) console.error((await trace(page)).filter((e) => e.kind === 'log').map((e) => e.data).join('\n'), await page.evaluate(() => Module.FS.readdir('/velmora')));
    assert.equal(fresh.data.name, '1', 'a damaged store falls back to the defaults');
    await waitForTrace(page, 'the damage being logged', (e) => e.kind === 'log' && /damaged/.test(e.data));
    const motion = await waitForTrace(page, 'the options line', (e) => e.kind === 'log' && /^options:/.test(e.data));
    assert.match(motion.data, /reduce motion off \(the device's preference\)/, 'a device that asks for nothing gets full motion');
    assert.deepEqual(glErrors.slice(0, 3), [], 'WebGL refused no draw');
    await context.close();

    // A phone that asks for reduced motion: the game follows it while the player has not chosen.
    const calm = await newPhone(browser, WIDTH, HEIGHT, { reducedMotion: 'reduce' });
    const calmPage = await calm.newPage();
    await openGame(calmPage, base);
    const calmLine = await waitForTrace(calmPage, 'the options line', (e) => e.kind === 'log' && /^options:/.test(e.data));
    assert.match(calmLine.data, /reduce motion on \(the device's preference\)/, 'prefers-reduced-motion is the default');
    await calm.close();
  } finally {
    await browser.close();
  }
}

// A browser without WebGL 2: a clear message alone (no empty progress bar under it, "WebGL 2."
// on one line), the engine's error as a console error, and no information lines without ?trace.
async function runNoWebGlTest(base) {
  const args = ['--disable-3d-apis'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
  try {
    const page = await (await newPhone(browser)).newPage();
    const messages = [];
    page.on('console', (m) => messages.push([m.type(), m.text()]));
    await page.goto(`${base}/velmora.html`);
    await page.waitForFunction(() => document.getElementById('loading').classList.contains('failed'), null, { timeout: 60000 });
    const look = await page.evaluate(() => {
      const status = document.getElementById('status');
      const text = status.firstChild, at = text.data.indexOf('WebGL');
      const range = document.createRange();
      range.setStart(text, at);
      range.setEnd(text, text.data.length);
      return { text: status.textContent, bar: getComputedStyle(document.getElementById('bar')).display,
               lines: new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size };
    });
    assert.match(look.text, /needs WebGL\u00a02\.$/);
    assert.equal(look.bar, 'none', 'no empty progress bar under the message');
    assert.equal(look.lines, 1, '"WebGL 2." stays on one line');
    assert.ok(messages.some(([type, text]) => type === 'error' && /no WebGL 2 context/.test(text)), 'the engine error is a console error');
    assert.deepEqual(messages.filter(([type]) => type === 'info'), [], 'no information lines without ?trace');
  } finally {
    await browser.close();
  }
}

// The installed app, in a profile of its own (installability needs one that is not incognito).
async function launchProfile() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'velmora-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(), headless: true, args,
    viewport: { width: WIDTH, height: HEIGHT }, deviceScaleFactor: 1, hasTouch: true, isMobile: true,
  });
  context.setDefaultNavigationTimeout(NAVIGATION_MS);
  const close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

// The service worker has cached this build and is the active one.
async function offlineReady(page) {
  return page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    const build = document.querySelector('meta[name=velmora-build]').content;
    const cached = await caches.open('velmora-' + build).then((c) => c.keys());
    return { state: reg.active.state, cached: cached.map((r) => new URL(r.url).pathname).sort() };
  });
}

const build = (page) => page.evaluate(() => document.querySelector('meta[name=velmora-build]').content);

// Reaches the menu, then plays: a drag up from the hole swallows an object.
async function playFirstObject(page) {
  await waitForTrace(page, 'the menu', isScene('Game'));
  await waitForTrace(page, 'the first level', newGame);
  await settleScreens(page);
  await touchDrag(page, [270, 780], [270, 560], 40);
  await waitForTrace(page, 'a swallowed object', (e) => e.name === 'onObjectFallen');
}

async function runAppTest(base, server) {
  const { context, close } = await launchProfile();
  try {
    let page = context.pages()[0] || await context.newPage();
    await openGame(page, base);
    const cdp = await context.newCDPSession(page);

    // Installable: a manifest with its icons and a service worker, nothing Chromium objects to.
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'Chromium finds the page installable');
    const manifest = await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.json()));
    assert.equal(manifest.orientation, 'portrait');
    assert.ok(['standalone', 'fullscreen'].includes(manifest.display));
    const sizes = manifest.icons.map((i) => `${i.sizes} ${i.purpose}`).sort();
    assert.deepEqual(sizes, ['192x192 any', '512x512 any', '512x512 maskable']);
    const ready = await offlineReady(page);
    assert.equal(ready.state, 'activated');
    for (const f of ['/velmora.html', '/velmora.js', '/velmora.wasm', '/velmora.data'])
      assert.ok(ready.cached.includes(f), `the service worker keeps ${f}`);

    // Offline after one visit: the menu comes up and a drag swallows an object.
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.reload();
    await openGame(page, base);
    await playFirstObject(page);
    // A level in play asks for the screen wake lock (headless Chromium may refuse it).
    const wake = await page.evaluate(() => { const w = Module.velmoraLife.wake; return { wanted: w.wanted, tried: !!(w.lock || w.refused || w.asking) }; });
    assert.deepEqual(wake, { wanted: true, tried: true }, 'the wake lock is asked for while a level plays');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

    // The phone's back gesture is the game's back key and stays in the game.
    const url = page.url();
    const backs = (await trace(page)).filter((e) => e.kind === 'ui' && e.name === 'back').length;
    await page.goBack({ timeout: 3000 }).catch(() => null);
    await waitForTrace(page, 'the back key', (e) => e.kind === 'ui' && e.name === 'back' &&
      e.frame > 0, 5000);
    const backsAfter = (await trace(page)).filter((e) => e.kind === 'ui' && e.name === 'back').length;
    assert.equal(backsAfter, backs + 1, 'one back press reached the game');
    assert.equal(page.url(), url, 'back did not leave the game');
    // Back in play opens the pause card; back again resumes the level.
    const isPause = (shown) => (e) => e.kind === 'ui' && e.name === 'pause' && e.data.shown === shown;
    await waitForTrace(page, 'the pause card', isPause(true), 5000);
    const paused = (await trace(page)).length;
    await page.keyboard.press('Escape');
    await waitForTrace(page, 'the level resuming', isPause(false), 5000, paused);

    // Hidden in the middle of a bonus level for 10 s: the bonus clock stands still. Every fourth
    // chain is followed by a bonus chain; skipping chains (the stand-in's video pays) gets there.
    const isClock = (e) => e.kind === 'ui' && e.name === 'bonus.clock';
    const count = async (test) => (await trace(page)).filter(test).length;
    // Whatever covers the game first (the rate-us sheet, a promotion) is sent away by the skip.
    // A bonus chain's levels are named b1 to b19.
    for (let skip = 0; skip < 6 && !(await count(isClock)); ++skip)
      if (/^b\d+$/.test((await skipLevel(page)).data.name)) break;
    await waitForTrace(page, 'a bonus level', isClock);
    await settleScreens(page);
    await touchDrag(page, [270, 780], [270, 700], 10);
    await waitForTrace(page, 'the bonus clock running', (e) => isClock(e) && Number(e.data.seconds) <= 27);
    await cdp.send('Page.enable');
    // As a phone does when the player switches away: the page is hidden, then frozen.
    const visibility = (state) => page.evaluate((s) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => s });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => s === 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    }, state);
    await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    await visibility('hidden');
    // The clock as the page went hidden (the game pauses at once: no tick can come after it).
    const last = (await trace(page)).filter(isClock).pop();
    assert.equal(await page.evaluate(() => Module.velmoraLife.wake.lock), null, 'no wake lock while hidden');
    await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
    await new Promise((done) => setTimeout(done, 10000));
    await cdp.send('Page.setWebLifecycleState', { state: 'active' });
    await visibility('visible');
    await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
    const veil = await waitForTrace(page, 'the veil after a long pause', (e) => e.kind === 'ui' && e.name === 'resume.veil' && e.data.shown);
    assert.ok(veil.time - last.time < 1.5, `no game time passed while hidden (${last.time} s, then ${veil.time} s)`);
    const stillShown = (await trace(page)).filter(isClock).pop();
    assert.equal(stillShown.data.seconds, last.data.seconds, 'the clock shows the same time on return');
    await page.mouse.click(WIDTH / 2, HEIGHT / 2);
    const next = await waitForTrace(page, 'the clock going on', (e) => isClock(e) && e.frame > stillShown.frame);
    assert.equal(Number(next.data.seconds), Number(last.data.seconds) - 1, 'it goes on from there, without a jump');
    await cdp.detach();

  } finally {
    await close();
  }
}

// The service workers of the profile as the browser itself records them (the DevTools protocol's
// ServiceWorker domain): its events come from the browser, however busy the game keeps the page.
async function watchWorkers(context, page) {
  const cdp = await context.newCDPSession(page);
  const versions = new Map();
  const waiters = [];
  cdp.on('ServiceWorker.workerVersionUpdated', ({ versions: changed }) => {
    for (const v of changed) versions.set(v.versionId, v);
    for (const w of [...waiters]) if (w.test([...versions.values()])) waiters.splice(waiters.indexOf(w), 1) && w.done(true);
  });
  await cdp.send('ServiceWorker.enable');
  const until = (what, test, timeoutMs) => new Promise((done) => {
    if (test([...versions.values()])) return done(true);
    const w = { test, done };
    waiters.push(w);
    setTimeout(() => { if (waiters.includes(w)) waiters.splice(waiters.indexOf(w), 1) && done(false); }, timeoutMs);
  }).then((ok) => assert.ok(ok, `${what} (workers: ${[...versions.values()].map((v) => `${v.versionId} ${v.status}`).join(', ')})`));
  return { until, versions, detach: () => cdp.detach() };
}

// A new build served to the same profile: the launch after it still runs the build it has, and
// asks for the new one, which installs beside it and waits; the launch after that runs the new one.
async function runUpdateTest(base, server) {
  const { context, close } = await launchProfile();
  try {
    let page = context.pages()[0] || await context.newPage();
    await openGame(page, base);
    await offlineReady(page);
    await page.reload();  // now under the service worker
    await openGame(page, base);
    const old = await build(page);
    const workers = await watchWorkers(context, page);
    await workers.until('the first build is active', (vs) => vs.some((v) => v.status === 'activated'), 10000);
    const first = [...workers.versions.values()].find((v) => v.status === 'activated').versionId;
    const fresh = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'velmora-site-'));
    fs.cpSync(server.dir, fresh, { recursive: true });
    const renamed = 'next' + old.slice(4);
    for (const f of ['velmora.html', 'service_worker.js'])
      fs.writeFileSync(path.join(fresh, f), fs.readFileSync(path.join(fresh, f), 'utf8').split(old).join(renamed));
    const site = server.dir;
    server.dir = fresh;
    const t0 = Date.now(), at = () => `${((Date.now() - t0) / 1000).toFixed(1)} s`;
    try {
      await page.reload();
      await openGame(page, base);
      assert.equal(await build(page), old, 'the build in play is kept on the first load');
      // The page asks for a new build at each launch. Chromium runs the check once the page has
      // loaded and gone quiet, which a game in play never does, or a minute after the load.
      const waiting = (vs) => vs.some((v) => v.versionId !== first && v.status === 'installed');
      await workers.until('the new build is fetched in the background and waits', waiting, 150000);
      if (process.env.VELMORA_WEB_VERBOSE) console.error(`update: the new build waits after ${at()}`);
      // The game plays on for a second's worth of its frames with the new build waiting.
      // The page switches builds only where a chain starts: a new build that arrived before this
      // load's first chain began takes over there, and that reload is no fault.
      const stayed = await page.evaluate(() => new Promise((done) => {
        let left = 60;
        const frame = () => (--left > 0 ? requestAnimationFrame(frame) : done());
        requestAnimationFrame(frame);
      })).then(() => true, () => false);
      if (stayed && (await build(page).catch(() => null)) === old) {
        assert.equal((await trace(page)).filter(isScene('Launch')).length, 1, 'the game in play did not start again');
        assert.ok(waiting([...workers.versions.values()]), 'the new build still waits');
      } else {
        let now = null;
        for (const end = Date.now() + 90000; now !== renamed && Date.now() < end; await page.waitForTimeout(200))
          now = await build(page).catch(() => null);  // null while it starts again
        assert.equal(now, renamed, 'the new build took over where a chain started');
      }
      await workers.detach();
      // The next launch: the player closes the game and opens it again, once the browser has let
      // go of the closed tab (a launch before that is still the old build's client, and the new
      // build would go on waiting).
      const launch = await context.newPage();
      const watcher = await watchWorkers(context, launch);
      await page.close();
      await watcher.until('the closed tab is no client of the old build', (vs) =>
        vs.every((v) => v.versionId !== first || !(v.controlledClients || []).length), 30000);
      await watcher.detach();
      page = launch;
      await page.goto(gameUrl(base));
      let now = null;
      for (const end = Date.now() + 90000; now !== renamed && Date.now() < end; await page.waitForTimeout(200))
        now = await build(page).catch(() => null);  // null while it starts again
      if (process.env.VELMORA_WEB_VERBOSE) console.error(`update: the new build runs after ${at()}`);
      assert.equal(now, renamed, 'the new build takes over on the next launch');
      await openGame(page, base);
      const caches = await page.evaluate(() => caches.keys());
      assert.deepEqual(caches.filter((n) => n !== 'velmora-images'), ['velmora-' + renamed], 'the old build is let go');
    } finally {
      server.dir = site;
      fs.rmSync(fresh, { recursive: true, force: true });
    }
  } finally {
    await close();
  }
}

// Figures: the gzipped download, navigation to the first frame and to the menu's first frame, and
// frame rates in the menu (display-paced, and as fast as frames can be made), with the render
// scale the page chose.
async function runMeasure(base, dir) {
  let total = 0;
  for (const f of fs.readdirSync(dir, { recursive: true }).sort()) {
    if (!fs.statSync(path.join(dir, f)).isFile()) continue;
    const size = zlib.gzipSync(fs.readFileSync(path.join(dir, f)), { level: 9 }).length;
    total += size;
    console.log(`gzip ${f}: ${(size / 1e6).toFixed(3)} MB`);
  }
  console.log(`gzip total: ${(total / 1e6).toFixed(3)} MB`);
  const browser = await launch();
  const stats = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    return `median ${s[s.length >> 1].toFixed(2)} ms, p95 ${s[Math.floor(s.length * 0.95)].toFixed(2)} ms`;
  };
  try {
    const [width, height] = (option('size') || `${WIDTH}x${HEIGHT}`).split('x').map(Number);
    const modes = (option('modes') || 'measure,uncapped').split(',');
    for (const mode of modes) {
      for (let run = 0; run < (mode === modes[0] ? 3 : 1); ++run) {
        const context = await newPhone(browser, width, height);
        const page = await context.newPage();
        await page.goto(`${base}/velmora.html?trace&${mode}`);
        const game = await waitForTrace(page, 'the menu', isScene('Game'), 60000);
        await page.waitForTimeout(200);
        // Frame numbers in the trace count from 1 at the first frame; performance.now() counts
        // from the navigation.
        const [first, menu] = await page.evaluate((n) => [Module.velmoraFrames.at[0], Module.velmoraFrames.at[n]], game.frame);
        console.log(`${mode} run ${run + 1}: navigation to the first frame ${(first / 1000).toFixed(2)} s, to the menu's first frame ${(menu / 1000).toFixed(2)} s (the launch splash holds ${(menu - first) / 1000 | 0}.${String(Math.round(menu - first) % 1000).padStart(3, '0')} s of it)`);
        if (run === 0) {
          await page.waitForTimeout(1000 * Number(option('settle') || 2));
          const from = await page.evaluate(() => Module.velmoraFrames.at.length);
          const t0 = Date.now();
          await page.waitForTimeout(10000);
          const { at, ms } = await page.evaluate(() => Module.velmoraFrames);
          const n = at.length - from, secs = (at[at.length - 1] - at[from - 1]) / 1000;
          const gl = (await trace(page)).find((e) => e.kind === 'log' && /^web: /.test(e.data));
          if (gl) console.log(gl.data);
          const scales = (await trace(page)).filter((e) => e.kind === 'log' && /render scale/.test(e.data));
          const scale = scales.length ? scales[scales.length - 1].data.replace(/:.*/, '') : 'render scale 1.00';
          console.log(`${mode} ${width} x ${height}: ${(n / secs).toFixed(1)} frames/s over ${((Date.now() - t0) / 1000).toFixed(1)} s in the menu, frame ${stats(ms.slice(from))}, ${scale}`);
        }
        await context.close();
      }
    }
  } finally {
    await browser.close();
  }
  // The installed app: from a warm service-worker cache, online and with the network cut.
  const { context, close } = await launchProfile();
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.goto(`${base}/velmora.html?trace&measure`);
    await waitForTrace(page, 'the menu', isScene('Game'), 60000);
    await offlineReady(page);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    const times = { online: [], offline: [] };
    for (let run = 0; run < 6; ++run) {
      const mode = run % 2 ? 'offline' : 'online';
      await cdp.send('Network.emulateNetworkConditions', { offline: mode === 'offline', latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      // A launch: from an empty tab, so the last game's teardown is not counted in this one's.
      await page.goto('about:blank');
      await page.goto(`${base}/velmora.html?trace&measure`);
      const game = await waitForTrace(page, 'the menu', isScene('Game'), 60000);
      await page.waitForTimeout(200);
      const [first, menu, steps] = await page.evaluate((n) => [Module.velmoraFrames.at[0], Module.velmoraFrames.at[n],
        performance.getEntriesByType('mark').map((m) => `${m.name.replace('velmora-', '')} ${(m.startTime / 1000).toFixed(2)}`).join(', ')], game.frame);
      times[mode].push([first, menu]);
      console.log(`service worker, ${mode} run ${(run >> 1) + 1}: navigation to the first frame ${(first / 1000).toFixed(2)} s (${steps} s), to the menu's first frame ${(menu / 1000).toFixed(2)} s`);
    }
    const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
    const on = median(times.online.map((t) => t[1])), off = median(times.offline.map((t) => t[1]));
    console.log(`service worker: median to the menu ${(on / 1000).toFixed(2)} s online, ${(off / 1000).toFixed(2)} s offline (${((off / on - 1) * 100).toFixed(1)} %)`);
    await cdp.detach();
  } finally {
    await close();
  }
}

// The game at home in a browser tab: the folder's address opens it (offline too), it asks for
// persistent storage, the manifest shows real screenshots, the install is offered after a
// finished chain where the browser offers one, a second tab takes the game over on the player's
// word once the first has stored its progress and stopped, and a new build is announced and
// switched to at the next chain. Headless Chromium never offers the install itself
// (beforeinstallprompt): the test raises the event as the browser would.
async function runHomeTest(base, server) {
  const { context, close } = await launchProfile();
  const opened = async (page, address) => {
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(address);
    await page.waitForFunction(() => document.getElementById('loading').classList.contains('done'), null, { timeout: 60000 });
    await waitForTrace(page, 'the first level', newGame);
    assert.deepEqual(errors, [], 'the page raised no script errors');
  };
  try {
    let page = context.pages()[0] || await context.newPage();
    const folder = await page.goto(`${base}/index.html`);
    assert.equal(folder.status(), 200, 'the site has an index.html');
    await opened(page, `${base}/index.html?trace`);
    const persistent = await page.evaluate(async () => {
      for (const end = Date.now() + 5000; typeof Module.velmoraStorage.persistent !== 'boolean' && Date.now() < end;)
        await new Promise((r) => setTimeout(r, 50));
      return [Module.velmoraStorage.persistent, await navigator.storage.persisted()];
    });
    assert.equal(typeof persistent[0], 'boolean', 'the page asked for persistent storage');
    assert.equal(persistent[0], persistent[1], 'and knows the browser\'s answer');

    // The manifest's screenshots: one narrow and one wide, each of the size it claims.
    const shots = await page.evaluate(async () => {
      const manifest = await fetch('manifest.webmanifest').then((r) => r.json());
      return Promise.all((manifest.screenshots || []).map((s) => new Promise((done) => {
        const img = new Image();
        img.onload = () => done({ form: s.form_factor, sizes: s.sizes, real: `${img.naturalWidth}x${img.naturalHeight}`, label: s.label });
        img.onerror = () => done({ form: s.form_factor, sizes: s.sizes, real: 'none' });
        img.src = s.src;
      })));
    });
    assert.deepEqual(shots.map((s) => s.form).sort(), ['narrow', 'wide'], 'a narrow and a wide screenshot');
    for (const s of shots) assert.equal(s.real, s.sizes, `the ${s.form} screenshot is of its stated size`);

    // Offline, from the folder's own address.
    await offlineReady(page);
    await page.reload();
    await opened(page, `${base}/index.html?trace`);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await opened(page, `${base}/?trace`);
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await cdp.detach();

    // The install, as the browser offers it: after the first chain the player finishes.
    await page.evaluate(() => {
      const offer = new Event('beforeinstallprompt', { cancelable: true });
      offer.prompt = () => { window.installAsked = (window.installAsked || 0) + 1; return Promise.resolve(); };
      offer.userChoice = Promise.resolve({ outcome: 'accepted' });
      window.dispatchEvent(offer);
    });
    assert.equal(await page.isVisible('#notice'), false, 'no install offer over the first chain');
    await skipLevel(page);
    await page.waitForSelector('#notice-act:has-text("Install")', { timeout: 5000 });
    await page.screenshot({ path: path.join(path.dirname(server.dir), 'web-test-install.png') });
    await page.click('#notice-act');
    assert.equal(await page.evaluate(() => window.installAsked), 1, 'the install button opens the browser\'s install dialog');
    assert.equal(await page.isVisible('#notice'), false);

    // A second tab: a message to read and "Play here instead", which hands the game over. The
    // first tab skips a chain just before: that progress must reach the second.
    const second = await context.newPage();
    second.goto(`${base}/velmora.html?trace`);
    await second.waitForSelector('#here', { state: 'visible', timeout: 60000 });
    const look = await second.evaluate(() => {
      const s = getComputedStyle(document.getElementById('status'));
      return { size: parseFloat(s.fontSize), opacity: Number(s.opacity), text: document.getElementById('status').textContent };
    });
    assert.match(look.text, /open in another tab/);
    assert.ok(look.size >= 18 && look.opacity === 1, `the second tab's message is readable (${look.size} px at ${look.opacity})`);
    await second.screenshot({ path: path.join(path.dirname(server.dir), 'web-test-second-tab.png') });
    const last = await skipLevel(page);
    await second.click('#here');
    await page.waitForFunction(() => /now plays in another tab/.test(document.getElementById('status').textContent), null, { timeout: 20000 });
    await second.waitForFunction(() => document.getElementById('loading').classList.contains('done'), null, { timeout: 60000 });
    const inSecond = await waitForTrace(second, 'the first level in the second tab', newGame);
    assert.equal(inSecond.data.name, last.data.name, 'the second tab goes on from the first tab\'s last chain');
    const frames = (await trace(page)).length;
    await page.waitForTimeout(1000);
    assert.equal((await trace(page)).length, frames, 'the first tab has stopped');
    assert.ok(await page.isVisible('#here'), 'and offers to play there again');
    await page.close();
    page = second;

    // A new build: told to the player, and switched to at the start of the next chain.
    const old = await build(page);
    const fresh = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'velmora-site-'));
    fs.cpSync(server.dir, fresh, { recursive: true });
    const renamed = 'next' + old.slice(4);
    for (const f of ['velmora.html', 'index.html', 'service_worker.js'])
      fs.writeFileSync(path.join(fresh, f), fs.readFileSync(path.join(fresh, f), 'utf8').split(old).join(renamed));
    const site = server.dir;
    server.dir = fresh;
    try {
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await page.waitForFunction(() => /new version/.test(document.getElementById('notice').textContent) &&
        !document.getElementById('notice').hidden, null, { timeout: 120000 });
      await page.screenshot({ path: path.join(path.dirname(server.dir), 'web-test-update.png') });
      assert.equal(await build(page), old, 'the game in play is not replaced');
      const level = await skipLevel(page).catch(() => null);  // the page goes as the chain starts
      let now = null;
      for (const end = Date.now() + 90000; now !== renamed && Date.now() < end; await page.waitForTimeout(200))
        now = await build(page).catch(() => null);
      assert.equal(now, renamed, 'the new build takes over at the next chain');
      await page.waitForFunction(() => document.getElementById('loading').classList.contains('done'), null, { timeout: 60000 });
      if (level) {
        const after = await waitForTrace(page, 'the first level on the new build', newGame);
        assert.equal(after.data.name, level.data.name, 'with the progress of the old one');
      }
    } finally {
      server.dir = site;
      fs.rmSync(fresh, { recursive: true, force: true });
    }
  } finally {
    await close();
  }
}

// A phone of 2.625 device pixels per CSS pixel: the canvas has all of them (the interface is drawn
// at the screen's own sharpness), and the 3D pass keeps its automatic scale, which steps down to
// a fraction of them when frames run late.
async function runCrispTest(base) {
  const browser = await launch();
  try {
    const context = await browser.newContext({ viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    await openGame(page, base);
    await waitForTrace(page, 'the menu', isScene('Game'));
    const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    assert.deepEqual(size, [Math.round(412 * 2.625), Math.round(915 * 2.625)], 'the canvas has the device\'s own pixels');
    // SwiftShader cannot draw 2.8 million pixels a frame in time: the scaler steps the world down.
    const step = await waitForTrace(page, 'the render scale stepping down', (e) => e.kind === 'log' && /^render scale 0\./.test(e.data), 20000);
    if (process.env.VELMORA_WEB_VERBOSE) console.error(step.data);
    await context.close();
  } finally {
    await browser.close();
  }
}

// The skip button in the browser: a tap while no rewarded video can be had (offline, so none
// loads) says why in the game's toast and skips nothing; once a video has loaded, a tap skips.
async function runSkipTest(base) {
  const { context, close } = await launchProfile();
  try {
    const page = context.pages()[0] || await context.newPage();
    await openGame(page, base);
    await offlineReady(page);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await page.reload();
    await openGame(page, base);
    const first = await waitForTrace(page, 'the first level', newGame);
    await waitForTrace(page, 'the video failing to load offline', (e) => e.kind === 'ads' && e.name === 'rewarded.load_failed');
    await settleScreens(page);
    await page.mouse.click(70, 150);
    const toast = await waitForTrace(page, 'the toast saying why', (e) => e.kind === 'ui' && e.name === 'toast', 5000);
    assert.match(JSON.stringify(toast.data), /No video available/, 'the toast says no video is available');
    assert.ok((await trace(page)).some((e) => e.kind === 'ads' && e.name === 'reward.not_available'));
    await page.waitForTimeout(1000);
    assert.equal((await trace(page)).filter(newGame).length, 1, 'nothing was skipped');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await cdp.detach();
    const next = await skipLevel(page);
    assert.notEqual(next.data.name, first.data.name, 'with a video loaded, the tap skips the chain');
  } finally {
    await close();
  }
}

// Sound on the audio thread: an AudioWorklet plays the mix (the installed app's origin is secure),
// a main thread busy in 30 ms tasks is not heard, and the context stops while the game is paused
// (the page hidden) and plays again on return. With --measure-audio it prints the worklet's
// underruns under 30, 60 and 120 ms tasks.
async function runAudioTest(base) {
  const { context, close } = await launchProfile();
  try {
    const page = context.pages()[0] || await context.newPage();
    await playFirstObject(await (async () => { await openGame(page, base); return page; })());
    const state = () => page.evaluate(() => ({ kind: Module.velmoraAudio.kind, state: Module.velmoraAudio.context.state,
      underruns: Module.velmoraAudio.underruns, peak: Module.velmoraAudio.peak }));
    const until = async (what, test, ms = 5000) => {
      for (const end = Date.now() + ms; Date.now() < end; await page.waitForTimeout(100)) if (test(await state())) return state();
      throw new Error(`${what}: ${JSON.stringify(await state())}`);
    };
    await until('the worklet playing', (a) => a.kind === 'worklet' && a.state === 'running' && a.peak > 0.05);
    // A busy main thread: tasks of `ms` back to back with a frame's gap, for two seconds.
    const busy = async (ms) => {
      const before = (await state()).underruns;
      await page.evaluate((ms) => new Promise((done) => {
        const end = performance.now() + 2000;
        const task = () => {
          for (const t = performance.now() + ms; performance.now() < t;) { /* busy */ }
          if (performance.now() < end) setTimeout(task, 16); else done();
        };
        task();
      }), ms);
      await page.waitForTimeout(600);  // the worklet's count arrives every 96 blocks
      return (await state()).underruns - before;
    };
    if (process.argv.includes('--measure-audio'))
      for (const ms of [0, 30, 60, 120]) console.log(`audio: ${await busy(ms)} underruns of 128 samples under ${ms} ms main-thread tasks for 2 s`);
    const at30 = await busy(30);
    assert.equal(at30, 0, `no underrun under 30 ms tasks (${at30})`);
    const visibility = (s) => page.evaluate((s) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => s });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => s === 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    }, s);
    await visibility('hidden');
    await until('the context stopped while paused', (a) => a.state === 'suspended');
    await visibility('visible');
    await page.mouse.click(WIDTH / 2, HEIGHT / 2);  // the resume veil, if any
    await until('the context running again', (a) => a.state === 'running');
  } finally {
    await close();
  }
}

// A phone held sideways in a tab (915 x 412, touch): the page says the game plays upright, with
// buttons of at least 48 CSS pixels to turn it (full screen and a portrait lock, which headless
// Chromium refuses, so the page then says to turn the phone) or to play sideways; a desktop
// window of the same size (a mouse) gets no such message.
async function runLandscapeTest(base, dir) {
  const browser = await launch();
  try {
    const phone = await browser.newContext({ viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true });
    const page = await phone.newPage();
    await openGame(page, base);
    assert.ok(await page.isVisible('#turn'), 'a phone held sideways is told the game plays upright');
    for (const id of ['#turn-lock', '#turn-anyway']) {
      const box = await page.locator(id).boundingBox();
      assert.ok(box.height >= 48 && box.width >= 48, `${id} is a touch target of 48 CSS px (${box.width} x ${box.height})`);
    }
    await page.screenshot({ path: path.join(path.dirname(dir), 'web-test-landscape.png') });
    await page.tap('#turn-lock');
    await page.waitForFunction(() => document.getElementById('turn').hidden ||
      /cannot turn/.test(document.getElementById('turn-text').textContent), null, { timeout: 5000 });
    if (!(await page.isVisible('#turn'))) assert.equal(await page.evaluate(() => screen.orientation.type), 'portrait-primary');
    await page.tap('#turn-anyway');
    assert.equal(await page.isVisible('#turn'), false, 'play sideways lets the game be played as it is');
    await phone.close();
    const desk = await browser.newContext({ viewport: { width: 915, height: 412 } });
    const deskPage = await desk.newPage();
    await openGame(deskPage, base);
    assert.equal(await deskPage.isVisible('#turn'), false, 'a desktop window gets no message');
    await desk.close();
  } finally {
    await browser.close();
  }
}

// Screenshots of the game as a phone shows it, 412 x 915 CSS pixels at 2.625 device pixels, upright
// and turned (915 x 412), a few objects swallowed: DIR/phone.png, DIR/landscape.png (for docs/)
// and the same as JPEG (the manifest's, for the install dialog).
async function runScreenshots(base, out) {
  const browser = await launch();
  try {
    for (const [name, width, height] of [['phone', 412, 915], ['landscape', 915, 412]]) {
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true });
      const page = await context.newPage();
      await openGame(page, base);
      await waitForTrace(page, 'the menu', isScene('Game'));
      await waitForTrace(page, 'the first level', newGame);
      await page.waitForTimeout(1500);
      if (await page.isVisible('#turn')) await page.tap('#turn-anyway');  // held sideways: the game as it is
      const x = width / 2, y = height * 0.667;
      await touchDrag(page, [x, y], [x, height * 0.5], 40);
      await touchDrag(page, [x, height * 0.5], [x - width * 0.06, height * 0.4], 30);
      await page.waitForTimeout(1500);
      fs.mkdirSync(out, { recursive: true });
      await page.screenshot({ path: path.join(out, `${name}.png`) });
      await page.screenshot({ path: path.join(out, `${name}.jpg`), type: 'jpeg', quality: 82 });
      await context.close();
    }
  } finally {
    await browser.close();
  }
}

(async () => {
  const dir = path.resolve(process.argv[2] || '');
  if (!fs.existsSync(path.join(dir, 'velmora.html'))) throw new Error(`no velmora.html in '${dir}'`);
  const server = await serve(dir);
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    if (process.argv.includes('--measure')) await runMeasure(base, dir);
    else if (option('screenshots')) await runScreenshots(base, path.resolve(option('screenshots')));
    else {
      const parts = { page: () => runTest(base, dir), app: () => runAppTest(base, server),
                      update: () => runUpdateTest(base, server), nowebgl: () => runNoWebGlTest(base),
                      home: () => runHomeTest(base, server), crisp: () => runCrispTest(base),
                      skip: () => runSkipTest(base), audio: () => runAudioTest(base),
                      landscape: () => runLandscapeTest(base, dir) };
      const only = process.env.VELMORA_WEB_ONLY;  // one part by name, while working on it
      const chosen = Object.entries(parts).filter(([name]) => !only || only === name);
      for (const [, part] of chosen) await part();
      console.log(`web: ${chosen.length} passed, 0 failed`);
    }
  } finally {
    server.close();
  }
})().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
