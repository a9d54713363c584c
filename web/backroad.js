// The page around the game: the loading bar; on the first tap sound, the whole screen in landscape where
// the browser allows it and the motion sensor where the browser wants a tap for it; the screen kept awake
// while the page shows; the game paused (its time and sound) while the page is hidden, with the saves
// written to IndexedDB then and when the page closes; the service worker that keeps the game for offline
// play.
"use strict";
(function () {
  const fill = document.getElementById("fill");
  const status = document.getElementById("status");
  const loading = document.getElementById("loading");
  const canvas = document.getElementById("canvas");
  const marks = { pageStart: performance.now() };
  const game = () => window.Module && Module.calledRun;
  // The page's long tasks (over 50 ms on the main thread), for the browser test's figures.
  marks.longTasks = [];
  if (typeof PerformanceObserver === "function" &&
      (PerformanceObserver.supportedEntryTypes || []).includes("longtask"))
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) marks.longTasks.push([Math.round(e.startTime), Math.round(e.duration)]);
    }).observe({ type: "longtask", buffered: true });

  function showProgress(done, total) {
    if (total > 0) fill.style.width = Math.min(100, (100 * done) / total).toFixed(1) + "%";
  }

  function audioContext() {
    const sdl = window.Module && Module.SDL2;
    return sdl && sdl.audioContext;
  }

  // Fullscreen and the orientation lock need a tap; a browser that refuses either plays on as it is.
  function fullScreenLandscape() {
    const root = document.documentElement;
    const lock = () => {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(() => {});
    };
    if (!document.fullscreenElement && root.requestFullscreen && matchMedia("(pointer: coarse)").matches)
      root.requestFullscreen({ navigationUI: "hide" }).then(lock, () => {});
    else lock();
  }

  // A phone's browser lets sound start only inside a tap: the context is made here, and the game's audio
  // device takes it when it opens a frame later (it makes its own only when none is there).
  function tapContext() {
    let ctx = audioContext();
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (ctx || !window.Module || !Ctx) return ctx;
    try {
      ctx = new Ctx();
    } catch (e) {
      return undefined;
    }
    Module.SDL2 = Module.SDL2 || {};
    Module.SDL2.audioContext = Module.backroadTapContext = ctx;
    return ctx;
  }

  function firstTap() {
    const ctx = tapContext();
    if (ctx && ctx.state !== "running" && document.visibilityState === "visible") ctx.resume().catch(() => {});
    if (typeof DeviceMotionEvent !== "undefined" && typeof DeviceMotionEvent.requestPermission === "function")
      DeviceMotionEvent.requestPermission().catch(() => {});
    fullScreenLandscape();
    keepAwake();
  }
  for (const type of ["touchend", "mousedown", "keydown"])
    window.addEventListener(type, firstTap, { capture: true, passive: true });

  // The screen stays on while the game shows (a browser drops the lock when the page is hidden).
  let wakeLock = null;
  function keepAwake() {
    if (wakeLock || document.visibilityState !== "visible" || !("wakeLock" in navigator)) return;
    wakeLock = "asking";
    navigator.wakeLock.request("screen").then((lock) => {
      wakeLock = lock;
      marks.wakeLock = true;
      lock.addEventListener("release", () => { wakeLock = null; marks.wakeLock = false; });
    }, () => { wakeLock = null; });
  }

  function flush() {
    if (game() && Module._backroad_flush_saves) Module._backroad_flush_saves();
  }
  // A phone held upright shows the turn-your-phone screen over the game: the game waits, as when hidden.
  const upright = matchMedia("(orientation: portrait) and (pointer: coarse)");
  let started = false;
  function visibility() {
    const visible = document.visibilityState === "visible";
    const seen = visible && !(started && upright.matches);
    if (game() && Module._backroad_page_shown) Module._backroad_page_shown(seen ? 1 : 0);
    const ctx = audioContext();
    if (ctx) (seen ? ctx.resume() : ctx.suspend()).catch(() => {});
    if (visible) keepAwake();
    if (!seen) flush();
  }
  document.addEventListener("visibilitychange", visibility);
  upright.addEventListener("change", visibility);
  window.addEventListener("pagehide", flush);

  // The canvas's WebGL context is the costliest step of the game's start that needs no game code: the page
  // makes it while the module downloads, at the size the game's window takes (web_game_window.cpp) and
  // with the attributes it asks for, and the game's window gets this same context when it asks for one.
  // Then the extensions the game's GL layer turns on when it takes the context (all but the debugging
  // ones; the first turn of each is the slow one), a few at a time, each batch a task of its own.
  function prepareCanvas() {
    if (game()) return;
    const r = canvas.getBoundingClientRect();
    let ratio = window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
    const side = Math.max(r.width, r.height) * ratio;
    if (side > 2560) ratio *= 2560 / side;
    canvas.width = Math.max(64, Math.round(r.width * ratio));
    canvas.height = Math.max(64, Math.round(r.height * ratio));
    let gl = null;
    try {
      gl = canvas.getContext("webgl2", { alpha: false, depth: true, stencil: false, antialias: false,
        premultipliedAlpha: true, preserveDrawingBuffer: false, powerPreference: "default",
        failIfMajorPerformanceCaveat: false });
    } catch (e) {
      // The game's own attempt reports a browser without WebGL 2.
    }
    const exts = ((gl && gl.getSupportedExtensions()) || []).filter((e) => !e.includes("lose_context") &&
      !e.includes("debug"));
    const turnOn = () => {
      const until = performance.now() + 4;
      while (exts.length && performance.now() < until) gl.getExtension(exts.shift());
      if (exts.length && !game()) setTimeout(turnOn, 0);
      else marks.canvasReady = performance.now();
    };
    setTimeout(turnOn, 0);
  }
  // After the loading screen's first paint, in a task of its own.
  requestAnimationFrame(() => setTimeout(prepareCanvas, 0));

  // The offline copy is made once the game has started: the worker then fills its cache from what the
  // page has just downloaded (the server answers "unchanged"), where at the page's load it would fetch
  // the module a second time while the page still downloads it, and a slow network would bring both
  // at half speed.
  function keepOffline() {
    if ("serviceWorker" in navigator && isSecureContext)
      navigator.serviceWorker.register("sw.js").catch((e) => console.warn("offline copy: " + e));
  }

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
      keepAwake();
      started = true;
      visibility();
      keepOffline();
    },
    onGameFailed: () => {
      status.textContent = "This browser cannot run the game (WebGL 2 is needed).";
    },
    onAbort: (what) => { status.textContent = "The game stopped: " + what; },
  };
})();
