/*
 * Holds the store's selection event and a replaceable function that is asked for the selected hat
 * on each call, so no selection is cached here.
 */
#include "game/player/player_seams.h"

#include <utility>

namespace Orvanta::Portivo {

engine::Event<IStoreProduct*> PlayerSkinStore::OnProductSelected;

namespace {
std::function<IHatSkinProduct*()>& SelectedHatSource() {
    // Built on first use, so a source can be set even while other static objects are still being
    // constructed.
    static std::function<IHatSkinProduct*()> source;
    return source;
}
}  // namespace

void PlayerSkinStore::SetSelectedHatSource(std::function<IHatSkinProduct*()> source) {
    SelectedHatSource() = std::move(source);
}

IHatSkinProduct* PlayerSkinStore::GetSelectedHat() {
    const auto& source = SelectedHatSource();
    // Until a source is set the std::function is empty, and calling it would throw
    // std::bad_function_call.
    return source ? source() : nullptr;
}

}  // namespace Orvanta::Portivo
