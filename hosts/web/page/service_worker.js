// Keeps a copy of the site, so the page opens offline once it has been
// loaded: every file is answered from the copy, which a newer site on the
// server replaces (its files are fetched first when the network answers).
'use strict';

const kCache = 'lumo-config-site';
const kFiles = [
  './', 'index.html', 'lumo.css', 'lumo_app.js', 'lumo_controls.js', 'lumo_dialog.js',
  'lumo_events.js', 'lumo_files.js', 'lumo_serial.js', 'lumo_config.js', 'lumo_config.wasm',
  'lumo-48.png', 'lumo-256.png', 'lumo-logo.bmp', 'manifest.webmanifest',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)));
  self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') {
    return;
  }
  event.respondWith(
    fetch(event.request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(kCache).then((cache) => cache.put(event.request, copy));
        }
        return response;
      })
      .catch(() => caches.match(event.request, { ignoreSearch: true })));
});
