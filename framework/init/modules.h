#pragma once
// The start-up modules of the project settings. Modules of services this game runs without
// (analytics, attribution, push messages, lucky wheel, daily reward ...) exist by name so a
// settings file may list them; they do nothing.

#include "framework/init/init_module.h"

namespace Orvanta {

enum class AllowedFrameRates { Rate30 = 30, Rate60 = 60, Rate90 = 90, Rate120 = 120 };

class FrameRateInitModule : public InitModule {
public:
    bool setFrameRateAutomatically = false;
    AllowedFrameRates defaultFrameRate = AllowedFrameRates::Rate60;
    AllowedFrameRates batterySaveFrameRate = AllowedFrameRates::Rate30;  // not used
    void CreateComponent(Initialiser& initialiser) override;
    static void Reflect(engine::TypeBuilder<FrameRateInitModule>& t);
};

class TemplateInitModule : public InitModule {
public:
    std::vector<const engine::Template*> templates;
    void CreateComponent(Initialiser& initialiser) override;
    static void Reflect(engine::TypeBuilder<TemplateInitModule>& t);
};

class DataAssetInitModule : public InitModule {
public:
    std::vector<engine::Asset*> initObjects;
    void CreateComponent(Initialiser& initialiser) override;
    static void Reflect(engine::TypeBuilder<DataAssetInitModule>& t);
};

class SceneLoaderInitModule : public InitModule {
public:
    bool loadSceneOnStart = true;
    std::string firstScene;
    void CreateComponent(Initialiser& initialiser) override;
    static void Reflect(engine::TypeBuilder<SceneLoaderInitModule>& t);
};

// Starts localisation: the string tables in `tablesFolder` (under assets) and the start language.
class MultilanguageInitModule : public InitModule {
public:
    std::string tablesFolder = "lang/";
    void CreateComponent(Initialiser& initialiser) override;
    static void Reflect(engine::TypeBuilder<MultilanguageInitModule>& t);
};

// Modules of services outside this game's code: present by name, doing nothing.
#define ORVANTA_EMPTY_MODULE(Name)                                                            \
    class Name : public InitModule {                                                          \
    public:                                                                                   \
        void CreateComponent(Initialiser&) override {}                                        \
        static void Reflect(engine::TypeBuilder<Name>& t) { t.Inherit<InitModule>(); }        \
    };
ORVANTA_EMPTY_MODULE(AudioControllerInitModule)
ORVANTA_EMPTY_MODULE(FloatingMessageInitModule)
ORVANTA_EMPTY_MODULE(DailyRewardInitModule)
ORVANTA_EMPTY_MODULE(AdsManagerInitModule)
ORVANTA_EMPTY_MODULE(AppsFlyerInitModule)
ORVANTA_EMPTY_MODULE(FacebookInitModule)
ORVANTA_EMPTY_MODULE(FirebaseInitModule)
ORVANTA_EMPTY_MODULE(FirebaseMessagesInitModule)
ORVANTA_EMPTY_MODULE(FirebaseDynamicLinksInitModule)
ORVANTA_EMPTY_MODULE(OneSignalInitModule)
ORVANTA_EMPTY_MODULE(LuckyWheelInitModule)
#undef ORVANTA_EMPTY_MODULE

// Registers the initialiser, the scene loader and every module above (the settings' module
// lives with the settings, in framework/prefs).
void RegisterInitTypes();

}  // namespace Orvanta

template <>
struct engine::EnumTraits<Orvanta::AllowedFrameRates> {
    static constexpr std::pair<std::string_view, int> values[] = {{"Rate30", 30}, {"Rate60", 60}, {"Rate90", 90}, {"Rate120", 120}};
};
