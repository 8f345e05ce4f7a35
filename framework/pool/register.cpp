/*
 * Ties the PoolManager class to the name the component registry knows it by.
 */
#include "framework/pool/register.h"

#include "engine/assets/reflection.h"
#include "framework/pool/pool_manager.h"

namespace Orvanta {
void RegisterPoolTypes() { engine::ComponentRegistry::Register<PoolManager>("PoolManager"); }
}  // namespace Orvanta
