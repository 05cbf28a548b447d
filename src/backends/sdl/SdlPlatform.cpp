/*
 * Opens an SDL window with a GL context and turns its events into the game's input. open tries the
 * context requests in order and keeps the first whose reported version suffices; pollEvents then
 * drains the event queue once a frame, sending keys to the focused text field or to Input, and
 * pointer events through the TouchTracker. The tracker's touches and those of the virtual controls
 * are merged into one list at the end of the frame. inject pushes made-up events into the same
 * queue, so they take the same path.
 */
#include "backends/sdl/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "backends/sdl/TouchTracker.h"
#include "backends/sdl/VirtualControls.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace iw {

namespace {

constexpr const char* kTitle = "Ironwake";
constexpr const char* kOrganisation = "Ironwake";
constexpr const char* kApplication = "ironwake";
constexpr const char* kBackKey = "escape";
/// Longest piece of text one text event carries (SDL's buffer less its terminator).
constexpr std::size_t kTextEventBytes = 31;
// The mouse always reports finger 0 while real fingers count up from 10, so the two never share an
// id.
constexpr int kMouseFinger = 0;
constexpr int kFirstRealFinger = 10;
constexpr int kDepthBits = 24;

struct ContextRequest {
    const char* name;
    int profile;
    int major, minor;
};
// Tried from first to last, so desktop GL is preferred where it is built in.
constexpr ContextRequest kRequests[] = {
#ifndef __EMSCRIPTEN__ // a page has WebGL 2, which is ES 3.0
    {"OpenGL 3.3 core", SDL_GL_CONTEXT_PROFILE_CORE, 3, 3},
#endif
    {"OpenGL ES 3.0", SDL_GL_CONTEXT_PROFILE_ES, 3, 0},
};

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

std::string keyName(SDL_Keycode key) {
    // The phone's back button is the game's back key, like Escape on a desktop.
    if (key == SDLK_AC_BACK) return kBackKey;
    // SDL's names are lowercased, so "Left Shift" becomes "left shift" and "Escape" becomes the
    // same "escape" as kBackKey.
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

/// The version the context reports, e.g. "4.5 (Core Profile) Mesa 22.3.6"; "" when unknown.
std::string contextVersion() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlVersion = 0x1F02;
    // Looked up at run time through SDL; it can only answer while a context is current.
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* v = get ? get(kGlVersion) : nullptr;
    return v ? reinterpret_cast<const char*>(v) : "";
}

/// The major and minor number of a GL or GLES version string.
bool versionAtLeast(const std::string& version, int major, int minor) {
    // Skips any text before the first digit: "OpenGL ES 3.2 Mesa" is read as 3 and 2, which
    // satisfies 3.0 but not 3.3. Text without a "number.number" there counts as too old.
    std::size_t i = version.find_first_of("0123456789");
    int maj = 0, min = 0;
    if (i == std::string::npos || std::sscanf(version.c_str() + i, "%d.%d", &maj, &min) != 2) return false;
    return maj > major || (maj == major && min >= minor);
}

// Removes one whole UTF-8 character by popping continuation bytes (10xxxxxx) until a lead or ASCII
// byte has gone. For "é", stored as C3 A9, it pops A9, then C3, and stops. An empty string stays
// empty.
void eraseLastCharacter(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

} // namespace

struct SdlPlatform::Impl {
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    SDL_GLContext context = nullptr;
    bool videoUp = false;
    TouchTracker touches;
    int nextFinger = kFirstRealFinger;
    VirtualControls virtualControls;
    Uint64 lastTicks = 0;
    bool textInput = false;

    // The order matters: the context goes before its window, and both before the video subsystem.
    // It also cleans up after an open that failed halfway.
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        window.reset();
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void updateScreenSize() {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window.get(), &w, &h);
        // An empty drawable is ignored and the last real size stays, so Screen is not set to zero
        // from here.
        if (w > 0 && h > 0) Screen::setSize(w, h);
    }

    Vector2 fromWindow(int x, int y) const {
        // Window points to drawable pixels, origin at the bottom left.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window.get(), &ww, &wh);
        // With an 800x600 window on a 1600x1200 drawable both factors are 2, so the window point
        // (100, 50) becomes (200, 1100). A window side of 0 gives factor 1 instead of a division
        // by zero.
        float sx = ww > 0 ? static_cast<float>(Screen::width()) / ww : 1,
              sy = wh > 0 ? static_cast<float>(Screen::height()) / wh : 1;
        return Vector2(x * sx, Screen::height() - y * sy);
    }

    void typeInto(InputField& field, const SDL_Event& e) {
        if (e.type == SDL_TEXTINPUT) {
            field.setText(field.text() + e.text.text);
        } else if (e.type == SDL_KEYDOWN) {
            SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_BACKSPACE) {
                std::string t = field.text();
                eraseLastCharacter(t);
                field.setText(t);
            } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE) {
                field.deactivateInputField();
            }
        }
    }
};

SdlPlatform::SdlPlatform() : _impl(std::make_unique<Impl>()) {}
SdlPlatform::~SdlPlatform() = default;

bool SdlPlatform::open(int width, int height, std::string& error) {
    Impl& m = *_impl;
    // Touches must not come twice (also as mouse events), nor the mouse as a touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display for a window (") + SDL_GetError() + "; --headless runs without one)";
        return false;
    }
    // Set before the checks below, so the destructor shuts the subsystem down even when open
    // returns false later.
    m.videoUp = true;
    // Without a display SDL falls back to drivers that draw nowhere; a player would see nothing, so
    // those count as no display unless asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        error = std::string("no display for a window (asked for a window, found only SDL's '") + driver +
                "' video driver)";
        return false;
    }
    const int samples = QualitySettings::current().antiAliasing;
    std::string found;
    for (const ContextRequest& r : kRequests) {
        // The attributes apply to windows and contexts created afterwards, so each request starts
        // from the defaults and makes its own window.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, r.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, r.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, r.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kDepthBits);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        m.window.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
        if (!m.window) {
            // The reasons of all failed attempts are collected, joined by "; ", and reported only
            // if no request works.
            found += std::string(found.empty() ? "" : "; ") + r.name + ": no window (" + SDL_GetError() + ")";
            continue;
        }
        m.context = SDL_GL_CreateContext(m.window.get());
        if (!m.context) {
            found += std::string(found.empty() ? "" : "; ") + r.name + ": " + SDL_GetError();
            m.window.reset();
            continue;
        }
        // Creating a context does not prove it has the requested version, so the version it
        // reports is checked before it is accepted.
        std::string version = contextVersion();
        if (versionAtLeast(version, r.major, r.minor)) {
            Debug::log("window: " + std::string(r.name) + " context, " + version);
            break;
        }
        found += std::string(found.empty() ? "" : "; ") + r.name + ": got only " +
                 (version.empty() ? "an unknown version" : version);
        // The context is deleted before its window, and the pointer cleared because null after the
        // loop means that no request succeeded.
        SDL_GL_DeleteContext(m.context);
        m.context = nullptr;
        m.window.reset();
    }
    if (!m.context) {
        error = "no usable GL context: asked for OpenGL 3.3 core or OpenGL ES 3.0, found " + found +
                " (--headless runs without a window)";
        return false;
    }
    // Vertical sync where the display offers it (adaptive first).
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    m.updateScreenSize();
    // The clock starts here so that the first pollEvents does not count the time before the window
    // opened.
    m.lastTicks = SDL_GetTicks64();
    return true;
}

void SdlPlatform::inject(const std::string& typed, const std::vector<std::string>& keys) {
    for (std::size_t at = 0; at < typed.size();) {
        // Takes up to 31 bytes and then backs off to a character boundary. With 30 ASCII letters
        // followed by "é", byte 31 is a continuation byte, so this event carries 30 bytes and the
        // next begins with the "é".
        std::size_t n = std::min(kTextEventBytes, typed.size() - at);
        // Never split a character between two events.
        while (n > 0 && at + n < typed.size() && (static_cast<unsigned char>(typed[at + n]) & 0xC0) == 0x80) --n;
        // Reached only when malformed text has a run of continuation bytes too long for one event;
        // the rest of the text is dropped instead of looping forever.
        if (n == 0) break;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, typed.data() + at, n);
        e.text.text[n] = '\0';
        SDL_PushEvent(&e);
        at += n;
    }
    for (const std::string& key : keys) {
        const SDL_Keycode code = SDL_GetKeyFromName(key.c_str());
        if (code == SDLK_UNKNOWN) {
            Debug::log("script: no key named " + key);
            continue;
        }
        // Each key is pressed and released at once. The zeroed event leaves repeat at 0, so
        // pollEvents does not discard it as an auto-repeat.
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = code;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&e);
        }
    }
}

void SdlPlatform::pollEvents() {
    Impl& m = *_impl;
    Input::beginFrame();
    if (!m.window) return;
    InputField* field = InputField::focused();
    // Text input is switched only when focus was gained or lost since the last frame; textInput
    // remembers the state.
    if (field && !m.textInput) SDL_StartTextInput();
    if (!field && m.textInput) SDL_StopTextInput();
    m.textInput = field != nullptr;

    SDL_Event e;
    int mouseButtons = 0;
    // Starts from the last known position, so a frame without mouse events keeps it.
    Vector2 mouse = Input::mousePosition();
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            _quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                m.updateScreenSize();
            break;
        case SDL_TEXTINPUT:
            if (field) m.typeInto(*field, e);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            // A focused field takes key presses away from the game, but releases still reach
            // Input, so a key held when the field gained focus does not stay down.
            if (field && down) {
                m.typeInto(*field, e);
                break;
            }
            // Auto-repeat is dropped only for the game; the field above has already had its
            // repeats, so holding backspace keeps erasing.
            if (e.key.repeat) break;
            std::string name = keyName(e.key.keysym.sym);
            Input::setKey(name, down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            mouse = m.fromWindow(e.button.x, e.button.y);
            // Only the left button acts as a touch, under key -1; other buttons show up just in
            // the button mask below.
            if (e.button.button == SDL_BUTTON_LEFT) {
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    m.touches.down(-1, mouse, kMouseFinger);
                else
                    m.touches.up(-1, mouse);
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouse = m.fromWindow(e.motion.x, e.motion.y);
            m.touches.move(-1, mouse);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions come normalised to the window.
            Vector2 p(e.tfinger.x * Screen::width(), (1.0f - e.tfinger.y) * Screen::height());
            // Clearing the sign bit keeps finger keys from being negative, so none can collide
            // with the mouse's -1.
            long long key = static_cast<long long>(e.tfinger.fingerId) & 0x7fffffffffffffffLL;
            if (e.type == SDL_FINGERDOWN)
                m.touches.down(key, p, m.nextFinger++);
            else if (e.type == SDL_FINGERMOTION)
                m.touches.move(key, p);
            else
                m.touches.up(key, p);
            break;
        }
        default:
            break;
        }
    }
    // Buttons are read from SDL's current state after the queue is drained, as bits: 1 for left, 2
    // for right, 3 for both.
    Uint32 state = SDL_GetMouseState(nullptr, nullptr);
    if (state & SDL_BUTTON(SDL_BUTTON_LEFT)) mouseButtons |= 1;
    if (state & SDL_BUTTON(SDL_BUTTON_RIGHT)) mouseButtons |= 2;
    Input::setMouse(mouse, mouseButtons);

    Uint64 now = SDL_GetTicks64();
    // Milliseconds to seconds: 16 ticks give 0.016.
    float dt = static_cast<float>(now - m.lastTicks) / 1000.0f;
    m.lastTicks = now;
    // Called once per frame, after all events, because it moves every touch on to its next phase.
    std::vector<Touch> touches = m.touches.frameTouches();
    std::vector<Touch> virtualTouches = m.virtualControls.update(dt);
    touches.insert(touches.end(), virtualTouches.begin(), virtualTouches.end());
    Input::setFrameTouches(std::move(touches));
}

void SdlPlatform::swap() {
    if (_impl->window) SDL_GL_SwapWindow(_impl->window.get());
}

std::string SdlPlatform::prefPath() const { return sdlPrefPath(); }

std::string sdlPrefPath() {
    char* p = SDL_GetPrefPath(kOrganisation, kApplication);
    if (!p) {
        Debug::log(std::string("pref path: ") + SDL_GetError());
        return "";
    }
    std::string path = p;
    // SDL allocated the string, so it is released with SDL_free, after the copy.
    SDL_free(p);
    // Trailing separators are removed so callers can append their own; a path that is just "/" is
    // kept.
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

} // namespace iw
