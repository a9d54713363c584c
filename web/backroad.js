// The page around the game: the loading bar, sound unlocked on the first touch, the motion sensor asked
// for where the browser wants a tap first, landscape where the browser allows it, and the saves written
// to IndexedDB when the page is hidden or closed.
"use strict";
(function () {
  const fill = document.getElementById("fill");
  const status = document.getElementById("status");
  const loading = document.getElementById("loading");
  const canvas = document.getElementById("canvas");
  const marks = { pageStart: performance.now() };

  function showProgress(done, total) {
    if (total > 0) fill.style.width = Math.min(100, (100 * done) / total).toFixed(1) + "%";
  }

  // Browsers start audio suspended until the player touches the page.
  function unlock() {
    const sdl = window.Module && Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== "running") sdl.audioContext.resume();
    if (typeof DeviceMotionEvent !== "undefined" && typeof DeviceMotionEvent.requestPermission === "function")
      DeviceMotionEvent.requestPermission().catch(() => {});
    if (screen.orientation && screen.orientation.lock && document.fullscreenElement)
      screen.orientation.lock("landscape").catch(() => {});
  }
  for (const type of ["touchend", "mousedown", "keydown"])
    window.addEventListener(type, unlock, { capture: true, passive: true });

  function flush() {
    if (window.Module && Module.calledRun && Module._backroad_flush_saves) Module._backroad_flush_saves();
  }
  document.addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") flush(); });
  window.addEventListener("pagehide", flush);

  window.Module = {
    canvas: canvas,
    backroadMarks: marks,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) showProgress(+m[1], +m[2]);
      if (text) status.textContent = text.replace(/\s*\(.*\)$/, "…");
    },
    monitorRunDependencies: (left) => { if (left === 0) showProgress(1, 1); },
    onGameStarted: () => {
      marks.firstFrame = performance.now();
      loading.style.display = "none";
      document.getElementById("turn").classList.add("armed");
      canvas.focus();
    },
    onGameFailed: () => {
      status.textContent = "This browser cannot run the game (WebGL 2 is needed).";
    },
    onAbort: (what) => { status.textContent = "The game stopped: " + what; },
  };
})();
