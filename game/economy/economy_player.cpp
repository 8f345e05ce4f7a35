/*
 * Remembers the player's component in a single reference and moves between component and interface
 * by dynamic_cast.
 */
#include "game/economy/economy_player.h"

#include "engine/core/object.h"

namespace Orvanta::Portivo {

namespace {
engine::Ref<engine::Component> livePlayer;
}

void IEconomyPlayer::SetLive(engine::Component* player) {
    // A component without the interface is stored as null, so Live and LiveTransform agree on
    // whether there is a player.
    livePlayer = player && dynamic_cast<IEconomyPlayer*>(player) ? player : nullptr;
}

IEconomyPlayer* IEconomyPlayer::Live() { return dynamic_cast<IEconomyPlayer*>(livePlayer.Get()); }

engine::Transform* IEconomyPlayer::LiveTransform() {
    engine::Component* c = livePlayer.Get();
    return c ? &c->transform() : nullptr;
}

IEconomyPlayer* IEconomyPlayer::On(engine::GameObject& object) { return object.GetComponent<IEconomyPlayer>(); }

// The two bases are unrelated, so the cast goes through the object's run-time type.
engine::Component* IEconomyPlayer::AsComponent(IEconomyPlayer* player) { return dynamic_cast<engine::Component*>(player); }

}  // namespace Orvanta::Portivo
