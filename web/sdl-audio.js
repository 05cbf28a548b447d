// SDL's audio for the page calls two helpers of emscripten's own library that nothing else pulls in;
// this entry (kept by the link) brings them along.
mergeInto(LibraryManager.library, {
  iw_sdl_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  iw_sdl_audio_helpers: function () {},
});
