/*
 * Implements the modules that a ProjectInitSettings asset lists, and registers their types. Each
 * Reflect exposes the fields a data file may set, on top of those inherited from InitModule. The
 * work happens in CreateComponent, which Initialiser::Awake calls in list order, so a module can
 * rely only on what the entries before it have set up.
 */
#include "framework/init/modules.h"

#include "framework/init/initialiser.h"
#include "framework/init/scene_loader.h"
#include "framework/localization/localization.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"

namespace Orvanta {

void FrameRateInitModule::Reflect(engine::TypeBuilder<FrameRateInitModule>& t) {
    t.Inherit<InitModule>()
        .Field("setFrameRateAutomatically", &FrameRateInitModule::setFrameRateAutomatically)
        .Field("defaultFrameRate", &FrameRateInitModule::defaultFrameRate)
        .Field("batterySaveFrameRate", &FrameRateInitModule::batterySaveFrameRate);
}

// Either the display's refresh rate or the enum's own number becomes the target: Rate60 gives 60.
// The enum values therefore have to stay equal to the rates they name.
void FrameRateInitModule::CreateComponent(Initialiser&) {
    engine::ScreenSettings::vSyncCount = 0;
    engine::ScreenSettings::targetFrameRate =
        setFrameRateAutomatically ? engine::ScreenSettings::currentRefreshRate : static_cast<int>(defaultFrameRate);
}

void TemplateInitModule::Reflect(engine::TypeBuilder<TemplateInitModule>& t) {
    t.Inherit<InitModule>().Field("templates", &TemplateInitModule::templates);
}

void TemplateInitModule::CreateComponent(Initialiser& initialiser) {
    for (const engine::Template* t : templates) {
        if (!t) {
            engine::Log::Error("[Initialiser]: Template is missing!");
            continue;
        }
        // Parenting to the initialiser puts the new objects under the persistent object, so they
        // outlive scene changes with it.
        engine::Instantiate(t, &initialiser.transform());
    }
}

void DataAssetInitModule::Reflect(engine::TypeBuilder<DataAssetInitModule>& t) {
    t.Inherit<InitModule>().Field("initObjects", &DataAssetInitModule::initObjects);
}

void DataAssetInitModule::CreateComponent(Initialiser&) {
    for (engine::Asset* a : initObjects) {
        if (!a) {
            engine::Log::Error("[Initialiser]: Object is missing!");
            continue;
        }
        // The cast goes sideways from Asset to IInitialized, so it succeeds only for assets whose
        // class derives from both. Others are logged and skipped, and the loop goes on.
        if (auto* init = dynamic_cast<IInitialized*>(a))
            init->Init();
        else
            engine::Log::Info("[Initialiser]: Object " + a->name + " should implement IInitialized interface!");
    }
}

void SceneLoaderInitModule::Reflect(engine::TypeBuilder<SceneLoaderInitModule>& t) {
    t.Inherit<InitModule>()
        .Field("loadSceneOnStart", &SceneLoaderInitModule::loadSceneOnStart)
        .Field("firstScene", &SceneLoaderInitModule::firstScene);
}

// The loader is added even when no scene is to start: the empty name leaves nothing pending, and
// SceneLoader::LoadScene then works for later requests.
void SceneLoaderInitModule::CreateComponent(Initialiser& initialiser) {
    auto* loader = initialiser.gameObject().AddComponent<SceneLoader>();
    loader->Init(loadSceneOnStart ? firstScene : std::string());
}

void MultilanguageInitModule::Reflect(engine::TypeBuilder<MultilanguageInitModule>& t) {
    t.Inherit<InitModule>().Field("tablesFolder", &MultilanguageInitModule::tablesFolder);
}

// Modules listed ahead of this one get their texts from the English table, because
// Localization::Find uses only that until Init has run.
void MultilanguageInitModule::CreateComponent(Initialiser&) { Localization::Init(tablesFolder); }

// The strings are the type names that data files use, so renaming one breaks the files that
// mention it. TweenInitModule is not covered here; RegisterTweenInitModule handles it.
void RegisterInitTypes() {
    engine::ComponentRegistry::Register<Initialiser>("Initialiser");
    engine::ComponentRegistry::Register<SceneLoader>("SceneLoader");
    engine::AssetRegistry::Register<ProjectInitSettings>("ProjectInitSettings");
    engine::AssetRegistry::Register<FrameRateInitModule>("FrameRateInitModule");
    engine::AssetRegistry::Register<TemplateInitModule>("TemplateInitModule");
    engine::AssetRegistry::Register<DataAssetInitModule>("DataAssetInitModule");
    engine::AssetRegistry::Register<SceneLoaderInitModule>("SceneLoaderInitModule");
    engine::AssetRegistry::Register<AudioControllerInitModule>("AudioControllerInitModule");
    engine::AssetRegistry::Register<FloatingMessageInitModule>("FloatingMessageInitModule");
    engine::AssetRegistry::Register<MultilanguageInitModule>("MultilanguageInitModule");
    engine::AssetRegistry::Register<DailyRewardInitModule>("DailyRewardInitModule");
    engine::AssetRegistry::Register<AdsManagerInitModule>("AdsManagerInitModule");
    engine::AssetRegistry::Register<AppsFlyerInitModule>("AppsFlyerInitModule");
    engine::AssetRegistry::Register<FacebookInitModule>("FacebookInitModule");
    engine::AssetRegistry::Register<FirebaseInitModule>("FirebaseInitModule");
    engine::AssetRegistry::Register<FirebaseMessagesInitModule>("FirebaseMessagesInitModule");
    engine::AssetRegistry::Register<FirebaseDynamicLinksInitModule>("FirebaseDynamicLinksInitModule");
    engine::AssetRegistry::Register<OneSignalInitModule>("OneSignalInitModule");
    engine::AssetRegistry::Register<LuckyWheelInitModule>("LuckyWheelInitModule");
}

}  // namespace Orvanta
