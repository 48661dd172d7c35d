// The page's service worker: the build's files in a cache named after the build, so a second
// visit starts and plays with the network cut off. A new build is fetched into its own cache in
// the background while the running game keeps its own; it takes over once no page of the old
// build is open (the next launch), never in the middle of a game. Images (promotions) are kept
// once seen. Every other request (the cloud database) goes to the network: when it fails the
// game falls back to its own last good values.
'use strict';
const BUILD = '@VELMORA_BUILD@';
const CACHE = 'velmora-' + BUILD;
const IMAGES = 'velmora-images';
const FILES = ['velmora.html', 'velmora.js', 'velmora.wasm', 'velmora.data', 'manifest.webmanifest',
               'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon-maskable-512.png'];

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache: the files of exactly this build.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))));
});

// A page that starts while this build waits asks it to take over, before its game has begun; a
// page asks which build serves it, to start again when that is not its own.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
  else if (event.data === 'build' && event.ports[0]) event.ports[0].postMessage(BUILD);
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith('velmora-') && n !== CACHE && n !== IMAGES).map((n) => caches.delete(n)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin === self.location.origin) {
    // The folder's address and its index.html are the game's page.
    let name = url.pathname.slice(new URL(self.registration.scope).pathname.length);
    if (name === '' || name === 'index.html') name = 'velmora.html';
    if (FILES.includes(name)) {
      // The page's address may carry flags (?trace): the cached page serves them all.
      event.respondWith(caches.open(CACHE).then((cache) => cache.match(name)).then((hit) => hit || fetch(request)));
      return;
    }
  }
  if (request.destination === 'image' || /\.(png|jpe?g|webp)$/i.test(url.pathname)) {
    event.respondWith(caches.open(IMAGES).then((cache) => cache.match(request).then((hit) => hit || fetch(request).then((reply) => {
      if (reply.ok) cache.put(request, reply.clone());
      return reply;
    }))));
  }
});
