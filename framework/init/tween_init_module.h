#pragma once

#include "framework/init/init_module.h"

namespace Orvanta {

// Adds the tween runner to the initialiser's object, so that it lives for the whole run.
class TweenInitModule : public InitModule {
public:
    int tweensUpdateCount = 300;
    int tweensFixedUpdateCount = 30;
    int tweensLateUpdateCount = 30;
    bool enableSystemLogs = false;

    void CreateComponent(Initialiser& initialiser) override;
    static void Reflect(engine::TypeBuilder<TweenInitModule>& t);
};

void RegisterTweenInitModule();

}  // namespace Orvanta
