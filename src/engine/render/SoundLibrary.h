#pragma once
// Sounds made by code from content recipes (content/sounds/<name>.json): every clip the game plays
// is synthesized here once, on first use; nothing recorded is shipped. Engine-internal: installed
// as AudioClip's recipe loader by registerRenderTypes, inspected by tests.
//
// A recipe: {"length": seconds, "loop": bool, "peak": 0..1, "layers": [layer…], "tracks": [track…]}.
// "loop" cross-fades the tail into the head so the clip repeats without a click; "peak" (default
// 0.9) scales the finished clip so its loudest sample has that level (0 leaves it as mixed);
// "reach" (default 1) scales the distances at which a spatial source of the clip is heard.
// A layer is one voice over a stretch of the clip:
//   "wave"       sine, square, saw, triangle, noise (white) or rumble (brown noise)
//   "start", "length"   seconds (length defaults to the rest of the clip)
//   "freq", "freqEnd"   Hz, gliding exponentially from one to the other over the layer
//   "gain"       level (default 0.5)
//   "attack"     seconds of linear fade-in (default 0.002)
//   "decay"      time constant in seconds of an exponential fade (0: none)
//   "release"    seconds of linear fade-out at the layer's end (default 0.01)
//   "lowpass", "lowpassEnd"   cut-off in Hz of a two-pole low-pass, gliding (0: none)
//   "highpass"   cut-off in Hz of a one-pole high-pass (0: none)
//   "tremolo", "tremoloDepth" Hz and 0..1 of amplitude wobble (engines, propellers)
//   "vibrato", "vibratoDepth" Hz and semitones of pitch wobble
// A track is a melody for the music: "notes" is a list of steps separated by spaces, each a note
// name with octave ("C4", "F#3", "Bb2"), "-" (hold the previous note) or "." (rest); "step" is the
// length of one step in seconds; every other layer field shapes each note.
#include <memory>
#include <string>

namespace iw {

class AudioClip;

namespace SoundLibrary {

/// Synthesizes the clip of the recipe content/sounds/<name>.json; null (logged) when the file is
/// missing or malformed.
std::unique_ptr<AudioClip> loadRecipe(const std::string& name);
/// Synthesizes a clip from recipe text (tests); null when it does not parse.
std::unique_ptr<AudioClip> fromJsonText(const std::string& name, const std::string& text);
/// The frequency of a note name ("A4" = 440 Hz); 0 when the name is not a note.
float noteFrequency(const std::string& note);

} // namespace SoundLibrary
} // namespace iw
