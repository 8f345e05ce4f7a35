#include "game/bonus/register.h"

#include "engine/assets/reflection.h"
#include "game/bonus/seagull_preview.h"

namespace Orvanta::Portivo {

void RegisterBonusTypes() {
  engine::ComponentRegistry::Register<SeagullPreview>("SeagullPreview");
}

} // namespace Orvanta::Portivo
