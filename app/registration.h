#pragma once

namespace portivo {

// Makes every component and data asset type of the game known to the asset loader.
void RegisterAllTypes();

}  // namespace portivo
