// Library helpers SDL's Web Audio driver calls from its inline JavaScript without declaring them: a
// function of ours that depends on them pulls them into the module.
mergeInto(LibraryManager.library, {
  backroad_web_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  backroad_web_helpers: function () {},
});
