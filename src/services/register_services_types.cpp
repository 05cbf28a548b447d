/*
 * Enters the sound and music components in the registry, each under a string equal to its class
 * name. Anything that looks a component up by name depends on these exact strings.
 */
#include "services/register_services_types.h"

#include "services/ClickSound.h"
#include "services/GameMusicScript.h"
#include "services/MusicScript.h"
#include "services/MuteUnmuteWidget.h"
#include "services/SoundEffects.h"

namespace iw {

void registerServicesTypes() {
    ComponentRegistry::add<SoundEffects>("SoundEffects");
    ComponentRegistry::add<MusicScript>("MusicScript");
    ComponentRegistry::add<GameMusicScript>("GameMusicScript");
    ComponentRegistry::add<MuteUnmuteWidget>("MuteUnmuteWidget");
    ComponentRegistry::add<ClickSound>("ClickSound");
}

} // namespace iw
