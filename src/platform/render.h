#pragma once
// Rendering state that game code sets; the windowed renderer draws it, the headless one ignores
// it. Every class here is plain state the game can set and read back, with or without a window.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace iw {

class Sprite;

/// The graphics quality settings the windowed renderer honours.
struct QualitySettings {
    /// Multisample anti-aliasing samples: 0 (off), 2, 4 or 8.
    int antiAliasing = 0;
    enum class Shadows { Disable, HardOnly, All };
    Shadows shadows = Shadows::Disable;
    enum class AnisotropicFiltering { Disable, Enable, ForceEnable };
    AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Disable;
    /// The share of the screen's pixels per side that the world is drawn at (1 = every pixel), then
    /// stretched over the screen; the interface always draws at full resolution. Lower modes draw
    /// fewer pixels so that a phone keeps its frame rate.
    float renderScale = 1.0f;

    /// The settings in use (process-wide).
    static QualitySettings& current();
};

/// A ray in world space.
struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
    Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

/// A camera: perspective or orthographic. Screen points are pixels with the origin at the bottom
/// left; their z is the distance from the camera along its forward axis.
class Camera : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 0.5f; // half the view's height in world units
    float depth = 0;               // cameras draw in increasing depth
    int cullingMask = LayerMask::everything;
    bool clearDepthOnly = false; // false: clear to the background (sky)
    Color backgroundColor{0.45f, 0.62f, 0.82f, 1};

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;

    /// Width / height of the screen (the window's, or 16:9 headless).
    float aspect() const;
    Matrix4 viewMatrix() const;
    Matrix4 projectionMatrix() const;
    Vector3 worldToScreenPoint(const Vector3& world) const;
    Vector3 screenToWorldPoint(const Vector3& screen) const;
    Vector3 worldToViewportPoint(const Vector3& world) const;
    Vector3 viewportToWorldPoint(const Vector3& viewport) const;
    Ray screenPointToRay(const Vector2& screen) const;
    Ray viewportPointToRay(const Vector2& viewport) const;
    int pixelWidth() const;
    int pixelHeight() const;

    /// The enabled camera tagged "MainCamera" (null when none).
    static Camera* main();
    /// Every enabled camera, in depth order.
    static std::vector<Camera*> allCameras();
};

/// What a surface looks like.
struct Material {
    Color color = Color::white();
    const Sprite* texture = nullptr;
    bool unlit = false;
    bool transparent = false;
    void visitFields(FieldVisitor& v);
};

/// Draws a mesh made from a content recipe ("meshes/<name>.json", or a built-in shape:
/// "cube", "sphere", "cylinder", "quad", "plane").
class MeshRenderer : public Component {
public:
    std::string mesh = "cube";
    Material material;
    bool castShadows = true;
    void visitFields(FieldVisitor& v) override;
    /// Counts up whenever game code changes the mesh or material, so the renderer can rebuild.
    unsigned long version = 0;
};

/// A flat picture in the world or on the UI plane, centred on its object, size in local units.
class SpriteRenderer : public Component {
public:
    const Sprite* sprite = nullptr;
    Color color = Color::white();
    Vector2 size{1, 1};
    /// Turned towards the main camera each frame (world labels).
    bool billboard = false;
    int sortingOrder = 0;
    void visitFields(FieldVisitor& v) override;
};

/// A light. Content fields: lightType (0 directional, 1 point), color, intensity, range.
class Light : public Component {
public:
    enum class Type { Directional, Point };
    Type type = Type::Directional;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;
    void visitFields(FieldVisitor& v) override;
    /// Enabled lights are listed for the renderer and sun().
    void onEnable() override;
    void onDisable() override;
    /// The first enabled directional light of the current world (the sun); null when none.
    static Light* sun();
    /// Every enabled light of the current world.
    static std::vector<Light*> allLights();
};

/// Scene-wide look: fog, ambient light, sky. Reset when a scene loads; a scene sets its own through
/// a SceneRenderSettings component.
class RenderSettings {
public:
    static bool fog;
    static Color fogColor;
    static float fogStartDistance;
    static float fogEndDistance;
    static Color ambientLight;
    static Color skyColor;
    static Color horizonColor;
    static Color waterColor;
    static Color deepWaterColor;
    static void reset();
};

/// Applies its values to RenderSettings when it awakes.
class SceneRenderSettings : public Component {
public:
    bool fog = true;
    Color fogColor{0.62f, 0.72f, 0.82f, 1};
    float fogStartDistance = 300;
    float fogEndDistance = 1500;
    Color ambientLight{0.45f, 0.47f, 0.5f, 1};
    Color skyColor{0.32f, 0.52f, 0.8f, 1};
    Color horizonColor{0.7f, 0.8f, 0.88f, 1};
    Color waterColor{0.08f, 0.3f, 0.42f, 1};
    Color deepWaterColor{0.02f, 0.1f, 0.2f, 1};
    void visitFields(FieldVisitor& v) override;
    void awake() override;
};

/// Particles as state: the windowed renderer emits, moves and draws them as billboards. Particles
/// emitted explicitly (emit) are kept here so game code can read and rewrite them; the renderer
/// moves those too, headless they stay where they were put.
class ParticleSystem : public Component {
public:
    struct Particle {
        Vector3 position{0, 0, 0};
        Vector3 velocity{0, 0, 0};
        float size = 1;
        Color color = Color::white();
        /// Seconds left; a negative value lives until removed.
        float remainingLifetime = -1;
    };
    bool playOnAwake = true;
    bool loop = true;
    float duration = 5;
    float emissionRate = 10; // particles per second
    int maxParticles = 100;
    float startLifetime = 2;
    float startSpeed = 2;
    float startSize = 1;
    Color startColor = Color::white();
    float gravityModifier = 0;
    /// Spread of the emission direction around the object's up axis, degrees.
    float coneAngle = 25;
    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void play();
    void stop();
    void clear();
    bool isPlaying() const { return _playing; }
    /// Seconds since play.
    float time() const;
    /// Bumped by clear(); the renderer drops live particles when it changes.
    unsigned long clearCount() const { return _clearCount; }
    /// Adds one particle in world space (kept until its lifetime ends or clear()).
    void emit(const Particle& p);
    /// The explicitly emitted particles (read and rewrite them freely).
    std::vector<Particle>& particles() { return _particles; }
    const std::vector<Particle>& particles() const { return _particles; }

private:
    std::vector<Particle> _particles;
    bool _playing = false;
    double _startedAt = 0;
    unsigned long _clearCount = 0;
};

/// Plays named clips; a clip is a length with events that call operations of the object's
/// components by name at given times (sendMessage), and optional pose keys of the object.
class Animator : public Component {
public:
    struct Event {
        float time = 0;
        std::string method;
        void visitFields(FieldVisitor& v);
    };
    struct Clip {
        std::string name;
        float length = 1;
        bool loop = false;
        /// This clip's own playback rate, multiplied with the animator's speed.
        float speed = 1;
        std::vector<Event> events;
        /// Optional keys of the object's local position, Euler angles (degrees) and scale, evenly
        /// spaced over the clip. Rotation keys are interpolated angle by angle, so keys [0, 0, 0]
        /// and [0, 0, 360] turn the object once about its forward axis per pass (a propeller).
        std::vector<Vector3> positionKeys;
        std::vector<Vector3> rotationKeys;
        std::vector<Vector3> scaleKeys;
        void visitFields(FieldVisitor& v);
    };
    /// The length of a cross-fade when none is given, seconds.
    static constexpr float defaultFadeLength = 0.3f;

    std::vector<Clip> clips;
    std::string defaultClip;
    /// The playback rate of every clip (a propeller's spin follows the engine order through it).
    float speed = 1;

    void visitFields(FieldVisitor& v) override;
    /// Starts defaultClip, if any.
    void start() override;
    /// Advances the clip by the scaled frame time × speed × the clip's speed: applies pose keys
    /// (blended from the pose at the start of a cross-fade while it lasts) and sends the events
    /// whose times were passed (each once per pass through the clip), in time order.
    void update() override;
    /// Starts the named clip from its beginning; false (logged) when there is none.
    bool play(const std::string& clipName);
    /// Starts the named clip from its beginning and blends the object's pose from where it is now
    /// into the clip's over `fadeLength` seconds of the clip's time; false (logged) when there is
    /// no such clip. Cross-fading to the clip already playing lets it play on.
    bool crossFade(const std::string& clipName, float fadeLength = defaultFadeLength);
    void stop();
    const std::string& currentClip() const { return _current; }
    /// True from play until stop, or until a clip that does not loop has reached its end.
    bool isPlaying() const { return !_current.empty() && !_finished; }
    bool isPlaying(const std::string& clipName) const { return isPlaying() && _current == clipName; }
    /// Seconds into the current pass of the current clip.
    float clipTime() const { return _time; }
    /// How far the current clip has played, in clip lengths: 0 at its start, 1 at its end, and
    /// counting on over the passes of a looping clip (2.5: half way through the third pass).
    /// 0 when nothing plays.
    float normalizedTime() const;
    /// The same for a named clip: 0 when it is not the current clip (stopped or never played).
    float normalizedTime(const std::string& clipName) const;
    /// The named clip, to read or change (its speed, events, keys); null when there is none.
    Clip* clip(const std::string& clipName);
    const Clip* clip(const std::string& clipName) const;
    /// Triggers and parameters, kept for the game to read (no state machine).
    void setTrigger(const std::string& name);
    void setBool(const std::string& name, bool v);
    bool getBool(const std::string& name) const;
    void setFloat(const std::string& name, float v);

private:
    struct Pose {
        Vector3 position{0, 0, 0};
        Quaternion rotation{1, 0, 0, 0};
        Vector3 scale{1, 1, 1};
    };
    const Clip* find(const std::string& n) const;
    void applyPose(const Clip& clip) const;
    void fireEvents(const Clip& clip, float from, float to, bool includeEnd);
    bool begin(const std::string& clipName);
    std::string _current;
    float _time = 0;
    int _passes = 0; // completed passes of a looping clip
    bool _finished = false;
    unsigned long _playCount = 0; // tells an event that started another clip from the others
    // A cross-fade: the pose it started from, and how much of it is left (clip seconds).
    Pose _fadeFrom;
    float _fadeLength = 0;
    float _fadeElapsed = 0;
    std::vector<std::pair<std::string, float>> _params;
};

class LineRenderer : public Component {
public:
    std::vector<Vector3> positions;
    bool useWorldSpace = true;
    float startWidth = 0.5f;
    float endWidth = 0.5f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    void visitFields(FieldVisitor& v) override;
    void setPositions(std::vector<Vector3> p) { positions = std::move(p); }
};

/// What the renderer did in the last frame (reports and benchmarks).
struct RenderStats {
    long drawCalls = 0;
    long triangles = 0;
    static RenderStats& lastFrame();
};

/// Registers the rendering, interface and audio component types with the content loader.
void registerRenderTypes();

} // namespace iw
