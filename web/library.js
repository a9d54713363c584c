// Library helpers SDL's Web Audio driver calls from its inline JavaScript without declaring them: a
// function of ours that depends on them pulls them into the module.
mergeInto(LibraryManager.library, {
  backroad_web_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  backroad_web_helpers: function () {},
  // As the toolchain's, with two sets left out. A canvas already at the size asked for is left alone:
  // setting a WebGL canvas's size, even to the one it has, makes the browser allocate its drawing
  // buffer again, and the page sized the canvas before the game opens its window there
  // (web/backroad.js). And SDL, opening its window, sets the canvas to 1 x 1 and reads its CSS size to
  // learn whether the page sizes it: this page always does (index.html), and the answer is the same
  // without that set, which would cost two allocations of the drawing buffer instead of none.
  emscripten_set_canvas_element_size__deps: ["$findCanvasEventTarget"],
  emscripten_set_canvas_element_size: function (target, width, height) {
    var canvas = findCanvasEventTarget(target);
    if (!canvas) return -4;
    if (width === 1 && height === 1 && canvas.id === "canvas") return 0;
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    return 0;
  },
});
