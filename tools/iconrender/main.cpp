// Renders the store's cell pictures from the very models the game shows:
//   portivo-iconrender [ASSETS_DIR]     (default: assets)
// Each hat of the catalogue is drawn offscreen from the front, once over black
// and once over white; the two pictures give every pixel's colour and coverage,
// so the icon has a clean transparent background. The locked picture is the
// same outline as a dark silhouette. Run by hand after changing a hat; the PNG
// files under assets/sprites/store/ are committed.

#include "app/registration.h"
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "framework/store/store_database.h"
#include "game/store/store_products.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int SIZE = 256;

struct Rig {
    engine::Camera* camera = nullptr;
};

// Colour and coverage from the same picture over black and over white.
std::vector<uint8_t> Unblend(const std::vector<uint8_t>& black, const std::vector<uint8_t>& white) {
    std::vector<uint8_t> out(black.size());
    for (size_t i = 0; i + 3 < black.size(); i += 4) {
        float a = 0.0f;
        for (int c = 0; c < 3; ++c) a += 1.0f - (float(white[i + c]) - float(black[i + c])) / 255.0f;
        a = std::clamp(a / 3.0f, 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c)
            out[i + c] = a > 0.01f ? uint8_t(std::clamp(float(black[i + c]) / a, 0.0f, 255.0f)) : 255;
        out[i + 3] = uint8_t(std::lround(a * 255.0f));
    }
    return out;
}

std::vector<uint8_t> Silhouette(const std::vector<uint8_t>& icon) {
    std::vector<uint8_t> out(icon);
    for (size_t i = 0; i + 3 < out.size(); i += 4) {
        out[i + 0] = 38;
        out[i + 1] = 48;
        out[i + 2] = 72;
        out[i + 3] = uint8_t(float(icon[i + 3]) * 0.9f);
    }
    return out;
}

std::vector<uint8_t> Greyscale(const std::vector<uint8_t>& icon) {
    std::vector<uint8_t> out(icon);
    for (size_t i = 0; i + 3 < out.size(); i += 4) {
        const float l = 0.3f * icon[i] + 0.59f * icon[i + 1] + 0.11f * icon[i + 2];
        const uint8_t g = uint8_t(std::clamp(90.0f + l * 0.55f, 0.0f, 255.0f));
        out[i] = out[i + 1] = g;
        out[i + 2] = uint8_t(std::min(255, g + 12));
    }
    return out;
}

bool Draw(engine::World& world, engine::Renderer& renderer, Rig& rig, std::vector<uint8_t>& out) {
    std::vector<uint8_t> over[2];
    for (int pass = 0; pass < 2; ++pass) {
        const float bg = pass == 0 ? 0.0f : 1.0f;
        rig.camera->backgroundColor = {bg, bg, bg, 1.0f};
        world.StepFrames(1, 1.0f / 60.0f);
        renderer.RenderScene();
        int w = 0, h = 0;
        if (!renderer.ReadPixels(over[pass], w, h) || w != SIZE || h != SIZE) return false;
    }
    out = Unblend(over[0], over[1]);
    return true;
}

// Places the model so that its top view fills the frame: a hat seen from the
// front, a little above.
void Frame(engine::GameObject& model, float size) {
    model.transform().SetPosition({0, 0, 0});
    model.transform().SetLocalScale(engine::Vector3(1.0f / size));
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path assets = std::filesystem::absolute(argc > 1 ? argv[1] : "assets");
    engine::Application::SetAssetsPathOverride(assets.string());
    const std::filesystem::path out = assets / "sprites" / "store";
    std::filesystem::create_directories(out);
    portivo::RegisterAllTypes();

    engine::Window window;
    engine::WindowOptions options;
    options.mode = engine::WindowMode::Offscreen;
    options.width = SIZE;
    options.height = SIZE;
    if (!window.Create(options)) {
        std::fprintf(stderr, "portivo-iconrender: no offscreen GLES 3 context\n");
        return 1;
    }
    engine::Renderer renderer;
    if (!renderer.Init(1024)) return 1;
    int failures = 0;
    {
        engine::World world;
        engine::World::SetCurrent(&world);
        Rig rig;
        engine::GameObject* cam = engine::GameObject::Create("Icon Camera");
        cam->tag = "MainCamera";
        rig.camera = cam->AddComponent<engine::Camera>();
        rig.camera->fieldOfView = 30.0f;
        rig.camera->nearClipPlane = 0.1f;
        rig.camera->farClipPlane = 20.0f;
        rig.camera->fog = false;
        rig.camera->shadows = false;
        // In front of the hat (the character faces +Z), a little above it, looking
        // back at it.
        cam->transform().SetPosition({0.0f, 1.0f, 2.9f});
        cam->transform().SetEulerAngles({18.0f, 180.0f, 0.0f});
        engine::GameObject* sun = engine::GameObject::Create("Sun");
        auto* light = sun->AddComponent<engine::Light>();
        light->shadows = engine::LightShadows::None;
        light->intensity = 1.0f;
        light->ambientSkyColor = {0.7f, 0.72f, 0.78f, 1.0f};
        light->ambientGroundColor = {0.45f, 0.43f, 0.42f, 1.0f};
        sun->transform().SetEulerAngles({40.0f, 150.0f, 0.0f});

        auto write = [&](const std::string& rel, const std::vector<uint8_t>& px) {
            const std::filesystem::path path = assets / rel;
            if (engine::WritePng(path.string(), SIZE, SIZE, px)) {
                std::printf("wrote %s\n", path.string().c_str());
            } else {
                std::fprintf(stderr, "portivo-iconrender: cannot write %s\n", path.string().c_str());
                ++failures;
            }
        };
        auto render = [&](const engine::Template* t, float size, engine::Vector3 offset, std::vector<uint8_t>& px) {
            engine::GameObject* model = engine::Instantiate(t);
            if (!model) return false;
            Frame(*model, size);
            model->transform().SetPosition(offset);
            const bool ok = Draw(world, renderer, rig, px);
            engine::DestroyImmediate(model);
            world.StepFrames(1, 1.0f / 60.0f);
            return ok;
        };

        auto* database = engine::Assets::Load<Orvanta::StoreDatabase>("data/store/store_database.json");
        if (!database) return 1;
        for (Orvanta::StoreProduct* p : database->products) {
            std::vector<uint8_t> px;
            if (auto* hat = dynamic_cast<Orvanta::Portivo::HatSkinProduct*>(p)) {
                // Hats are about 0.5 to 0.9 m across; drawn at the scale of the widest.
                if (!render(hat->hatTemplate, 0.55f, {0.0f, 0.0f, 0.0f}, px)) {
                    ++failures;
                    continue;
                }
                write(hat->unlockedIcon, px);
                if (!hat->lockedIcon.empty()) write(hat->lockedIcon, Silhouette(px));
            } else if (auto* colour = dynamic_cast<Orvanta::Portivo::ColorSkinProduct*>(p)) {
                engine::GameObject* swatch = engine::GameObject::Create("Swatch");
                auto* mr = swatch->AddComponent<engine::MeshRenderer>();
                mr->SetPrimitive(engine::PrimitiveType::Sphere);
                mr->SetColor(colour->skinColor);
                swatch->transform().SetLocalScale(engine::Vector3(1.3f));
                swatch->transform().SetPosition({0.0f, 0.2f, 0.0f});
                const bool ok = Draw(world, renderer, rig, px);
                engine::DestroyImmediate(swatch);
                world.StepFrames(1, 1.0f / 60.0f);
                if (!ok) {
                    ++failures;
                    continue;
                }
                write(colour->unlockedIcon, px);
                if (!colour->lockedIcon.empty()) write(colour->lockedIcon, Silhouette(px));
            } else if (auto* soon = dynamic_cast<Orvanta::Portivo::CommingSoonProduct*>(p)) {
                // A wrapped present, greyed: something is on its way.
                if (!render(engine::Assets::LoadTemplate("templates/cargo/gift_box.json"), 0.9f, {0.0f, 0.0f, 0.0f}, px)) {
                    ++failures;
                    continue;
                }
                write(soon->icon, Greyscale(px));
            }
        }
        world.Clear();
        engine::World::SetCurrent(nullptr);
    }
    renderer.Shutdown();
    window.Destroy();
    return failures == 0 ? 0 : 1;
}
