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
    std::string type;  // the registered type name the file asked for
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
    // Registered names of the types `fits` accepts, for messages ("PierSettings or ShipSettings").
    static std::string NamesOf(const std::function<bool(const Asset*)>& fits);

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
    // Loads (once) and returns the data asset at path, or null with a logged error. With `why`,
    // a file of another kind (a template, a scene) is not logged but explained in *why, for the
    // caller to report with its own position ("FILE: /fields/x: ...").
    static Asset* LoadAsset(const std::string& path, std::string* why = nullptr);
    template <typename T>
    static T* Load(const std::string& path) {
        Asset* a = LoadAsset(path);
        T* t = dynamic_cast<T*>(a);
        if (a && !t)
            Log::ErrorF("{}: the asset is a {}, expected a {}", path, a->type,
                        AssetRegistry::NamesOf([](const Asset* x) { return dynamic_cast<const T*>(x) != nullptr; }));
        return t;
    }
    // Loads (once) and returns the template at path, or null with a logged error (`why` as above).
    static const Template* LoadTemplate(const std::string& path, std::string* why = nullptr);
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
    // Scene files loaded, and loads refused, since the program started (the start-up checks them).
    static int LoadCount();
    static int FailureCount();
};

// Template references in fields: a path string.
template <>
struct FieldCodec<const Template*> {
    static bool Read(const Json& j, const Template*& out, LoadContext& ctx);
};

// True when the template's root (or the template it nests) lists a component `fits` accepts.
bool TemplateRootCarries(const Template* t, const std::function<bool(const Component*)>& fits);

// A template field whose root must carry a component of type C (or of a subclass), because the
// code that instantiates it looks that component up. Checked when the field is read, so a
// template that lost its component is reported by the field that names it.
template <typename C>
struct TemplateWith {
    static_assert(std::is_base_of_v<Component, C>);
    const Template* value = nullptr;
    TemplateWith(const Template* t = nullptr) : value(t) {}
    operator const Template*() const { return value; }
    const Template* operator->() const { return value; }
};
template <typename C>
struct FieldCodec<TemplateWith<C>> {
    static bool Read(const Json& j, TemplateWith<C>& out, LoadContext& ctx) {
        out.value = nullptr;
        const Template* t = nullptr;
        if (!FieldCodec<const Template*>::Read(j, t, ctx)) return false;
        if (t && !TemplateRootCarries(t, [](const Component* c) { return dynamic_cast<const C*>(c) != nullptr; })) {
            ctx.Error(fmt::format("template \"{}\" has no {} on its root", t->path, ComponentRegistry::NameOf<C>()));
            return false;
        }
        out.value = t;
        return true;
    }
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
        const std::string path = j.get<std::string>();
        std::string why;
        Asset* a = Assets::LoadAsset(path, &why);
        out = dynamic_cast<T*>(a);
        if (!out) {
            if (a)
                ctx.Error(fmt::format("asset \"{}\" is a {}, expected a {}", path, a->type,
                                      AssetRegistry::NamesOf([](const Asset* x) { return dynamic_cast<const T*>(x) != nullptr; })));
            else
                ctx.Error(fmt::format("cannot use \"{}\" as a data asset: {}", path, why));
            return false;
        }
        return true;
    }
};

}  // namespace engine
