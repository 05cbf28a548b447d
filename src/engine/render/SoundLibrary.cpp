// The sound synthesizer: oscillators, noise, envelopes and filters summed into mono clips.
#include "engine/render/SoundLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "engine/Content.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace iw::SoundLibrary {

namespace {

using nlohmann::json;

// Turns a JSON recipe into a mono clip of float samples. synthesize starts from a silent buffer,
// and each layer and each sounding note of a track adds one voice to it through renderVoice. The
// mix is then closed into a loop if asked, scaled to its peak and clamped, in that order, because
// the loop blend changes the levels. Seeds derive from the clip's name, so the same name and
// recipe give the same samples.
constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kDefaultPeak = 0.9f;
constexpr float kLoopCrossfade = 0.08f; // seconds blended across a loop's seam
constexpr float kMaxLength = 60.0f;

enum class Wave { Sine, Square, Saw, Triangle, Noise, Rumble };

// The values here apply when a recipe leaves a field out. For the filters, decay, tremolo and
// vibrato, 0 switches the stage off.
struct Shape {
    Wave wave = Wave::Sine;
    float gain = 0.5f;
    float attack = 0.002f;
    float decay = 0;
    float release = 0.01f;
    float lowpass = 0, lowpassEnd = 0;
    float highpass = 0;
    float tremolo = 0, tremoloDepth = 0;
    float vibrato = 0, vibratoDepth = 0;
};

/// Deterministic noise: the same recipe always gives the same clip.
class Noise {
public:
    // A state of 0 would stay 0 through the shifts and exclusive-ors, so a zero seed becomes 1.
    explicit Noise(std::uint32_t seed) : _state(seed ? seed : 1u) {}
    float next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        // Maps the 32-bit state to the range -1 to 1.
        return static_cast<float>(_state) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t _state;
};

// A value of the wrong type counts as absent, so a string where a number belongs gives the
// fallback.
float num(const json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

// A missing wave means sine. For an unknown name the result is false and the output is left as it
// was.
bool readWave(const json& j, Wave& out) {
    std::string w = j.value("wave", std::string("sine"));
    static const std::pair<const char*, Wave> kNames[] = {
        {"sine", Wave::Sine},         {"square", Wave::Square}, {"saw", Wave::Saw},
        {"triangle", Wave::Triangle}, {"noise", Wave::Noise},   {"rumble", Wave::Rumble}};
    for (auto& [name, wave] : kNames)
        if (w == name) {
            out = wave;
            return true;
        }
    return false;
}

Shape readShape(const json& j) {
    Shape s;
    s.gain = num(j, "gain", s.gain);
    s.attack = num(j, "attack", s.attack);
    s.decay = num(j, "decay", s.decay);
    s.release = num(j, "release", s.release);
    s.lowpass = num(j, "lowpass", 0);
    // Defaults to the starting cut-off, so the filter stays put unless a glide is asked for. An
    // end value without "lowpass" does nothing, as renderVoice tests the start value.
    s.lowpassEnd = num(j, "lowpassEnd", s.lowpass);
    s.highpass = num(j, "highpass", 0);
    s.tremolo = num(j, "tremolo", 0);
    s.tremoloDepth = num(j, "tremoloDepth", 0);
    s.vibrato = num(j, "vibrato", 0);
    s.vibratoDepth = num(j, "vibratoDepth", 0);
    return s;
}

// Expects a phase from 0 up to but not including 1. The triangle, for example, gives -1 at 0, 1 at
// 0.5 and 0 at 0.75. The two noise waves ignore the phase and advance the state passed by
// reference, so each call moves them on by one sample.
float oscillator(Wave wave, float phase, Noise& noise, float& brown) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(kTwoPi * phase);
    case Wave::Square:
        return phase < 0.5f ? 1.0f : -1.0f;
    case Wave::Saw:
        return 2.0f * phase - 1.0f;
    case Wave::Triangle:
        return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
    case Wave::Noise:
        return noise.next();
    case Wave::Rumble:
        // Sums small random steps. The clamp bounds the walk, and the factor just below 1 pulls it
        // back towards zero so it does not drift to one side.
        brown = std::clamp(brown + 0.04f * noise.next(), -1.0f, 1.0f) * 0.998f;
        return brown * 3.0f;
    }
    return 0;
}

/// One-pole filter coefficient for a cut-off frequency.
float poleFor(float cutoff) { return 1.0f - std::exp(-kTwoPi * std::max(cutoff, 1.0f) / kRate); }

/// Adds one voice of `seconds` starting at `start` to `out`, frequency gliding f0 → f1.
void renderVoice(std::vector<float>& out, const Shape& s, float start, float seconds, float f0, float f1,
                 std::uint32_t seed) {
    const int first = static_cast<int>(start * kRate);
    const int count = static_cast<int>(seconds * kRate);
    // Also keeps the division by count below from meeting zero.
    if (count <= 0) return;
    Noise noise(seed);
    // Oscillator and filter state belongs to this one voice, so voices cannot disturb each other
    // and are simply summed.
    float phase = 0, brown = 0, lp1 = 0, lp2 = 0, hpIn = 0, hpOut = 0;
    const float hpPole = s.highpass > 0 ? std::exp(-kTwoPi * s.highpass / kRate) : 0.0f;
    for (int i = 0; i < count; ++i) {
        const int at = first + i;
        // A voice may start before the clip. Its early samples are skipped but still count as
        // time, so with a start of -0.5 the first audible sample is half a second into the
        // envelope.
        if (at < 0) continue;
        if (at >= static_cast<int>(out.size())) break;
        const float t = static_cast<float>(i) / kRate;
        const float u = static_cast<float>(i) / count;
        // Glides by equal ratios, which the ear hears as even: from 220 to 880 Hz the midpoint is
        // 440. A zero or negative end has no ratio, so the frequency then stays at f0.
        float freq = f0 > 0 && f1 > 0 ? f0 * std::pow(f1 / f0, u) : f0;
        // Depth is in semitones, hence the 12: a depth of 12 would swing a full octave each way.
        if (s.vibrato > 0) freq *= std::pow(2.0f, s.vibratoDepth * std::sin(kTwoPi * s.vibrato * t) / 12.0f);
        float v = oscillator(s.wave, phase, noise, brown);
        // Adds up the phase step by step instead of computing it from t, so a changing frequency
        // bends the wave without jumps. At 220 Hz each sample adds about 0.01.
        phase += freq / kRate;
        phase -= std::floor(phase);
        if (s.lowpass > 0) {
            // The cut-off moves linearly in Hz over the voice. Two one-pole stages in series give
            // a steeper slope than one.
            const float a = poleFor(s.lowpass + (s.lowpassEnd - s.lowpass) * u);
            lp1 += a * (v - lp1);
            lp2 += a * (lp1 - lp2);
            v = lp2;
        }
        if (s.highpass > 0) {
            // Needs the previous input, so hpIn is updated only after this line. The input is the
            // low-passed signal when both filters are on.
            hpOut = hpPole * (hpOut + v - hpIn);
            hpIn = v;
            v = hpOut;
        }
        // The envelope stages multiply, so in a very short voice the attack and release overlap
        // and both apply.
        float env = s.gain;
        if (s.attack > 0 && t < s.attack) env *= t / s.attack;
        // After decay seconds the level has fallen to about 37 %, after twice that to about 14 %.
        if (s.decay > 0) env *= std::exp(-t / s.decay);
        // Counts to the voice's own end, not the clip's; a voice cut short by the end of the
        // buffer gets no fade there.
        const float left = seconds - t;
        if (s.release > 0 && left < s.release) env *= std::max(0.0f, left / s.release);
        // Swings the level between full and 1 minus the depth: a depth of 0.4 moves it between 1
        // and 0.6.
        if (s.tremolo > 0) env *= 1.0f - s.tremoloDepth * 0.5f * (1.0f + std::sin(kTwoPi * s.tremolo * t));
        out[at] += v * env;
    }
}

void renderLayer(std::vector<float>& out, const json& layer, float clipLength, std::uint32_t seed) {
    Shape s = readShape(layer);
    // An unknown wave costs only this layer; the rest of the recipe is still rendered.
    if (!readWave(layer, s.wave)) {
        Debug::log("sound recipe: unknown wave '" + layer.value("wave", std::string()) + "'");
        return;
    }
    float start = num(layer, "start", 0);
    float length = num(layer, "length", clipLength - start);
    float f0 = num(layer, "freq", 220);
    // Without "freqEnd" both ends are equal and the pitch is steady.
    renderVoice(out, s, start, length, f0, num(layer, "freqEnd", f0), seed);
}

void renderTrack(std::vector<float>& out, const json& track, std::uint32_t seed) {
    Shape s = readShape(track);
    if (!readWave(track, s.wave)) return;
    const float step = num(track, "step", 0.25f);
    std::istringstream notes(track.value("notes", std::string()));
    std::vector<std::string> steps;
    for (std::string token; notes >> token;)
        steps.push_back(token);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        float f = noteFrequency(steps[i]);
        // Rests, holds and names that are not notes all give 0 here. They start no voice but still
        // take up their step.
        if (f <= 0) continue;
        // Lengthens the note by the holds right after it. With a step of 0.25, "C4 - - E4" gives
        // C4 from 0 to 0.75 s and E4 from 0.75 s.
        std::size_t held = 1;
        while (i + held < steps.size() && steps[i + held] == "-")
            ++held;
        renderVoice(out, s, step * static_cast<float>(i), step * static_cast<float>(held), f, f,
                    seed + static_cast<std::uint32_t>(i));
    }
}

/// Blends the clip's last stretch into its first so that playing it round and round is seamless.
void closeLoop(std::vector<float>& samples) {
    // Limited to a third of the clip, so the head and tail that are blended cannot overlap in a
    // very short one.
    std::size_t fade =
        std::min<std::size_t>(static_cast<std::size_t>(kLoopCrossfade * kRate), samples.size() / 3);
    if (fade == 0) return;
    const std::size_t tail = samples.size() - fade;
    for (std::size_t i = 0; i < fade; ++i) {
        float w = static_cast<float>(i) / fade;
        // At the first sample the weight is all on the tail, which is just what followed the last
        // sample kept below. The seam is therefore continuous, and the head's own sound takes over
        // across the fade.
        samples[i] = samples[i] * w + samples[tail + i] * (1.0f - w);
    }
    // The clip gets shorter by the fade: one second, 22050 samples, ends up with about 20286.
    samples.resize(tail);
}

void normalize(std::vector<float>& samples, float peak) {
    float loudest = 0;
    for (float v : samples)
        loudest = std::max(loudest, std::fabs(v));
    // A silent clip has no peak to scale, and dividing by it would blow up; a peak of 0 asks for
    // no scaling.
    if (loudest <= 1e-6f || peak <= 0) return;
    const float k = peak / loudest;
    for (float& v : samples)
        v *= k;
}

// A hash of the name's bytes that relies on unsigned wrap-around. Changing it would change the
// noise in existing sounds.
std::uint32_t seedFor(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return h;
}

std::unique_ptr<AudioClip> synthesize(const std::string& name, const json& recipe) {
    if (!recipe.is_object()) {
        Debug::log("sound '" + name + "': a recipe is a JSON object");
        return nullptr;
    }
    // The lower limit keeps the buffer from being empty and the upper one bounds the memory a
    // recipe can ask for.
    float length = std::clamp(num(recipe, "length", 1.0f), 0.01f, kMaxLength);
    auto clip = std::make_unique<AudioClip>();
    clip->name = name;
    clip->frequency = kRate;
    clip->reach = std::clamp(num(recipe, "reach", 1.0f), 0.1f, 20.0f);
    clip->samples.assign(static_cast<std::size_t>(length * kRate), 0.0f);
    std::uint32_t seed = seedFor(name);
    if (auto it = recipe.find("layers"); it != recipe.end() && it->is_array())
        for (const json& layer : *it)
            if (layer.is_object()) renderLayer(clip->samples, layer, length, ++seed);
    if (auto it = recipe.find("tracks"); it != recipe.end() && it->is_array())
        for (const json& track : *it)
            if (track.is_object()) renderTrack(clip->samples, track, seed += 977);
    if (recipe.value("loop", false)) closeLoop(clip->samples);
    normalize(clip->samples, num(recipe, "peak", kDefaultPeak));
    // Matters when the peak is 0, which leaves the mix unscaled, or is set above 1.
    for (float& v : clip->samples)
        v = std::clamp(v, -1.0f, 1.0f);
    return clip;
}

} // namespace

float noteFrequency(const std::string& note) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return 0;
    int semitone = kSemitone[note[0] - 'A'];
    std::size_t i = 1;
    if (note[i] == '#')
        ++semitone, ++i;
    else if (note[i] == 'b')
        --semitone, ++i;
    // The digit must be the last character, so "C10" is refused, as is "C#" without an octave.
    if (i >= note.size() || note[i] < '0' || note[i] > '8' || i + 1 != note.size()) return 0;
    int octave = note[i] - '0';
    int fromA4 = (octave - 4) * 12 + semitone - 9;
    return 440.0f * std::pow(2.0f, fromA4 / 12.0f);
}

std::unique_ptr<AudioClip> fromJsonText(const std::string& name, const std::string& text) {
    // Parsing without exceptions gives a discarded value on bad text, which the next line turns
    // into null.
    json recipe = json::parse(text, nullptr, false);
    if (recipe.is_discarded()) return nullptr;
    return synthesize(name, recipe);
}

std::unique_ptr<AudioClip> loadRecipe(const std::string& name) {
    // Names come from content; keep them inside the sounds folder.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return nullptr;
    json recipe;
    if (!content::readJsonFile(Resources::contentRoot() + "/sounds/" + name + ".json", recipe))
        return nullptr;
    return synthesize(name, recipe);
}

} // namespace iw::SoundLibrary
