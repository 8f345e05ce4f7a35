// The game's own models: every model a template or scene names loads, and every file under
// assets/models/ is listed in budgets.json and keeps to its triangle budget.
#include "engine/assets/reflection.h"
#include "engine/core/log.h"
#include "engine/render/model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

}  // namespace
}  // namespace engine
