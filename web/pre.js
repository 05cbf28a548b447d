// Runs before the game's main(): the command line from the page's address, and the saved profile.
//
// ironwake.html?args=--game%20battle%20--enemies%202 passes those words to the game, as on the
// desktop. The profile folder (SDL's per-user folder, /libsdl/...) lives in the browser's IndexedDB:
// it is loaded before main() opens the preference store, and written back after every committed
// batch of preference writes and whenever the page is hidden.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var query = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  var args = query.get('args');
  if (args) Module['arguments'] = args.trim().split(/\s+/);

  var syncing = false, again = false;
  function persist(reason) {
    if (typeof FS === 'undefined' || !Module.iwProfileMounted) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('ironwake: the profile could not be saved in the browser (' + reason + '): ' + err);
      else Module.iwProfileSyncs = (Module.iwProfileSyncs || 0) + 1;
      if (again) { again = false; persist('queued'); }
    });
  }
  // Called by the preference store after a committed write batch (coalesced to one sync per tick).
  var pending = false;
  Module.iwProfileChanged = function () {
    if (pending) return;
    pending = true;
    setTimeout(function () { pending = false; persist('write'); }, 0);
  };
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') persist('hidden');
    });
    window.addEventListener('pagehide', function () { persist('pagehide'); });
  }

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir('/libsdl');
    FS.mount(IDBFS, {}, '/libsdl');
    addRunDependency('ironwake-profile');
    FS.syncfs(true, function (err) {
      if (err) console.warn('ironwake: the saved profile could not be read: ' + err);
      Module.iwProfileMounted = true;
      removeRunDependency('ironwake-profile');
    });
  });
})();
