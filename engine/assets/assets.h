#pragma once
// Assets read from the assets folder (engine::Application::assetsPath()):
//   data assets   JSON files {"type": "UpgradesDatabase", "name": "...", "fields": {...}}, loaded
//                 once by path and kept for the run (Assets::Load<T>("data/upgrades.json"))
//   templates     JSON object trees, instantiated any number of times (Instantiate)
//   scenes        JSON files {"objects": [ ...object nodes... ]}
//
// An object node:
//   {"name": "Pier", "active": true, "layer": "Default", "tag": "",
//    "position": [0,0,0], "rotation": [0,90,0], "scale": [1,1,1],        (local; rotation in Euler degrees)
//    "components": [{"type": "PierBehavior", "enabled": true, "fields": {...}}],
//    "children": [ ...nodes... ],
//    "template": "templates/money_stack.json"}    (optional: this node is an instance of that template;
//                                                  the node's own name/transform/active override it,
//                                                  its components and children are added to it)
//    "overrides": [{"path": "Zone", "type": "PurchaseZone", "fields": {...}}]
//                                                 (sets fields of components the template made;
//                                                  path relative to this node, "" for itself)
//
// Instantiation is two-pass: every object and component is created dormant, then references
// resolve, then the subtree wakes (Awake, OnEnable) in hierarchy order if it is active.

#include "engine/assets/reflection.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Base of every data asset (what the game's data calls settings, databases, modules).
class Asset {
public:
    virtual ~Asset() = default;
    std::string name;  // the file's "name", else its file name without extension
    std::string path;  // relative to the assets folder
    // Called once after the fields are read (and every asset it refers to is loaded).
    virtual void OnLoaded() {}
};

class AssetRegistry {
public:
    struct Entry {
        std::string name;
        std::function<std::unique_ptr<Asset>()> create;
        std::function<void(Asset&, const Json&, LoadContext&)> readFields;
    };
    template <typename T>
    static void Register(std::string name) {
        static_assert(std::is_base_of_v<Asset, T>);
        Entry e;
        e.name = std::move(name);
        e.create = [] { return std::make_unique<T>(); };
        e.readFields = [](Asset& a, const Json& j, LoadContext& ctx) { ReadFields(static_cast<T&>(a), j, ctx); };
        Add(std::move(e));
    }
    static const Entry* Find(std::string_view name);

private:
    static void Add(Entry e);
};

// A parsed template file.
class Template {
public:
    std::string path;
    Json root;  // the root object node
};

class Assets {
public:
    // Loads (once) and returns the data asset at path, or null with a logged error.
    static Asset* LoadAsset(const std::string& path);
    template <typename T>
    static T* Load(const std::string& path) {
        Asset* a = LoadAsset(path);
        T* t = dynamic_cast<T*>(a);
        if (a && !t) Log::ErrorF("{}: the asset is not of the expected type", path);
        return t;
    }
    // Loads (once) and returns the template at path, or null with a logged error.
    static const Template* LoadTemplate(const std::string& path);
    // Reads a whole file under the assets folder; false with a logged error when it cannot.
    static bool ReadText(const std::string& path, std::string& out);
    // Parses JSON; on a syntax error logs "FILE: message" and returns false.
    static bool ParseJson(const std::string& path, const std::string& text, Json& out);
    // Forgets every loaded asset and template (tests).
    static void Unload();
};

// Instantiates a template under parent (or as a scene root) and returns its root, already awake
// if active. Null (logged) when the template is null.
GameObject* Instantiate(const Template* source, Transform* parent = nullptr);
GameObject* Instantiate(const Template* source, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr);
// Builds an object tree from a node already in memory (tests, tools). `file` names it in messages.
GameObject* InstantiateNode(const Json& node, Transform* parent, const std::string& file);

// Turns layer names in object nodes into numbers (set by the physics module, which owns the
// layer table). Without one, only numeric layers are accepted.
void SetLayerNameResolver(std::function<int(std::string_view)> resolver);

class SceneLoader {
public:
    // Loads scene file at path into the current world, adding its roots. Returns false when the
    // file cannot be read or parsed at all (logged); broken pieces inside are logged and skipped.
    static bool Load(const std::string& path);
    static const std::string& ActiveSceneName();
};

// Template references in fields: a path string.
template <>
struct FieldCodec<const Template*> {
    static bool Read(const Json& j, const Template*& out, LoadContext& ctx);
};
// Data asset references in fields: a path string; the asset's type must fit T.
template <typename T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static bool Read(const Json& j, T*& out, LoadContext& ctx) {
        out = nullptr;
        if (j.is_null()) return true;
        if (!j.is_string()) {
            ctx.Error("expected an asset path");
            return false;
        }
        Asset* a = Assets::LoadAsset(j.get<std::string>());
        out = dynamic_cast<T*>(a);
        if (!out) {
            ctx.Error(a ? "asset \"" + j.get<std::string>() + "\" has the wrong type" : "missing asset \"" + j.get<std::string>() + "\"");
            return false;
        }
        return true;
    }
};

}  // namespace engine
