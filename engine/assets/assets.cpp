/*
 * Turns JSON files from the assets folder into cached data assets, cached templates and live
 * object trees. A file is path-checked, read and parsed the same way whichever kind is wanted, and
 * its shape then decides whether the caller can use it. BuildInto fills staged objects, recursing
 * through nested templates and children; references are resolved once the tree exists, and
 * EndStaging comes last so that nothing wakes half built. Assets and templates, failures included,
 * stay cached by path until Unload. Types are looked up by name in the registries, so they must be
 * registered before a file that uses them is loaded.
 */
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

// Built on the first call, so a type can be registered during static initialisation whichever
// source file is initialised first.
std::vector<AssetRegistry::Entry>& AssetTypes() {
    static std::vector<AssetRegistry::Entry> entries;
    return entries;
}

// A failed load is remembered with its reason, so that every field naming the file can say why.
struct Cache {
    // Keyed by the path exactly as written: "data/a.json" and "data/./a.json" make two entries and
    // two separate objects.
    std::map<std::string, std::unique_ptr<Asset>> assets;
    std::map<std::string, std::string> failedAssets;
    // Held by pointer so that a template's address stays the same while the map grows; BuildInto
    // compares these addresses to detect a template inside itself.
    std::map<std::string, std::unique_ptr<Template>> templates;
    std::map<std::string, std::string> failedTemplates;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Empty until SetLayerNameResolver is called. Test it before use, as ApplyHeader does: calling an
// empty std::function throws.
std::function<int(std::string_view)>& LayerResolver() {
    static std::function<int(std::string_view)> resolver;
    return resolver;
}

// Keeps its old value when a scene is refused, since LoadSceneFile writes it only after its last
// early return.
std::string activeScene;
int sceneLoads = 0;
int sceneFailures = 0;

// Declared ahead because SceneLoader::Load calls it from above the definition.
bool LoadSceneFile(const std::string& path);

// Asset paths are relative to the assets folder and stay inside it.
bool SafeAssetPath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    // Compares whole parts, so ".." counts only when it stands alone between slashes:
    // "ui/../a.json" gives "ui", then "..", and is refused, while "ui/a..b.json" gives "ui" and
    // "a..b.json" and passes.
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

// Cuts the folders off before looking for the dot, so a dot in a folder name does no harm. Just
// the last extension goes: "data/ship.v2.json" becomes "ship.v2.json", then "ship.v2".
std::string FileStem(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// Keys an authored object may carry; "comment" is for authors and ignored. Anything else is a
// typo or a file of another kind, and is reported rather than skipped in silence.
bool CheckKeys(const Json& object, std::initializer_list<std::string_view> known, LoadContext& ctx) {
    // The argument must be a JSON object, because key() throws on array elements. Each unknown key
    // gets its own error, and the callers in this file carry on whatever the result, so a typo
    // does not stop the known keys from loading.
    bool ok = true;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == "comment") continue;
        if (std::find(known.begin(), known.end(), it.key()) != known.end()) continue;
        ctx.Push(it.key());
        ctx.Error("unknown key \"" + it.key() + "\"");
        ctx.Pop();
        ok = false;
    }
    return ok;
}

// Must match the keys that BuildInto and its helpers read: a new node key missing from this list
// would work but be reported as unknown wherever it is used.
const std::initializer_list<std::string_view> NODE_KEYS = {"name",  "active",     "layer",    "tag",      "position", "rotation",
                                                           "scale", "components", "children", "template", "overrides"};

// What a parsed file is, by its shape: a scene lists "objects", a data asset names its "type",
// anything else is an object node (a template).
enum class FileKind { Template, DataAsset, Scene };

// The order of the tests matters: a file with both "objects" and "type" counts as a scene. An
// array or a bare number ends up as Template, so callers that need an object must check that
// themselves.
FileKind KindOf(const Json& j) {
    if (j.is_object() && j.contains("objects")) return FileKind::Scene;
    if (j.is_object() && j.contains("type")) return FileKind::DataAsset;
    return FileKind::Template;
}

// The article is part of the text because the result is dropped into sentences such as "it is a
// scene, not a data asset".
const char* KindName(FileKind k) {
    switch (k) {
        case FileKind::Template: return "a template";
        case FileKind::DataAsset: return "a data asset";
        case FileKind::Scene: return "a scene";
    }
    return "";
}

// Reads and parses path; on failure `why` says what went wrong (already logged).
bool ReadJsonFile(const std::string& path, Json& out, std::string& why) {
    std::string text;
    if (!Assets::ReadText(path, text)) {
        // ReadText returns the same false for a refused path and for a file that will not open, so
        // the path is checked again to tell them apart.
        why = SafeAssetPath(path) ? "cannot open the file" : "not a path inside the assets folder";
        return false;
    }
    if (!Assets::ParseJson(path, text, out)) {
        why = "malformed JSON";
        return false;
    }
    return true;
}

// Each setter runs only after a successful read, so a key that is absent or malformed leaves the
// value the nested template gave, or the default.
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

// Touches only what the node mentions, which lets a node rename a template instance and still keep
// the template's layer and tag.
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
        int number = -1;
        // A number outside the range, such as 32, fails this test, is not a string either, and so
        // reaches the last branch with its "0-31" message.
        if (it->is_number() && NumberFits(*it, number) && number >= 0 && number < 32) {
            g->layer = number;
        } else if (it->is_string()) {
            // With no resolver set, a name yields -1 and is reported as unknown; the object keeps
            // the layer it had.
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
    if (auto it = node.find("tag"); it != node.end()) {
        if (it->is_string())
            g->tag = it->get<std::string>();
        else {
            ctx.Push("tag");
            ctx.Error("expected a string");
            ctx.Pop();
        }
    }
    ApplyTransform(g, node, ctx);
}

// AddChildren and BuildInto call each other, so one of them has to be declared first.
void BuildInto(GameObject* g, const Json& node, LoadContext& ctx, int depth);

// "overrides": [{"path": "Child/Path", "type": "Component", "fields": {...}}] sets fields of a
// component that a nested template already made (path relative to this node, "" for itself).
void ApplyOverrides(GameObject* g, const Json& node, LoadContext& ctx) {
    // Runs before AddComponents and AddChildren, so it finds what the nested template made and not
    // what this node adds itself.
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
        if (!o.is_object()) {
            ctx.Error("expected an override {\"path\", \"type\", \"fields\"}");
            ctx.Pop();
            continue;
        }
        CheckKeys(o, {"path", "type", "fields"}, ctx);
        // Skips the override instead of falling back to an empty path, which would aim its fields
        // at this node.
        if (o.contains("path") && !o["path"].is_string()) {
            ctx.Push("path");
            ctx.Error("expected a path to an object");
            // Two Pops, one for "path" and one for the index: continue bypasses the Pop at the end
            // of the loop, and an unbalanced context would give later errors a wrong position.
            ctx.Pop();
            ctx.Pop();
            continue;
        }
        std::string path = o.contains("path") ? o["path"].get<std::string>() : std::string();
        Transform* target = path.empty() ? &g->transform() : g->transform().Find(path);
        const ComponentRegistry::Entry* entry =
            o.contains("type") && o["type"].is_string() ? ComponentRegistry::Find(o["type"].get<std::string>()) : nullptr;
        Component* comp = nullptr;
        if (target && entry) {
            // The first component on the target made by this registry entry.
            std::unique_ptr<Component> probe = entry->create();
            // typeid on the object gives its dynamic type, so the match is exact: a component of a
            // derived class is passed over. With two components of the same type on the target,
            // the second cannot be reached.
            const std::type_info& wanted = typeid(*probe);
            for (const auto& c : target->gameObject().components())
                if (typeid(*c) == wanted) {
                    comp = c.get();
                    break;
                }
        }
        // Keep this order. The third message reads "type" as a string, which holds only because a
        // found entry proves that the key is there and is a string.
        if (!target)
            ctx.Error("no object at \"" + path + "\"");
        else if (!entry)
            ctx.Error("an override needs a known component \"type\"");
        else if (!comp)
            ctx.Error("object \"" + path + "\" has no " + o["type"].get<std::string>());
        else if (auto f = o.find("fields"); f != o.end()) {
            ctx.Push("fields");
            // Uses the context of the file that holds the override, not the nested template's, so
            // errors name the file the author has to edit.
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
        // One bad entry costs only itself: it is reported with its index and the rest of the array
        // still loads.
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            ctx.Error("a component needs a \"type\"");
            ctx.Pop();
            continue;
        }
        CheckKeys(c, {"type", "fields", "enabled"}, ctx);
        const std::string type = c["type"].get<std::string>();
        const ComponentRegistry::Entry* entry = ComponentRegistry::Find(type);
        if (!entry) {
            ctx.Error("unknown component type \"" + type + "\"");
            ctx.Pop();
            continue;
        }
        // Attached before its fields are read. The object is still staged, so the component does
        // not wake with default values.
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

// Children and nested templates share one count: if the root node (depth 0) uses a template, that
// template's root is at depth 1 and its children at depth 2.
constexpr int kMaxDepth = 64;

// Adds to the children the nested template already made. An entry with the same name as one of
// those makes another object; changing an existing one takes "overrides".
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
    CheckKeys(node, NODE_KEYS, ctx);
    // The order from here on is what makes overriding work: the template fills g first, then the
    // node's header, active flag and overrides replace what it set, and the node's own components
    // and children come last. Expanding the template later would undo the node's values.
    if (auto t = node.find("template"); t != node.end()) {
        ctx.Push("template");
        // Without a why argument LoadTemplate logs a file of the wrong kind itself. A remembered
        // failure logs nothing again, so the error below is then the only sign of where the path
        // is used.
        const Template* nested = t->is_string() ? Assets::LoadTemplate(t->get<std::string>()) : nullptr;
        if (!t->is_string()) ctx.Error("expected a template path");
        else if (!nested) ctx.Error("missing template \"" + t->get<std::string>() + "\"");
        ctx.Pop();
        // The nested templates being expanded on this thread, outermost first. If a nests b and b
        // nests a, instantiating a grows the list to b, then a, and the second b is refused; the
        // template passed to Instantiate is not on the list itself. Entries are popped when done,
        // so siblings may use the same template.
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
            // Must come before ApplyHeader and AddChildren below: the template's references are
            // resolved against the tree as the template made it, without this node's new name or
            // extra children.
            inner.ResolveReferences();
            building.pop_back();
        }
    }
    ApplyHeader(g, node, ctx);
    // Set while the tree is still staged, so a node marked inactive is already inactive when
    // EndStaging would wake it.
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

// Runs the whole life of a staged tree: create, fill, resolve, place, release. pos and rot are
// local to parent and replace what the root node says; null keeps the node's own values. They are
// applied before EndStaging so that Awake sees the final pose.
GameObject* BuildTree(const Json& node, Transform* parent, LoadContext& ctx, bool worldPose, const Vector3* pos, const Quaternion* rot) {
    World& w = World::Current();
    GameObject* root = w.CreateStaged("GameObject");
    ctx.root = root;
    ctx.world = &w;
    BuildInto(root, node, ctx, 0);
    // By now each object and component of the tree exists, so a reference may point to something
    // listed later in the file.
    ctx.ResolveReferences();
    if (pos) root->transform().SetLocalPosition(*pos);
    if (rot) root->transform().SetLocalRotation(*rot);
    w.EndStaging(root, parent, worldPose);
    return root;
}

}  // namespace

// Replaces any earlier resolver; passing an empty function turns layer names off again.
void SetLayerNameResolver(std::function<int(std::string_view)> resolver) { LayerResolver() = std::move(resolver); }

// A name already present has its entry replaced in place, so registering a type twice leaves one
// entry and the order unchanged.
void AssetRegistry::Add(Entry e) {
    auto& v = AssetTypes();
    for (auto& x : v)
        if (x.name == e.name) {
            x = std::move(e);
            return;
        }
    v.push_back(std::move(e));
}

// The result points into the vector, and adding another type may move its elements. Look the name
// up again after a registration instead of keeping the pointer.
const AssetRegistry::Entry* AssetRegistry::Find(std::string_view name) {
    for (const auto& x : AssetTypes())
        if (x.name == name) return &x;
    return nullptr;
}

// Creates a throwaway asset of each registered type so that fits can test it, usually with
// dynamic_cast; constructors of asset types therefore run here too. The fallback text is for a
// wanted type with no registered match.
std::string AssetRegistry::NamesOf(const std::function<bool(const Asset*)>& fits) {
    std::string names;
    for (const auto& x : AssetTypes()) {
        const std::unique_ptr<Asset> probe = x.create();
        if (!fits(probe.get())) continue;
        if (!names.empty()) names += " or ";
        names += x.name;
    }
    return names.empty() ? std::string("asset of another type") : names;
}

bool Assets::ReadText(const std::string& path, std::string& out) {
    if (!SafeAssetPath(path)) {
        Log::ErrorF("{}: not a path inside the assets folder", path);
        return false;
    }
    // The folder and the path are joined as they are, so assetsPath() must end in a separator.
    // Binary mode keeps line endings as they are in the file.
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
    // Every library error counts: a syntax error, and a number too large for a double (1e999),
    // which the library reports as out of range rather than as a parse error.
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::parse_error& e) {
        // This handler has to stay first: parse_error derives from Json::exception, and the
        // general handler would otherwise take it.
        Log::ErrorF("{}: malformed JSON: {}", path, e.what());
    } catch (const Json::exception& e) {
        // "number overflow parsing '1e999'": find the number to tell the author the line.
        const std::string what = e.what();
        std::string where;
        if (size_t a = what.find("parsing '"); a != std::string::npos) {
            const size_t start = a + 9, end = what.find('\'', start);
            const std::string token = end == std::string::npos ? std::string() : what.substr(start, end - start);
            if (size_t at = token.empty() ? std::string::npos : text.find(token); at != std::string::npos)
                where = fmt::format(" at line {}", 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        }
        Log::ErrorF("{}: malformed JSON{}: {}", path, where, what);
    }
    // A throwing parse leaves out untouched, so it is reset to null here and the caller cannot
    // mistake older content for this file's.
    out = Json();
    return false;
}

// Tries the cache, then the remembered failures, then the file. Both results last until Unload, so
// a file edited during the run is not read again before that.
Asset* Assets::LoadAsset(const std::string& path, std::string* why) {
    Cache& c = TheCache();
    if (auto it = c.assets.find(path); it != c.assets.end()) return it->second.get();
    auto fail = [&](std::string reason) -> Asset* {
        if (why) *why = reason;
        c.failedAssets[path] = std::move(reason);
        return nullptr;
    };
    // The stored reason is copied into fail's parameter before fail assigns to the same map entry.
    // Going through fail again also fills *why for this caller.
    if (auto it = c.failedAssets.find(path); it != c.failedAssets.end()) return fail(it->second);
    Json j;
    std::string reason;
    if (!ReadJsonFile(path, j, reason)) return fail(reason);
    LoadContext ctx(path);
    if (KindOf(j) != FileKind::DataAsset) {
        // The field that names the file reports it with its own position (the file itself may
        // be fine); a caller without a field gets the message here.
        std::string wrong = fmt::format("it is {}, not a data asset", KindName(KindOf(j)));
        if (!why) Log::ErrorF("{}: {}", path, wrong);
        return fail(std::move(wrong));
    }
    if (!j["type"].is_string()) {
        ctx.Push("type");
        ctx.Error("expected the name of an asset type");
        return fail("it names no asset type");
    }
    CheckKeys(j, {"type", "name", "fields"}, ctx);
    const std::string type = j["type"].get<std::string>();
    const AssetRegistry::Entry* entry = AssetRegistry::Find(type);
    if (!entry) {
        ctx.Push("type");
        ctx.Error("unknown asset type \"" + type + "\"");
        return fail("unknown asset type \"" + type + "\"");
    }
    std::unique_ptr<Asset> asset = entry->create();
    asset->path = path;
    asset->type = entry->name;
    asset->name = FileStem(path);
    if (auto n = j.find("name"); n != j.end()) {
        if (n->is_string())
            asset->name = n->get<std::string>();
        else {
            ctx.Push("name");
            ctx.Error("expected a string");
            ctx.Pop();
        }
    }
    // Kept because the map takes ownership on the next line. If a names b and b names a, reading
    // a's fields loads b, whose load of a finds this entry and gets the pointer. At that moment a
    // is only partly read, and b's OnLoaded runs before a's.
    Asset* raw = asset.get();
    c.assets[path] = std::move(asset);  // before the fields, so that cycles end
    // Bad fields are reported through ctx and do not undo the load: the asset stays cached and is
    // returned.
    if (auto f = j.find("fields"); f != j.end()) {
        ctx.Push("fields");
        entry->readFields(*raw, *f, ctx);
        ctx.Pop();
    }
    ctx.ResolveReferences();
    raw->OnLoaded();
    return raw;
}

// Keeps only the parsed JSON. Component types and nested templates are not looked up until
// something instantiates it or asks what its root carries.
const Template* Assets::LoadTemplate(const std::string& path, std::string* why) {
    Cache& c = TheCache();
    if (auto it = c.templates.find(path); it != c.templates.end()) return it->second.get();
    auto fail = [&](std::string reason) -> const Template* {
        if (why) *why = reason;
        c.failedTemplates[path] = std::move(reason);
        return nullptr;
    };
    if (auto it = c.failedTemplates.find(path); it != c.failedTemplates.end()) return fail(it->second);
    auto t = std::make_unique<Template>();
    std::string reason;
    if (!ReadJsonFile(path, t->root, reason)) return fail(reason);
    // Comes before KindOf, which would take an array for a template.
    if (!t->root.is_object()) {
        Log::ErrorF("{}: a template must be one object", path);
        return fail("it is not one object");
    }
    if (KindOf(t->root) != FileKind::Template) {
        std::string wrong = fmt::format("it is {}, not a template", KindName(KindOf(t->root)));
        if (!why) Log::ErrorF("{}: {}", path, wrong);
        return fail(std::move(wrong));
    }
    // A template made of nothing is a damaged file: whatever instantiates it expects something.
    const Json& r = t->root;
    if (!r.contains("components") && !r.contains("children") && !r.contains("template")) {
        Log::ErrorF("{}: an empty template: no components, children or nested template", path);
        return fail("it is empty");
    }
    t->path = path;
    const Template* raw = t.get();
    c.templates[path] = std::move(t);
    return raw;
}

// Destroys the objects, so asset and template pointers handed out earlier dangle, including those
// stored in component fields. Registered types, the layer resolver and the scene counts stay.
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
    // BuildTree expects local values. World rotation is the parent's times the local one, so the
    // parent's inverse goes on the left: for a parent turned 90 degrees about Y and a wanted 120,
    // the local turn is 30. Normalizing removes rounding error from the product.
    Quaternion r = parent ? glm::normalize(glm::inverse(parent->rotation()) * rotation) : rotation;
    return BuildTree(source->root, parent, ctx, false, &p, &r);
}

// Bypasses the cache and LoadTemplate's checks, so a node with just a name is accepted here though
// a template file like that is refused.
GameObject* InstantiateNode(const Json& node, Transform* parent, const std::string& file) {
    LoadContext ctx(file);
    if (!node.is_object()) {
        ctx.Error("expected an object");
        return nullptr;
    }
    return BuildTree(node, parent, ctx, false, nullptr, nullptr);
}

bool SceneLoader::Load(const std::string& path) {
    // The conditional yields one of the two counters itself, not a copy, so the increment below
    // reaches the right one.
    const bool ok = LoadSceneFile(path);
    ++(ok ? sceneLoads : sceneFailures);
    return ok;
}

int SceneLoader::LoadCount() { return sceneLoads; }
int SceneLoader::FailureCount() { return sceneFailures; }

namespace {
bool LoadSceneFile(const std::string& path) {
    Json j;
    std::string reason;
    if (!ReadJsonFile(path, j, reason)) return false;
    LoadContext ctx(path);
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        // KindOf answers Template for anything it does not recognise, so the message names a kind
        // only when the file shows real signs of one; a file holding {} gets the plain text.
        const bool looksLikeTemplate = j.is_object() && (j.contains("components") || j.contains("children"));
        ctx.Error(KindOf(j) == FileKind::DataAsset || looksLikeTemplate
                      ? fmt::format("a scene needs an \"objects\" array (this is {})", KindName(KindOf(j)))
                      : std::string("a scene needs an \"objects\" array"));
        return false;
    }
    CheckKeys(j, {"name", "objects"}, ctx);
    // A scene with nothing in it would run an empty world: the file lost its content.
    if (j["objects"].empty()) {
        ctx.Push("objects");
        ctx.Error("a scene needs at least one object");
        return false;
    }
    World& w = World::Current();
    ctx.world = &w;
    // A scene has several roots, so there is no single one to resolve references against.
    ctx.root = nullptr;
    std::vector<Ref<GameObject>> roots;
    const Json& objects = j["objects"];
    ctx.Push("objects");
    // Builds the roots under one shared context and resolves nothing until the loop is done, so an
    // object may refer to a root further down the file.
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
    // Set before the roots wake, so an Awake that asks for the active scene gets the new name.
    activeScene = FileStem(path);
    if (auto n = j.find("name"); n != j.end()) {
        if (n->is_string())
            activeScene = n->get<std::string>();
        else {
            ctx.Push("name");
            ctx.Error("expected a string");
            ctx.Pop();
        }
    }
    // A root's Awake may destroy another root: hold them by Ref.
    for (auto& r : roots)
        if (GameObject* g = r.Get()) w.EndStaging(g, nullptr, false);
    return true;
}
}  // namespace

// Returns the live string, which the next scene load changes; copy it to keep the old name.
const std::string& SceneLoader::ActiveSceneName() { return activeScene; }

// JSON null is a valid value meaning no template: the read succeeds with out null, so success
// alone does not mean there is a template to use.
bool FieldCodec<const Template*>::Read(const Json& j, const Template*& out, LoadContext& ctx) {
    out = nullptr;
    if (j.is_null()) return true;
    if (!j.is_string()) {
        ctx.Error("expected a template path");
        return false;
    }
    std::string why;
    out = Assets::LoadTemplate(j.get<std::string>(), &why);
    if (!out) {
        ctx.Error(fmt::format("cannot use \"{}\" as a template: {}", j.get<std::string>(), why));
        return false;
    }
    return true;
}

// Looks at roots only, never at children. A null template carries nothing and gives false.
bool TemplateRootCarries(const Template* t, const std::function<bool(const Component*)>& fits) {
    // The root's own components, then those of the template it instantiates, and so on.
    for (int depth = 0; t && depth < 64; ++depth) {
        if (auto cs = t->root.find("components"); cs != t->root.end() && cs->is_array())
            for (const Json& c : *cs) {
                // Skips malformed or unknown entries without a message, since AddComponents
                // reports them when the template is instantiated.
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
                const ComponentRegistry::Entry* entry = ComponentRegistry::Find(c["type"].get<std::string>());
                if (!entry) continue;
                const std::unique_ptr<Component> probe = entry->create();
                if (fits(probe.get())) return true;
            }
        auto nested = t->root.find("template");
        // May read the nested file if it is not cached yet. A missing one gives null and ends the
        // loop; a template that nests itself would go round forever without the limit of 64.
        t = nested != t->root.end() && nested->is_string() ? Assets::LoadTemplate(nested->get<std::string>()) : nullptr;
    }
    return false;
}

}  // namespace engine
