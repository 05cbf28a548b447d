/*
 * Plays the submitted voices on SDL_mixer channels. Each submit compares the wanted voice ids with
 * those bound to channels: it halts channels whose voice is gone, reshapes the ones that remain
 * and starts new voices on free channels. A clip is converted to the device format on first use
 * and kept until destruction, because channels and the pitch effect read that buffer directly.
 * Looping voices also get an effect on the audio thread, which shares one PitchState per channel
 * with the game thread. Until open succeeds, submit does nothing.
 */
#include "backends/mixer/MixerAudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "platform/log.h"

namespace iw {

namespace {

constexpr int kFrequency = 22050;
constexpr int kChunkFrames = 512;
/// Headroom: many loud voices add up without clipping at once.
constexpr float kSampleScale = 0.55f;
constexpr int kMixerMaxVolume = MIX_MAX_VOLUME;

/// A channel's re-pitching: the audio thread reads the clip at `rate` frames per output frame.
struct PitchState {
    const std::int16_t* frames = nullptr; // interleaved stereo
    std::size_t count = 0;
    double phase = 0;
    // Atomic because the game thread changes it while the effect runs. The other fields are
    // written in start, before the effect is registered; from then on phase belongs to the audio
    // thread.
    std::atomic<float> rate{1.0f};
};

/// Runs on the audio thread for looping voices: replaces the channel's samples by the clip read at
/// the current pitch, before the channel's volume and panning are applied.
void pitchEffect(int /*channel*/, void* stream, int len, void* udata) {
    auto* st = static_cast<PitchState*>(udata);
    // With fewer than two frames there is nothing to interpolate, so the channel keeps the chunk's
    // own samples.
    if (!st->frames || st->count < 2) return;
    auto* out = static_cast<std::int16_t*>(stream);
    // len is in bytes and a stereo 16-bit frame takes 4, so 2048 bytes are 512 frames.
    const int n = len / static_cast<int>(2 * sizeof(std::int16_t));
    const double rate = st->rate.load(std::memory_order_relaxed);
    double phase = st->phase;
    for (int i = 0; i < n; ++i) {
        std::size_t at = static_cast<std::size_t>(phase);
        double frac = phase - static_cast<double>(at);
        // Reads only the left sample, since chunkFor writes the same value to both sides. The
        // modulo pairs the last frame with the first, which keeps the loop's seam interpolated. At
        // phase 10.25 the result is frame 10 plus a quarter of the difference to frame 11.
        std::int16_t a = st->frames[2 * at], b = st->frames[2 * ((at + 1) % st->count)];
        auto v = static_cast<std::int16_t>(a + (b - a) * frac);
        out[2 * i] = v;
        out[2 * i + 1] = v;
        phase += rate;
        // A loop rather than a single subtraction, because a high rate on a very short clip can
        // pass the end more than once in one step.
        while (phase >= static_cast<double>(st->count))
            phase -= static_cast<double>(st->count);
    }
    st->phase = phase;
}

// Owns the samples; the chunk only points into data, so data must not be resized or destroyed
// while a channel can play it.
struct Converted {
    std::vector<std::int16_t> data;
    Mix_Chunk* chunk = nullptr;
};

} // namespace

struct MixerAudioOutput::Impl {
    bool open = false;
    bool paused = false;
    int frequency = kFrequency;
    // Keyed by the clip's address and converted once, so later changes to a clip's samples are not
    // picked up. Adding entries does not move the existing ones, which keeps the pointers held by
    // chunks and PitchState valid.
    std::unordered_map<const AudioClip*, Converted> chunks;
    std::array<long, AudioMix::channelBudget> channelVoice{}; // voice id per channel, 0 = free
    std::array<PitchState, AudioMix::channelBudget> pitch;
    // The reverse of channelVoice; start and stop change both together. As 0 marks a free channel,
    // voice ids must not be 0.
    std::unordered_map<long, int> voiceChannel;

    Mix_Chunk* chunkFor(const AudioClip* clip) {
        auto [it, fresh] = chunks.try_emplace(clip);
        Converted& c = it->second;
        // A clip that gave no samples is remembered with a null chunk, which start treats as
        // nothing to play.
        if (!fresh) return c.chunk;
        // Mono floats at the clip's rate → interleaved 16-bit stereo at the device's rate.
        const double step = static_cast<double>(clip->frequency) / frequency;
        // The step is how many clip samples pass per output frame: a 44100 Hz clip has step 2, so
        // 1000 samples become 500 frames. An empty clip gives 0 frames, so the loop below never
        // computes size() - 1 for it.
        const auto frames = static_cast<std::size_t>(static_cast<double>(clip->samples.size()) / step);
        c.data.resize(frames * 2);
        for (std::size_t i = 0; i < frames; ++i) {
            double at = static_cast<double>(i) * step;
            auto k = static_cast<std::size_t>(at);
            float a = clip->samples[std::min(k, clip->samples.size() - 1)];
            // The neighbour is held at the last sample, so the final frame does not read past the
            // end.
            float b = clip->samples[std::min(k + 1, clip->samples.size() - 1)];
            float v = (a + (b - a) * static_cast<float>(at - static_cast<double>(k))) * kSampleScale;
            auto s = static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
            c.data[2 * i] = s;
            c.data[2 * i + 1] = s;
        }
        if (!c.data.empty())
            c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.data.data()),
                                        static_cast<Uint32>(c.data.size() * sizeof(std::int16_t)));
        return c.chunk;
    }

    void stop(int channel) {
        Mix_HaltChannel(channel);
        Mix_UnregisterAllEffects(channel);
        // The id has to be read for this erase before the slot is cleared on the next line.
        voiceChannel.erase(channelVoice[static_cast<std::size_t>(channel)]);
        channelVoice[static_cast<std::size_t>(channel)] = 0;
    }

    // Runs at the start of a voice and again on every submit while it is bound, so gain, pan and
    // pitch can change as it plays.
    void shape(int channel, const AudioVoice& v) {
        Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(v.gain, 0.0f, 1.0f) * kMixerMaxVolume)));
        const float pan = std::clamp(v.pan, -1.0f, 1.0f);
        // Panning only lowers the far side and leaves the near one full: pan 0.5 gives left 128
        // and right 255, pan 0 gives 255 on both.
        auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
        auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
        Mix_SetPanning(channel, left, right);
        // The floor of 0.05 keeps the read position moving forward even for a zero or negative
        // pitch. One-shot voices have no pitch effect and play at their recorded rate.
        if (v.loop) pitch[static_cast<std::size_t>(channel)].rate.store(std::max(v.pitch, 0.05f));
    }

    void start(const AudioVoice& v) {
        Mix_Chunk* chunk = v.clip ? chunkFor(v.clip) : nullptr;
        if (!chunk) return;
        auto free = std::find(channelVoice.begin(), channelVoice.end(), 0L);
        if (free == channelVoice.end()) return; // never more voices than channels; drop quietly
        const int channel = static_cast<int>(free - channelVoice.begin());
        // Halting and clearing come before the new effect is registered: they make sure the audio
        // thread no longer uses this channel's PitchState and that no panning from the previous
        // voice remains.
        if (Mix_Playing(channel)) Mix_HaltChannel(channel);
        Mix_UnregisterAllEffects(channel);
        if (v.loop) {
            PitchState& p = pitch[static_cast<std::size_t>(channel)];
            // chunkFor has already made this entry, so the lookup finds it and adds nothing.
            const Converted& c = chunks[v.clip];
            p.frames = c.data.data();
            p.count = c.data.size() / 2;
            p.phase = 0;
            p.rate.store(std::max(v.pitch, 0.05f));
            Mix_RegisterEffect(channel, &pitchEffect, nullptr, &p);
        }
        // Comes after the pitch effect is registered, because effects run in order of registration
        // and panning must act on the re-pitched samples.
        shape(channel, v);
        if (Mix_PlayChannel(channel, chunk, v.loop ? -1 : 0) < 0) {
            Mix_UnregisterAllEffects(channel);
            return;
        }
        // Bound only once playback has begun; after a failure the voice stays unbound and the next
        // submit tries it again.
        channelVoice[static_cast<std::size_t>(channel)] = v.id;
        voiceChannel[v.id] = channel;
    }
};

MixerAudioOutput::MixerAudioOutput() : _impl(std::make_unique<Impl>()) {}

MixerAudioOutput::~MixerAudioOutput() {
    if (!_impl->open) return;
    // The channels are halted and the device closed before the chunks are freed, so the audio
    // thread is no longer reading the buffers.
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    for (auto& [clip, c] : _impl->chunks)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudioOutput::open() {
    if (_impl->open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        Debug::log(std::string("audio: no sound device (") + SDL_GetError() + "); the game plays silent");
        return false;
    }
    // No changes allowed: SDL converts to whatever the device takes, so the mix runs at kFrequency.
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, kChunkFrames, nullptr, 0) < 0) {
        Debug::log(std::string("audio: no sound device (") + Mix_GetError() + "); the game plays silent");
        // Balances the SDL_InitSubSystem above, since the destructor skips its cleanup when open
        // is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    _impl->frequency = kFrequency;
    Mix_AllocateChannels(AudioMix::channelBudget);
    _impl->open = true;
    return true;
}

bool MixerAudioOutput::isOpen() const { return _impl->open; }

void MixerAudioOutput::submit(const std::vector<AudioVoice>& voices, bool paused) {
    Impl& m = *_impl;
    if (!m.open) return;
    // Pause and resume act on all channels and are sent only when the state changes.
    if (paused != m.paused) {
        if (paused)
            Mix_Pause(-1);
        else
            Mix_Resume(-1);
        m.paused = paused;
    }
    // Voices that ended or lost their channel stop; then the others are updated or started.
    for (int ch = 0; ch < AudioMix::channelBudget; ++ch) {
        long id = m.channelVoice[static_cast<std::size_t>(ch)];
        if (id == 0) continue;
        bool wanted =
            std::any_of(voices.begin(), voices.end(), [id](const AudioVoice& v) { return v.id == id; });
        if (!wanted) m.stop(ch);
    }
    for (const AudioVoice& v : voices) {
        // A one-shot that has played to its end stays bound until its id leaves the list, so it is
        // not started again. New voices wait during a pause and start on the first unpaused submit
        // that still lists them.
        if (auto it = m.voiceChannel.find(v.id); it != m.voiceChannel.end())
            m.shape(it->second, v);
        else if (!paused)
            m.start(v);
    }
}

} // namespace iw
