// Keeps the page working offline once it has been loaded, and makes a new
// version arrive whole: every file of the site is cached at install under
// the version, fetched past the browser's HTTP cache and checked against the
// digest the build wrote for it, so a server caught halfway through a deploy
// fails the install (the browser tries again later) instead of mixing files.
// The old version serves its own cache until the page is reloaded on the
// user's word (the page's "Reload"); only then does the new one take over.

const kVersion = "__VORLANEX_VERSION__";
// name -> SHA-256 (hex) of each file of this version
const kFiles = __VORLANEX_FILES__;

const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, "0")).join("");

async function fetchChecked(name) {
  const response = await fetch(new Request(name, { cache: "reload" }));
  if (!response.ok) throw new Error(`${name}: ${response.status}`);
  const digest = hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
  if (digest !== kFiles[name]) throw new Error(`${name} is not the file of ${kVersion}`);
  return response;
}

async function fill(cache) {
  const responses = await Promise.all(Object.keys(kFiles).map(async (name) => [name, await fetchChecked(name)]));
  for (const [name, response] of responses) {
    await cache.put(name, response.clone());
    if (name === "index.html") await cache.put("./", response);
  }
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      // A cache left by an install that failed halfway is started again.
      await caches.delete(kVersion);
      try {
        await fill(await caches.open(kVersion));
      } catch (error) {
        await caches.delete(kVersion);
        throw error;
      }
      // The first version has nothing to replace: it takes over at once.
      if (!self.registration.active) await self.skipWaiting();
    })()
  );
});

self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== kVersion).map((name) => caches.delete(name))))
      .then(() => self.clients.claim())
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(kVersion).then((cache) =>
      cache.match(request, { ignoreSearch: true }).then((cached) => cached ?? fetch(request))
    )
  );
});
