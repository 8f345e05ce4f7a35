#include "engine/assets/assets.h"

#include "engine/core/world.h"
#include "engine/platform/application.h"

#include <algorithm>
#include <typeinfo>
#include <fstream>
#include <map>
#include <sstream>

namespace engine {
namespace {

std::vector<AssetRegistry::Entry>& AssetTypes() {
    static std::vector<AssetRegistry::Entry> entries;
    return entries;
}

struct Cache {
    std::map<std::string, std::unique_ptr<Asset>> assets;
    std::map<std::string, bool> failedAssets;
    std::map<std::string, std::unique_ptr<Template>> templates;
    std::map<std::string, bool> failedTemplates;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

std::function<int(std::string_view)>& LayerResolver() {
    static std::function<int(std::string_view)> resolver;
    return resolver;
}

std::string activeScene;

// Asset paths are relative to the assets folder and stay inside it.
bool SafeAssetPath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string_view part(path.data() + start, (end == std::string::npos ? path.size() : end) - start);
        if (part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

std::string FileStem(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

void ApplyTransform(GameObject* g, const Json& node, LoadContext& ctx) {
    Transform& t = g->transform();
    if (auto it = node.find("position"); it != node.end()) {
        ctx.Push("position");
        Vector3 p = t.localPosition();
        if (FieldCodec<Vector3>::Read(*it, p, ctx)) t.SetLocalPosition(p);
        ctx.Pop();
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        ctx.Push("rotation");
        Quaternion q = t.localRotation();
        if (FieldCodec<Quaternion>::Read(*it, q, ctx)) t.SetLocalRotation(q);
        ctx.Pop();
    }
    if (auto it = node.find("scale"); it != node.end()) {
        ctx.Push("scale");
        Vector3 s = t.localScale();
        if (FieldCodec<Vector3>::Read(*it, s, ctx)) t.SetLocalScale(s);
        ctx.Pop();
    }
}

void ApplyHeader(GameObject* g, const Json& node, LoadContext& ctx) {
    if (auto it = node.find("name"); it != node.end()) {
        if (it->is_string())
            g->name = it->get<std::string>();
        else {
            ctx.Push("name");
            ctx.Error("expected a string");
            ctx.Pop();
        }
    }
    if (auto it = node.find("layer"); it != node.end()) {
        ctx.Push("layer");
        if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < 32) {
            g->layer = it->get<int>();
        } else if (it->is_string()) {
            int layer = LayerResolver() ? LayerResolver()(it->get<std::string>()) : -1;
            if (layer >= 0)
                g->layer = layer;
            else
                ctx.Error("unknown layer \"" + it->get<std::string>() + "\"");
        } else {
            ctx.Error("expected a layer name or a number 0-31");
        }
        ctx.Pop();
    }
    if (auto it = node.find("tag"); it != node.end() && it->is_string()) g->tag = it->get<std::string>();
    ApplyTransform(g, node, ctx);
}

void BuildInto(GameObject* g, const Json& node, LoadContext& ctx, int depth);

// "overrides": [{"path": "Child/Path", "type": "Component", "fields": {...}}] sets fields of a
// component that a nested template already made (path relative to this node, "" for itself).
void ApplyOverrides(GameObject* g, const Json& node, LoadContext& ctx) {
    auto it = node.find("overrides");
    if (it == node.end()) return;
    ctx.Push("overrides");
    if (!it->is_array()) {
        ctx.Error("expected an array of overrides");
        ctx.Pop();
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& o = (*it)[i];
        ctx.Push(i);
        std::string path = o.contains("path") && o["path"].is_string() ? o["path"].get<std::string>() : std::string();
        Transform* target = path.empty() ? &g->transform() : g->transform().Find(path);
        const ComponentRegistry::Entry* entry =
            o.contains("type") && o["type"].is_string() ? ComponentRegistry::Find(o["type"].get<std::string>()) : nullptr;
        Component* comp = nullptr;
        if (target && entry) {
            // The first component on the target made by this registry entry.
            std::unique_ptr<Component> probe = entry->create();
            const std::type_info& wanted = typeid(*probe);
            for (const auto& c : target->gameObject().components())
                if (typeid(*c) == wanted) {
                    comp = c.get();
                    break;
                }
        }
        if (!target)
            ctx.Error("no object at \"" + path + "\"");
        else if (!entry)
            ctx.Error("an override needs a known component \"type\"");
        else if (!comp)
            ctx.Error("object \"" + path + "\" has no " + o["type"].get<std::string>());
        else if (auto f = o.find("fields"); f != o.end()) {
            ctx.Push("fields");
            entry->readFields(*comp, *f, ctx);
            ctx.Pop();
        }
        ctx.Pop();
    }
    ctx.Pop();
}

void AddComponents(GameObject* g, const Json& node, LoadContext& ctx) {
    auto it = node.find("components");
    if (it == node.end()) return;
    ctx.Push("components");
    if (!it->is_array()) {
        ctx.Error("expected an array of components");
        ctx.Pop();
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& c = (*it)[i];
        ctx.Push(i);
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            ctx.Error("a component needs a \"type\"");
            ctx.Pop();
            continue;
        }
        const std::string type = c["type"].get<std::string>();
        const ComponentRegistry::Entry* entry = ComponentRegistry::Find(type);
        if (!entry) {
            ctx.Error("unknown component type \"" + type + "\"");
            ctx.Pop();
            continue;
        }
        Component* comp = g->AddComponent(entry->create(), entry->hooks);
        if (auto f = c.find("fields"); f != c.end()) {
            ctx.Push("fields");
            entry->readFields(*comp, *f, ctx);
            ctx.Pop();
        }
        if (auto e = c.find("enabled"); e != c.end()) {
            if (e->is_boolean())
                comp->SetEnabled(e->get<bool>());
            else {
                ctx.Push("enabled");
                ctx.Error("expected true or false");
                ctx.Pop();
            }
        }
        ctx.Pop();
    }
    ctx.Pop();
}

constexpr int kMaxDepth = 64;

void AddChildren(GameObject* g, const Json& node, LoadContext& ctx, int depth) {
    auto it = node.find("children");
    if (it == node.end()) return;
    ctx.Push("children");
    if (!it->is_array()) {
        ctx.Error("expected an array of objects");
        ctx.Pop();
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        ctx.Push(i);
        const Json& child = (*it)[i];
        if (!child.is_object()) {
            ctx.Error("expected an object");
        } else {
            GameObject* c = GameObject::Create(g->world(), "GameObject", &g->transform());
            BuildInto(c, child, ctx, depth + 1);
        }
        ctx.Pop();
    }
    ctx.Pop();
}

// Fills g (already created, dormant) from node.
void BuildInto(GameObject* g, const Json& node, LoadContext& ctx, int depth) {
    if (depth > kMaxDepth) {
        ctx.Error("objects nested too deep");
        return;
    }
    if (auto t = node.find("template"); t != node.end()) {
        ctx.Push("template");
        const Template* nested = t->is_string() ? Assets::LoadTemplate(t->get<std::string>()) : nullptr;
        if (!t->is_string()) ctx.Error("expected a template path");
        else if (!nested) ctx.Error("missing template \"" + t->get<std::string>() + "\"");
        ctx.Pop();
        static thread_local std::vector<const Template*> building;
        if (nested && std::find(building.begin(), building.end(), nested) != building.end()) {
            ctx.Push("template");
            ctx.Error("template \"" + nested->path + "\" includes itself");
            ctx.Pop();
            nested = nullptr;
        }
        if (nested && depth < kMaxDepth) {
            building.push_back(nested);
            // The nested template resolves its own references against its own root.
            LoadContext inner(nested->path);
            inner.root = g;
            inner.world = &g->world();
            BuildInto(g, nested->root, inner, depth + 1);
            inner.ResolveReferences();
            building.pop_back();
        }
    }
    ApplyHeader(g, node, ctx);
    if (auto a = node.find("active"); a != node.end()) {
        if (a->is_boolean())
            g->SetActive(a->get<bool>());
        else {
            ctx.Push("active");
            ctx.Error("expected true or false");
            ctx.Pop();
        }
    }
    ApplyOverrides(g, node, ctx);
    AddComponents(g, node, ctx);
    AddChildren(g, node, ctx, depth);
}

GameObject* BuildTree(const Json& node, Transform* parent, LoadContext& ctx, bool worldPose, const Vector3* pos, const Quaternion* rot) {
    World& w = World::Current();
    GameObject* root = w.CreateStaged("GameObject");
    ctx.root = root;
    ctx.world = &w;
    BuildInto(root, node, ctx, 0);
    ctx.ResolveReferences();
    if (pos) root->transform().SetLocalPosition(*pos);
    if (rot) root->transform().SetLocalRotation(*rot);
    w.EndStaging(root, parent, worldPose);
    return root;
}

}  // namespace

void SetLayerNameResolver(std::function<int(std::string_view)> resolver) { LayerResolver() = std::move(resolver); }

void AssetRegistry::Add(Entry e) {
    auto& v = AssetTypes();
    for (auto& x : v)
        if (x.name == e.name) {
            x = std::move(e);
            return;
        }
    v.push_back(std::move(e));
}

const AssetRegistry::Entry* AssetRegistry::Find(std::string_view name) {
    for (const auto& x : AssetTypes())
        if (x.name == name) return &x;
    return nullptr;
}

bool Assets::ReadText(const std::string& path, std::string& out) {
    if (!SafeAssetPath(path)) {
        Log::ErrorF("{}: not a path inside the assets folder", path);
        return false;
    }
    std::ifstream in(Application::assetsPath() + path, std::ios::binary);
    if (!in) {
        Log::ErrorF("{}: cannot open file", path);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool Assets::ParseJson(const std::string& path, const std::string& text, Json& out) {
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::parse_error& e) {
        Log::ErrorF("{}: malformed JSON: {}", path, e.what());
        return false;
    }
}

Asset* Assets::LoadAsset(const std::string& path) {
    Cache& c = TheCache();
    if (auto it = c.assets.find(path); it != c.assets.end()) return it->second.get();
    if (c.failedAssets.count(path)) return nullptr;
    std::string text;
    Json j;
    if (!ReadText(path, text) || !ParseJson(path, text, j)) {
        c.failedAssets[path] = true;
        return nullptr;
    }
    LoadContext ctx(path);
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        ctx.Error("a data asset needs a \"type\"");
        c.failedAssets[path] = true;
        return nullptr;
    }
    const std::string type = j["type"].get<std::string>();
    const AssetRegistry::Entry* entry = AssetRegistry::Find(type);
    if (!entry) {
        ctx.Push("type");
        ctx.Error("unknown asset type \"" + type + "\"");
        c.failedAssets[path] = true;
        return nullptr;
    }
    std::unique_ptr<Asset> asset = entry->create();
    asset->path = path;
    asset->name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : FileStem(path);
    Asset* raw = asset.get();
    c.assets[path] = std::move(asset);  // before the fields, so that cycles end
    if (auto f = j.find("fields"); f != j.end()) {
        ctx.Push("fields");
        entry->readFields(*raw, *f, ctx);
        ctx.Pop();
    }
    ctx.ResolveReferences();
    raw->OnLoaded();
    return raw;
}

const Template* Assets::LoadTemplate(const std::string& path) {
    Cache& c = TheCache();
    if (auto it = c.templates.find(path); it != c.templates.end()) return it->second.get();
    if (c.failedTemplates.count(path)) return nullptr;
    std::string text;
    auto t = std::make_unique<Template>();
    if (!ReadText(path, text) || !ParseJson(path, text, t->root)) {
        c.failedTemplates[path] = true;
        return nullptr;
    }
    if (!t->root.is_object()) {
        Log::ErrorF("{}: a template must be one object", path);
        c.failedTemplates[path] = true;
        return nullptr;
    }
    t->path = path;
    const Template* raw = t.get();
    c.templates[path] = std::move(t);
    return raw;
}

void Assets::Unload() {
    Cache& c = TheCache();
    c.assets.clear();
    c.failedAssets.clear();
    c.templates.clear();
    c.failedTemplates.clear();
}

GameObject* Instantiate(const Template* source, Transform* parent) {
    if (!source) {
        Log::Error("Instantiate: the template is missing");
        return nullptr;
    }
    LoadContext ctx(source->path);
    return BuildTree(source->root, parent, ctx, false, nullptr, nullptr);
}

GameObject* Instantiate(const Template* source, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    if (!source) {
        Log::Error("Instantiate: the template is missing");
        return nullptr;
    }
    LoadContext ctx(source->path);
    // Position and rotation are world values, as when instantiating at a point.
    Vector3 p = parent ? parent->InverseTransformPoint(position) : position;
    Quaternion r = parent ? glm::normalize(glm::inverse(parent->rotation()) * rotation) : rotation;
    return BuildTree(source->root, parent, ctx, false, &p, &r);
}

GameObject* InstantiateNode(const Json& node, Transform* parent, const std::string& file) {
    LoadContext ctx(file);
    if (!node.is_object()) {
        ctx.Error("expected an object");
        return nullptr;
    }
    return BuildTree(node, parent, ctx, false, nullptr, nullptr);
}

bool SceneLoader::Load(const std::string& path) {
    std::string text;
    Json j;
    if (!Assets::ReadText(path, text) || !Assets::ParseJson(path, text, j)) return false;
    LoadContext ctx(path);
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        ctx.Error("a scene needs an \"objects\" array");
        return false;
    }
    World& w = World::Current();
    ctx.world = &w;
    ctx.root = nullptr;
    std::vector<Ref<GameObject>> roots;
    const Json& objects = j["objects"];
    ctx.Push("objects");
    for (size_t i = 0; i < objects.size(); ++i) {
        ctx.Push(i);
        if (!objects[i].is_object()) {
            ctx.Error("expected an object");
        } else {
            GameObject* r = w.CreateStaged("GameObject");
            BuildInto(r, objects[i], ctx, 0);
            roots.emplace_back(r);
        }
        ctx.Pop();
    }
    ctx.Pop();
    ctx.ResolveReferences();
    activeScene = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : FileStem(path);
    // A root's Awake may destroy another root: hold them by Ref.
    for (auto& r : roots)
        if (GameObject* g = r.Get()) w.EndStaging(g, nullptr, false);
    return true;
}

const std::string& SceneLoader::ActiveSceneName() { return activeScene; }

bool FieldCodec<const Template*>::Read(const Json& j, const Template*& out, LoadContext& ctx) {
    out = nullptr;
    if (j.is_null()) return true;
    if (!j.is_string()) {
        ctx.Error("expected a template path");
        return false;
    }
    out = Assets::LoadTemplate(j.get<std::string>());
    if (!out) {
        ctx.Error("missing template \"" + j.get<std::string>() + "\"");
        return false;
    }
    return true;
}

}  // namespace engine
