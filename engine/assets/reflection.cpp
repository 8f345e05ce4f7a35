/*
 * Turns JSON values into typed fields and turns path strings into links between objects. Codecs
 * check a value, write the field only once the whole value has passed, and report failures through
 * the LoadContext, whose key stack supplies the location. Object references take two steps:
 * reading queues a resolver, and ResolveReferences runs the queue later, so it must be called
 * after the objects exist and while the fields being filled are still at the same address. The
 * component registry is a process-wide list searched by name.
 */
#include "engine/assets/reflection.h"

#include "engine/core/world.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace engine {

// ---- LoadContext ----

std::string LoadContext::Path() const {
    // Keys "objects" and "0" give "/objects/0"; an empty stack gives "/".
    std::string p;
    for (const auto& s : stack) {
        p.push_back('/');
        p += s;
    }
    return p.empty() ? "/" : p;
}

void LoadContext::Push(std::string_view key) { stack.emplace_back(key); }
void LoadContext::Push(size_t index) { stack.push_back(std::to_string(index)); }
void LoadContext::Pop() {
    if (!stack.empty()) stack.pop_back();
}

void LoadContext::Error(std::string_view message) {
    ++errors;
    Log::ErrorF("{}: {}: {}", file, Path(), message);
}

void LoadContext::Defer(std::string path, std::string expected, std::function<bool(GameObject*)> resolve) {
    // Path() is taken now because the stack will have been popped by the time the reference is
    // resolved.
    deferred.push_back({std::move(path), Path(), std::move(expected), std::move(resolve)});
}

// With a root set, paths are relative to it; otherwise the first segment picks a root object of
// the world and the rest is searched below it. "Dock/Crane/Hook" splits into "Dock" and
// "Crane/Hook"; without a slash, the whole path is the root's name.
GameObject* LoadContext::Lookup(std::string_view path) const {
    if (root) {
        if (path.empty() || path == ".") return root;
        Transform* t = root->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    // Scene: the first name is a root object.
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    World& w = world ? *world : World::Current();
    for (GameObject* r : w.roots()) {
        if (r->name != first) continue;
        if (rest.empty()) return r;
        // No return on a miss: another root with the same name may still contain the rest of the
        // path.
        if (Transform* t = r->transform().Find(rest)) return &t->gameObject();
    }
    return nullptr;
}

void LoadContext::ResolveReferences() {
    std::vector<Deferred> todo;
    // Emptying the member first means each reference runs once, and one deferred by a resolver
    // lands in the fresh list instead of growing the vector being iterated.
    todo.swap(deferred);
    for (auto& d : todo) {
        GameObject* g = Lookup(d.path);
        // Called even when the lookup gave null, since the resolver also decides what the field
        // holds then.
        bool ok = d.resolve(g);
        if (!ok) {
            ++errors;
            if (!g)
                Log::ErrorF("{}: {}: no object at \"{}\"", file, d.jsonPath, d.path);
            else
                Log::ErrorF("{}: {}: object \"{}\" has no {} of the field's type", file, d.jsonPath, d.path, d.expected);
        }
    }
}

// ---- registry ----

namespace {
std::vector<ComponentRegistry::Entry>& Components() {
    static std::vector<ComponentRegistry::Entry> entries;
    return entries;
}
}  // namespace

// A repeated name replaces the entry in place and keeps its position. A new name may reallocate
// the vector, so a pointer from Find should not be kept across registrations.
void ComponentRegistry::Add(Entry e) {
    auto& v = Components();
    for (auto& x : v)
        if (x.name == e.name) {
            x = std::move(e);
            return;
        }
    v.push_back(std::move(e));
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view name) {
    for (const auto& x : Components())
        if (x.name == name) return &x;
    return nullptr;
}

std::string ComponentRegistry::NameWhere(const std::function<bool(const Component*)>& fits) {
    for (const auto& x : Components()) {
        // Type tests need a real object, so a temporary component is built for each entry until
        // one fits; the constructors run as a side effect.
        const std::unique_ptr<Component> probe = x.create();
        if (fits(probe.get())) return x.name;
    }
    return "component of the expected type";
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& x : Components()) names.push_back(x.name);
    return names;
}

// ---- codecs ----

bool FieldCodec<bool>::Read(const Json& j, bool& out, LoadContext& ctx) {
    if (j.is_boolean()) {
        out = j.get<bool>();
        return true;
    }
    ctx.Error("expected true or false");
    return false;
}

bool FieldCodec<std::string>::Read(const Json& j, std::string& out, LoadContext& ctx) {
    if (j.is_string()) {
        out = j.get<std::string>();
        return true;
    }
    ctx.Error("expected a string");
    return false;
}

namespace {
// Accepts an array of minCount to maxCount numbers, or an object whose one-letter keys index into
// `keys`. Work happens in v, so a failure leaves `out` untouched. Neither maxCount nor the length
// of `keys` may exceed 4, and the object form reads and writes one float of `out` per key.
bool ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, const char* keys, LoadContext& ctx) {
    const std::string expected = ExpectedNumber<float>();
    if (j.is_array() && j.size() >= minCount && j.size() <= maxCount) {
        float v[4] = {};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!NumberFits(j[i], v[i])) {
                ctx.Push(i);
                ctx.Error(expected);
                ctx.Pop();
                return false;
            }
        }
        std::copy(v, v + j.size(), out);
        return true;
    }
    if (j.is_object() && !j.empty()) {
        // Only the named components, each a number; the others keep their values.
        const size_t n = std::strlen(keys);
        float v[4] = {};
        std::copy(out, out + n, v);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            // strchr would also match the terminating zero, hence the key[0] test. With "xyz", key
            // "z" gives offset 2 and so fills v[2].
            const char* k = key.size() == 1 && key[0] ? std::strchr(keys, key[0]) : nullptr;
            ctx.Push(key);
            const bool ok = k && NumberFits(*it, v[k - keys]);
            if (!ok) ctx.Error(k ? expected : fmt::format("unknown component \"{}\" (expected one of \"{}\")", key, keys));
            ctx.Pop();
            if (!ok) return false;
        }
        std::copy(v, v + n, out);
        return true;
    }
    ctx.Error(minCount == maxCount ? fmt::format("expected an array of {} numbers", minCount)
                                   : fmt::format("expected an array of {}-{} numbers", minCount, maxCount));
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool FieldCodec<Vector2>::Read(const Json& j, Vector2& out, LoadContext& ctx) {
    // Starting from the current value lets {"y": 3} change y alone.
    float v[2] = {out.x, out.y};
    if (!ReadFloats(j, v, 2, 2, "xy", ctx)) return false;
    out = {v[0], v[1]};
    return true;
}

bool FieldCodec<Vector3>::Read(const Json& j, Vector3& out, LoadContext& ctx) {
    if (j.is_number()) {  // a uniform value, handy for scales
        float v = 0;
        if (!NumberFits(j, v)) {
            ctx.Error(ExpectedNumber<float>());
            return false;
        }
        out = Vector3(v);
        return true;
    }
    float v[3] = {out.x, out.y, out.z};
    if (!ReadFloats(j, v, 3, 3, "xyz", ctx)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool FieldCodec<Vector4>::Read(const Json& j, Vector4& out, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            float c[4] = {0, 0, 0, 1};
            // Each step reads two digits after the '#': "#ff8000" gives 255/255, 128/255 and
            // 0/255, and alpha keeps its initial 1 because there is no fourth pair.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    ctx.Error("bad colour \"" + s + "\"");
                    return false;
                }
                c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            out = {c[0], c[1], c[2], c[3]};
            return true;
        }
        ctx.Error("bad colour \"" + s + "\"");
        return false;
    }
    float v[4] = {out.x, out.y, out.z, 1.0f};
    if (j.is_object()) {
        const char keys[] = {'r', 'g', 'b', 'a', 0};
        // Reads straight into the vector, which relies on x, y, z and w lying next to each other
        // in memory.
        if (j.contains("x")) return ReadFloats(j, &out.x, 4, 4, "xyzw", ctx);
        if (!ReadFloats(j, v, 3, 4, keys, ctx)) return false;
    } else if (!ReadFloats(j, v, 3, 4, "rgba", ctx)) {
        return false;
    }
    out = {v[0], v[1], v[2], j.is_array() && j.size() == 3 ? 1.0f : v[3]};
    return true;
}

bool FieldCodec<Quaternion>::Read(const Json& j, Quaternion& out, LoadContext& ctx) {
    if (j.is_object() && j.contains("w")) {
        float v[4] = {0, 0, 0, 1};
        if (!ReadFloats(j, v, 4, 4, "xyzw", ctx)) return false;
        // The array is in x, y, z, w order while the constructor takes w first.
        out = glm::normalize(Quaternion(v[3], v[0], v[1], v[2]));
        return true;
    }
    // Omitted angles count as 0 rather than keeping the present rotation: {"y": 90} means (0, 90,
    // 0).
    float e[3] = {0, 0, 0};
    if (!ReadFloats(j, e, 3, 3, "xyz", ctx)) return false;
    out = math::Euler(e[0], e[1], e[2]);
    return true;
}

// False covers both a null value, which is legal and logs nothing, and a wrong type, which is
// logged. Callers tell them apart by returning j.is_null().
bool ReadReferencePath(const Json& j, std::string& path, LoadContext& ctx) {
    if (j.is_null()) return false;
    if (!j.is_string()) {
        ctx.Error("expected a path to an object");
        return false;
    }
    path = j.get<std::string>();
    return true;
}

}  // namespace engine
