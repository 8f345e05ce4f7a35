// The game's own models: every model a template or scene names loads, every file under
// assets/models/ is listed in budgets.json and keeps to its triangle budget, and the reflections
// lying on the water are blended, unlit and clear of the waves.
#include "engine/assets/reflection.h"
#include "engine/core/log.h"
#include "engine/render/model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <set>

namespace engine {
namespace {

namespace fs = std::filesystem;
const fs::path ASSETS = PORTIVO_ASSETS_DIR;

// Every "model" field of a ModelRenderer, anywhere in a file (components and overrides alike).
void CollectModels(const Json& j, const std::string& file, std::vector<std::pair<std::string, std::string>>& out) {
    if (j.is_object()) {
        if (j.value("type", "") == "ModelRenderer" && j.contains("fields") && j["fields"].is_object()) {
            const Json& f = j["fields"];
            out.push_back({file, f.contains("model") && f["model"].is_string() ? f["model"].get<std::string>() : ""});
        }
        for (const auto& [key, value] : j.items()) CollectModels(value, file, out);
    } else if (j.is_array()) {
        for (const Json& v : j) CollectModels(v, file, out);
    }
}

TEST(GameModels, EveryModelATemplateOrSceneNamesLoads) {
    std::vector<std::pair<std::string, std::string>> named;
    for (const auto& e : fs::recursive_directory_iterator(ASSETS)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream f(e.path());
        const Json j = Json::parse(f, nullptr, false);
        if (!j.is_discarded()) CollectModels(j, fs::relative(e.path(), ASSETS).string(), named);
    }
    for (const auto& [file, model] : named) {
        SCOPED_TRACE(file + " names \"" + model + "\"");
        ASSERT_FALSE(model.empty());
        EXPECT_TRUE(fs::exists(ASSETS / model));
        LogCapture log;
        EXPECT_NE(LoadModel(model), nullptr);
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    }
}

TEST(GameModels, EveryModelKeepsToItsTriangleBudget) {
    const fs::path dir = ASSETS / "models";
    std::set<std::string> files;
    if (fs::exists(dir))
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.path().extension() == ".glb") files.insert(fs::relative(e.path(), dir).string());
    if (files.empty() && !fs::exists(dir / "budgets.json")) GTEST_SKIP() << "no models yet";

    std::ifstream f(dir / "budgets.json");
    ASSERT_TRUE(f) << "assets/models/budgets.json is missing";
    const Json budgets = Json::parse(f, nullptr, false);
    ASSERT_TRUE(budgets.is_object()) << "assets/models/budgets.json is not a JSON object";
    for (const auto& [name, budget] : budgets.items()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(budget.is_number_integer() && budget.get<int>() > 0) << "the budget is not a positive whole number";
        EXPECT_TRUE(files.count(name)) << "listed in budgets.json but there is no such file";
    }
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        if (!budgets.contains(name) || !budgets[name].is_number_integer()) {
            ADD_FAILURE() << "no triangle budget in budgets.json";
            continue;
        }
        std::shared_ptr<const Model> m = LoadModel("models/" + name);
        ASSERT_NE(m, nullptr);
        EXPECT_LE(m->triangles, budgets[name].get<int>());
    }
}

// The sea as the game's scene sets it: its height and its waves' height.
std::pair<float, float> SeaLevelAndWaves() {
    std::ifstream f(ASSETS / "scenes" / "game.json");
    const Json scene = Json::parse(f, nullptr, false);
    if (scene.is_object() && scene.contains("objects"))
        for (const Json& o : scene["objects"])
            if (o.value("name", "") == "Sea" && o.contains("position"))
                for (const Json& c : o.value("components", Json::array()))
                    if (c.value("type", "") == "WaterSurface")
                        return {o["position"][1].get<float>(), c["fields"].value("waveHeight", 0.0f)};
    ADD_FAILURE() << "the game's scene has no Sea with a WaterSurface";
    return {0.0f, 0.0f};
}

// A reflection node must lie flat over the highest wave (else the sea cuts holes in it), draw
// blended and unlit (a lit one washes out in the sun, an opaque one is a floating plank), and
// fade out at its outer edge. Ships and piers stand with their origin at y = 0 in the world; a
// fishing boat's origin is on the sea's mean level and bobs.
TEST(GameModels, ReflectionsLieFlatOverTheWavesBlendedAndUnlit) {
    const auto [seaLevel, waveHeight] = SeaLevelAndWaves();
    struct Case {
        const char* name;
        bool onSea;
        float bob;
    };
    for (const Case& c : {Case{"ship_1.glb", false, 0.0f}, Case{"ship_2.glb", false, 0.0f}, Case{"ship_3.glb", false, 0.0f},
                          Case{"dock_part.glb", false, 0.0f}, Case{"dock_part_head.glb", false, 0.0f},
                          Case{"boat.glb", true, 0.06f}}) {
        const char* name = c.name;
        SCOPED_TRACE(name);
        const float sea = c.onSea ? 0.0f : seaLevel, waves = waveHeight + c.bob;
        std::shared_ptr<const Model> m = LoadModel(std::string("models/") + name);
        ASSERT_NE(m, nullptr);
        std::vector<glm::mat4> world(m->nodes.size());
        int found = 0;
        for (size_t i = 0; i < m->nodes.size(); ++i) {
            const ModelNode& n = m->nodes[i];
            const glm::mat4 local = glm::translate(glm::mat4(1.0f), n.position) * glm::mat4_cast(n.rotation) *
                                    glm::scale(glm::mat4(1.0f), n.scale);
            world[i] = n.parent < 0 ? local : world[size_t(n.parent)] * local;
            if (n.name != "Reflection") continue;
            ++found;
            ASSERT_FALSE(n.parts.empty());
            for (const ModelPart& part : n.parts) {
                EXPECT_TRUE(part.transparent);
                EXPECT_EQ(part.shading, ShadingMode::Unlit);
                float lo = 1e9f, hi = -1e9f, clearest = 1.0f, densest = 0.0f;
                for (const Vertex& v : part.mesh->data().vertices) {
                    const float y = (world[i] * glm::vec4(v.position, 1.0f)).y;
                    lo = std::min(lo, y);
                    hi = std::max(hi, y);
                    const float a = float((v.color >> 24) & 0xffu) / 255.0f;
                    clearest = std::min(clearest, a);
                    densest = std::max(densest, a);
                }
                EXPECT_GT(lo, sea + waves) << "the waves reach over it";
                EXPECT_LT(hi - lo, 0.01f) << "not flat";
                EXPECT_LT(hi, sea + waves + 0.1f) << "floats too high over the water";
                EXPECT_LT(clearest, 0.02f) << "no edge fades out";
                EXPECT_GT(densest, 0.3f) << "too faint to see";
            }
        }
        EXPECT_EQ(found, 1);
    }
}

}  // namespace
}  // namespace engine
