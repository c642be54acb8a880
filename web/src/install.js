// The page as an installed, offline app: registers the service worker
// (sw.js) and, when a new version of the site has been fetched whole, says
// so with a Reload button. Nothing changes under the user's feet: the new
// version takes over only when they choose to reload.

/// Registers the worker when served over http(s); `notice` is the element
/// that tells of a new version.
export function workOffline(notice) {
  if (!("serviceWorker" in navigator) || !/^https?:$/.test(location.protocol)) return;
  const container = navigator.serviceWorker;
  // A page that had no worker is taken over by the first one without a
  // reload; only a replacement reloads the page.
  const hadController = container.controller !== null;
  let reloading = false;
  container.addEventListener("controllerchange", () => {
    if (!hadController || reloading) return;
    reloading = true;
    location.reload();
  });
  container
    .register("sw.js")
    .then((registration) => watchForNewVersion(registration, notice))
    .catch((error) => console.warn("no offline use:", error));
}

function watchForNewVersion(registration, notice) {
  const offer = () => {
    // Only a worker that waits replaces one: the very first takes over alone.
    if (registration.waiting && navigator.serviceWorker.controller) showReady(notice, registration.waiting);
  };
  offer();
  registration.addEventListener("updatefound", () => {
    const installing = registration.installing;
    installing?.addEventListener("statechange", () => {
      if (installing.state === "installed") offer();
    });
  });
}

function showReady(notice, waiting) {
  notice.replaceChildren();
  const text = document.createElement("span");
  text.textContent = "A new version of this page is ready.";
  const reload = document.createElement("button");
  reload.type = "button";
  reload.id = "reload-new-version";
  reload.textContent = "Reload";
  reload.addEventListener("click", () => waiting.postMessage("take-over"));
  notice.append(text, " ", reload);
  notice.hidden = false;
}
