// Content names of the rendering, interface and audio components.
#include "engine/render/SoundLibrary.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace iw {

// Binds content names to the component types of rendering, interface and audio, and exposes play
// and stop on the two types that can be started by name. The strings are what content refers to,
// so changing one breaks the content that uses it.
void registerRenderTypes() {
    ComponentRegistry::add<Camera>("Camera");
    ComponentRegistry::add<MeshRenderer>("MeshRenderer");
    ComponentRegistry::add<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::add<Light>("Light");
    ComponentRegistry::add<SceneRenderSettings>("SceneRenderSettings");
    ComponentRegistry::add<SeaSurface>("SeaSurface");
    ComponentRegistry::add<ParticleSystem>("ParticleSystem")
        .method("play", &ParticleSystem::play)
        .method("stop", &ParticleSystem::stop);
    ComponentRegistry::add<Animator>("Animator");
    ComponentRegistry::add<LineRenderer>("LineRenderer");
    ComponentRegistry::add<Text>("Text");
    ComponentRegistry::add<Image>("Image");
    ComponentRegistry::add<Slider>("Slider");
    ComponentRegistry::add<InputField>("InputField");
    ComponentRegistry::add<ScrollRect>("ScrollRect");
    ComponentRegistry::add<AudioSource>("AudioSource")
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop);
    // Passes the synthesizer to AudioClip as a function pointer, which lets the platform's clip
    // type build sounds from recipes without depending on the engine.
    AudioClip::setRecipeLoader(&SoundLibrary::loadRecipe);
}

} // namespace iw
