#pragma once
// Start-up modules: data assets that the Initialiser runs in two phases, in the order of the
// project's settings. CreateComponent runs when the initialiser is created; StartInit on its
// first frame.

#include "engine/assets/assets.h"

#include <string>
#include <vector>

namespace Orvanta {

class Initialiser;

class InitModule : public engine::Asset {
public:
    std::string moduleName;  // display name only

    virtual void CreateComponent(Initialiser& initialiser) = 0;
    virtual void StartInit(Initialiser&) {}

    static void Reflect(engine::TypeBuilder<InitModule>& t) { t.Field("moduleName", &InitModule::moduleName); }
};

class ProjectInitSettings : public engine::Asset {
public:
    std::vector<InitModule*> initModules;  // start-up order
    const std::vector<InitModule*>& InitModules() const { return initModules; }

    static void Reflect(engine::TypeBuilder<ProjectInitSettings>& t) { t.Field("initModules", &ProjectInitSettings::initModules); }
};

// A data asset that wants a call at start-up (through DataAssetInitModule).
class IInitialized {
public:
    virtual ~IInitialized() = default;
    virtual void Init() = 0;
};

}  // namespace Orvanta
