// Labels that stand over the harbour itself (3D text, world-space canvases, the HUD's bare
// labels) must read on any background: each carries an outline at least 3:1 against its
// own colour (the contrast of relative luminances, as for text on the web).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

double Channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(const Json& rgb) {
    return 0.2126 * Channel(rgb[0].get<double>()) + 0.7152 * Channel(rgb[1].get<double>()) +
           0.0722 * Channel(rgb[2].get<double>());
}
double Contrast(const Json& a, const Json& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Label {
    std::string where;
    Json fields;
};

// Every TextMesh, every Text under a world-space canvas, and the Text of the HUD objects whose
// paths end as named.
void Collect(const Json& node, const std::string& path, bool worldCanvas, const std::set<std::string>& hudLabels,
             std::vector<Label>& out) {
    if (!node.is_object()) return;
    const std::string here = path + "/" + node.value("name", std::string("?"));
    bool world = worldCanvas;
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        for (const Json& c : *comps)
            if (c.value("type", "") == "Canvas" && c.contains("fields") &&
                c["fields"].value("renderMode", "") == "WorldSpace")
                world = true;
        for (const Json& c : *comps) {
            const std::string type = c.value("type", "");
            bool hud = false;
            for (const std::string& suffix : hudLabels) hud = hud || here.ends_with(suffix);
            if (type == "TextMesh" || (type == "Text" && (world || hud)))
                out.push_back({here, c.value("fields", Json::object())});
        }
    }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
        for (const Json& k : *kids) Collect(k, here, world, hudLabels, out);
    if (auto objs = node.find("objects"); objs != node.end() && objs->is_array())
        for (const Json& o : *objs) Collect(o, here, world, hudLabels, out);
}

TEST(LabelContrast, EveryLabelOverTheHarbourHasAnOutlineAtLeastThreeToOne) {
    const fs::path assets = PORTIVO_ASSETS_DIR;
    // Bare labels drawn straight over the 3D view.
    const std::set<std::string> hudLabels = {"Game Page/Level Label", "Game Page/Store Button/Label"};
    std::vector<Label> labels;
    for (const char* folder : {"scenes", "templates"})
        for (const auto& e : fs::recursive_directory_iterator(assets / folder)) {
            if (e.path().extension() != ".json") continue;
            std::ifstream in(e.path());
            const Json doc = Json::parse(in, nullptr, false);
            ASSERT_FALSE(doc.is_discarded()) << e.path();
            Collect(doc, fs::relative(e.path(), assets).string(), false, hudLabels, labels);
        }
    ASSERT_GE(labels.size(), 10u);  // the walk found the labels
    int world = 0;
    for (const Label& l : labels) {
        const Json white = Json::array({1, 1, 1, 1});
        const Json colour = l.fields.value("color", white);
        ASSERT_TRUE(l.fields.contains("outlineColor")) << l.where << " has no outline";
        const Json rim = l.fields["outlineColor"];
        EXPECT_GE(rim.size() > 3 ? rim[3].get<double>() : 1.0, 1.0) << l.where;
        EXPECT_GE(l.fields.value("outlineWidth", 0.0), 0.05) << l.where;
        EXPECT_GE(Contrast(colour, rim), 3.0) << l.where;
        world += l.fields.contains("characterSize");
    }
    EXPECT_GE(world, 5);  // the 3D labels are among them
}

TEST(LabelContrast, TheRatioIsTheOneOfRelativeLuminance) {
    const Json black = Json::array({0, 0, 0}), white = Json::array({1, 1, 1});
    EXPECT_NEAR(Contrast(black, white), 21.0, 1e-9);
    EXPECT_NEAR(Contrast(white, white), 1.0, 1e-9);
    EXPECT_NEAR(Contrast(Json::array({0.5, 0.5, 0.5}), white), 3.98, 0.01);
}

}  // namespace
