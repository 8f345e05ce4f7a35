/*
 * Keeps one process-wide table of layer names and collision masks, where bit b of masks[a] says
 * whether layers a and b meet. Name and mask queries go through EnsureLoaded, which reads the file
 * on first use. A load fills a local table and installs it only once the whole file has passed its
 * checks; a failure installs the built-in table instead. Masks are written in both directions,
 * which keeps the matrix symmetric.
 */
#include "engine/physics/layers.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>

namespace engine {

namespace {

// An empty name marks an unnamed layer. Masks start at zero, so a loaded file allows just the
// pairs it lists, while BuiltIn sets every bit.
struct Table {
    std::array<std::string, Layers::COUNT> names;
    std::array<uint32_t, Layers::COUNT> masks{};
};

// Same names as the shipped file, so that templates still resolve their layers when it is broken.
Table BuiltIn() {
    Table t;
    t.names[0] = "Default";
    t.names[1] = "TransparentFX";
    t.names[2] = "Ignore Raycast";
    t.names[4] = "Water";
    t.names[5] = "UI";
    t.names[8] = "Player";
    t.names[9] = "Worker";
    t.names[10] = "Resource";
    t.names[11] = "Zone";
    t.names[12] = "Extractor";
    t.names[13] = "Car";
    t.names[14] = "Ship";
    t.masks.fill(0xFFFFFFFFu);
    return t;
}

Table& Current() {
    static Table table = BuiltIn();
    return table;
}

bool& Loaded() {
    static bool loaded = false;
    return loaded;
}

// Also discards a table loaded earlier, along with its IgnoreLayerCollision changes. Returns false
// so that callers can return it directly.
bool Fail(const std::string& path, const std::string& why) {
    Log::ErrorF("[Physics]: {}: {}; every layer collides with every other", path, why);
    Current() = BuiltIn();
    return false;
}

// Unnamed slots are skipped, so looking up an empty name gives -1 and not the first unnamed layer.
int Find(const Table& t, std::string_view name) {
    for (int i = 0; i < Layers::COUNT; ++i)
        if (!t.names[i].empty() && t.names[i] == name) return i;
    return -1;
}

}  // namespace

bool Layers::LoadFromFile(const std::string& path) {
    // Set before anything can fail, so a broken file is read and logged once and not again on
    // every query.
    Loaded() = true;
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path, "cannot open the file");
    // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) return Fail(path, "not valid JSON");
    if (!doc.is_object() || !doc.contains("layers") || !doc["layers"].is_array())
        return Fail(path, "expected an object with an array \"layers\"");
    if (!doc.contains("collisions") || !doc["collisions"].is_array())
        return Fail(path, "expected an array \"collisions\" of layer name pairs");

    Table t;
    const auto& layers = doc["layers"];
    for (size_t i = 0; i < layers.size(); ++i) {
        const auto& l = layers[i];
        const std::string where = "/layers/" + std::to_string(i);
        if (!l.is_object() || !l.contains("id") || !l["id"].is_number_integer() || !l.contains("name") ||
            !l["name"].is_string())
            return Fail(path, where + " must be {\"id\": 0-31, \"name\": text}");
        // Read wide: 4294967296 must not wrap into layer 0.
        const long long wide = l["id"].get<long long>();
        std::string name = l["name"].get<std::string>();
        // The parser stores integers without a minus sign as unsigned, so those are compared
        // unsigned; the signed test handles the rest.
        if (l["id"].is_number_unsigned() ? l["id"].get<unsigned long long>() >= COUNT : (wide < 0 || wide >= COUNT))
            return Fail(path, where + "/id " + l["id"].dump() + " is outside 0..31");
        const int id = static_cast<int>(wide);
        if (name.empty()) return Fail(path, where + "/name is empty");
        if (!t.names[id].empty()) return Fail(path, where + "/id " + std::to_string(id) + " is listed twice");
        if (Find(t, name) >= 0) return Fail(path, where + "/name \"" + name + "\" is listed twice");
        t.names[id] = std::move(name);
    }
    if (t.names[0].empty()) return Fail(path, "layer 0 must be named");

    const auto& pairs = doc["collisions"];
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& p = pairs[i];
        const std::string where = "/collisions/" + std::to_string(i);
        if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
            return Fail(path, where + " must be a pair of layer names");
        const int a = Find(t, p[0].get<std::string>());
        const int b = Find(t, p[1].get<std::string>());
        if (a < 0) return Fail(path, where + ": unknown layer \"" + p[0].get<std::string>() + "\"");
        if (b < 0) return Fail(path, where + ": unknown layer \"" + p[1].get<std::string>() + "\"");
        // With ids 8 and 11, bit 11 is set in masks[8] and bit 8 in masks[11]. A layer meets
        // itself only if paired with itself.
        t.masks[a] |= 1u << b;
        t.masks[b] |= 1u << a;
    }
    Current() = std::move(t);
    return true;
}

void Layers::EnsureLoaded() {
    if (Loaded()) return;
    LoadFromFile(Application::assetsPath() + "data/physics.json");
}

void Layers::Reset() {
    Current() = BuiltIn();
    Loaded() = false;
}

int Layers::NameToLayer(std::string_view name) {
    EnsureLoaded();
    return Find(Current(), name);
}

std::string Layers::LayerToName(int layer) {
    EnsureLoaded();
    if (layer < 0 || layer >= COUNT) return {};
    return Current().names[layer];
}

// With the built-in names, "Default" (0) and "Water" (4) give 1 | 16 = 17.
int Layers::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= static_cast<int>(1u << l);
    return mask;
}

uint32_t Layers::CollisionMask(int layer) {
    EnsureLoaded();
    if (layer < 0 || layer >= COUNT) return 0;
    return Current().masks[layer];
}

// A layer outside 0..31 never collides, so it is reported as ignored.
bool Layers::GetIgnoreLayerCollision(int a, int b) { return !LayersCollide(a, b); }

void Layers::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Load first, or the first query afterwards would read the file and overwrite this change.
    EnsureLoaded();
    if (a < 0 || a >= COUNT || b < 0 || b >= COUNT) return;
    auto& m = Current().masks;
    if (ignore) {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    } else {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    }
}

}  // namespace engine
