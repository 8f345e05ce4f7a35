#pragma once
// Field reflection for components, data assets and plain records read from JSON.
//
// A class lists its authored fields in a static Reflect function:
//
//   struct PierBehavior : engine::Component {
//       float speed = 1;  engine::Ref<engine::Transform> dock;  const engine::Template* shipTemplate = nullptr;
//       static void Reflect(engine::TypeBuilder<PierBehavior>& t) {
//           t.Field("speed", &PierBehavior::speed).Field("dock", &PierBehavior::dock).Field("shipTemplate", &PierBehavior::shipTemplate);
//       }
//   };
//   // once, from the module's registration function:
//   engine::ComponentRegistry::Register<PierBehavior>("PierBehavior");
//
// Field types understood (see FieldCodec): bool, integers, float, double, std::string,
// Vector2/3/4, Quaternion (Euler degrees [x,y,z] or {"x","y","z","w"}), Color ([r,g,b(,a)] in
// 0..1 or "#rrggbb(aa)"), enums with EnumTraits (name or number), std::vector and std::array of
// any of these, plain structs with their own Reflect (a JSON object), data assets (Asset-derived
// T* from a path under assets/), templates (const Template* from a path), and references to
// objects or components inside the same file: GameObject*, Transform*, T* or Ref<T> for a
// Component T, written as a path relative to the template root ("Deck/Spawn"; "" or "." is the
// root itself; in a scene file the first name is a root object). References resolve after every
// object of the file exists.
//
// Every problem (unknown field, wrong type, missing object) is logged with the file and the JSON
// path and that field is skipped; loading goes on.

#include "engine/core/component.h"
#include "engine/core/enum_traits.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

using Json = nlohmann::json;

class Template;
class Asset;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumTraits<E>::names; };
template <typename E>
concept ValuedEnum = std::is_enum_v<E> && requires { EnumTraits<E>::values; };

template <typename E>
std::string_view EnumName(E value) {
    if constexpr (NamedEnum<E>) {
        auto i = static_cast<size_t>(value);
        if (i < std::size(EnumTraits<E>::names)) return EnumTraits<E>::names[i];
    } else if constexpr (ValuedEnum<E>) {
        for (const auto& [n, v] : EnumTraits<E>::values)
            if (v == static_cast<int>(value)) return n;
    }
    return {};
}

template <typename E>
bool EnumFromName(std::string_view name, E& out) {
    if constexpr (NamedEnum<E>) {
        for (size_t i = 0; i < std::size(EnumTraits<E>::names); ++i)
            if (EnumTraits<E>::names[i] == name) {
                out = static_cast<E>(i);
                return true;
            }
    } else if constexpr (ValuedEnum<E>) {
        for (const auto& [n, v] : EnumTraits<E>::values)
            if (n == name) {
                out = static_cast<E>(v);
                return true;
            }
    }
    return false;
}

// State of one file being read: where we are (for messages) and the references to resolve.
class LoadContext {
public:
    explicit LoadContext(std::string file) : file(std::move(file)) {}

    const std::string& File() const { return file; }
    // JSON path of the value being read, e.g. "/objects/0/components/1/fields/speed".
    std::string Path() const;
    void Push(std::string_view key);
    void Push(size_t index);
    void Pop();

    void Error(std::string_view message);      // logged as "FILE: PATH: message"
    int ErrorCount() const { return errors; }

    // A reference to resolve once every object exists. `resolve` gets the object the path
    // names (null when it names none) and returns false when the object is unsuitable
    // (the message then names the expected type).
    void Defer(std::string path, std::string expected, std::function<bool(GameObject*)> resolve);

    // Root used to resolve paths: a template root, or null for a scene (first segment = root name).
    GameObject* root = nullptr;
    World* world = nullptr;
    // Runs every deferred reference; logs those that fail.
    void ResolveReferences();

private:
    struct Deferred {
        std::string path, jsonPath, expected;
        std::function<bool(GameObject*)> resolve;
    };
    GameObject* Lookup(std::string_view path) const;
    std::string file;
    std::vector<std::string> stack;
    std::vector<Deferred> deferred;
    int errors = 0;
};

// Reads one JSON value into T. Returns false (after ctx.Error) when the value does not fit.
template <typename T, typename Enable = void>
struct FieldCodec;

// A field reader bound to a member of Owner.
template <typename Owner>
struct FieldInfo {
    std::string name;
    std::function<bool(Owner&, const Json&, LoadContext&)> read;
};

template <typename Owner>
class TypeBuilder {
public:
    template <typename Base, typename V>
    TypeBuilder& Field(std::string name, V Base::*member) {
        static_assert(std::is_base_of_v<Base, Owner>);
        fields.push_back({std::move(name), [member](Owner& o, const Json& j, LoadContext& ctx) {
                              return FieldCodec<V>::Read(j, static_cast<Base&>(o).*member, ctx);
                          }});
        return *this;
    }
    // Reads the fields a base class registered (call first).
    template <typename Base>
    TypeBuilder& Inherit() {
        TypeBuilder<Base> b;
        Base::Reflect(b);
        for (auto& f : b.fields)
            fields.push_back({f.name, [r = f.read](Owner& o, const Json& j, LoadContext& ctx) {
                                  return r(static_cast<Base&>(o), j, ctx);
                              }});
        return *this;
    }
    std::vector<FieldInfo<Owner>> fields;
};

template <typename T>
concept Reflectable = requires(TypeBuilder<T>& b) { T::Reflect(b); };

// Reads the JSON object `fields` into `target` with T's reflected fields.
// Unknown names and bad values are logged and skipped.
template <typename T>
void ReadFields(T& target, const Json& fields, LoadContext& ctx) {
    static const std::vector<FieldInfo<T>> table = [] {
        TypeBuilder<T> b;
        if constexpr (Reflectable<T>) T::Reflect(b);
        return b.fields;
    }();
    if (!fields.is_object()) {
        ctx.Error("expected an object of fields");
        return;
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        ctx.Push(it.key());
        bool found = false;
        for (const auto& f : table) {
            if (f.name != it.key()) continue;
            found = true;
            f.read(target, it.value(), ctx);
            break;
        }
        if (!found) ctx.Error("unknown field \"" + it.key() + "\"");
        ctx.Pop();
    }
}

// ---- component registry ----

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::function<std::unique_ptr<Component>()> create;
        uint32_t hooks = 0;
        std::function<void(Component&, const Json&, LoadContext&)> readFields;
    };

    template <typename T>
    static void Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        Entry e;
        e.name = name;
        e.create = [] { return std::make_unique<T>(); };
        e.hooks = HookMaskOf<T>();
        e.readFields = [](Component& c, const Json& j, LoadContext& ctx) { ReadFields(static_cast<T&>(c), j, ctx); };
        Add(std::move(e));
    }
    static const Entry* Find(std::string_view name);
    static std::vector<std::string> Names();
    // The registered name of C, or of the first registered type derived from it (messages).
    template <typename C>
    static std::string NameOf() {
        return NameWhere([](const Component* c) { return dynamic_cast<const C*>(c) != nullptr; });
    }
    static std::string NameWhere(const std::function<bool(const Component*)>& fits);

private:
    static void Add(Entry e);
};

// ---- codecs ----

template <>
struct FieldCodec<bool> {
    static bool Read(const Json& j, bool& out, LoadContext& ctx);
};
// Authored float values stay within this magnitude: beyond it float arithmetic in the game
// (sums with time, squares of distances) loses whole units or overflows. No shipped value is
// near it; 4294967296 or 1e300 in a float field is a typo or a damaged file.
inline constexpr double MAX_AUTHORED_FLOAT = 1e9;

// A JSON number read into T without wrapping, truncation or overflow. False when it does not
// fit (or is not a number); `out` is then untouched.
template <typename T>
bool NumberFits(const Json& j, T& out) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if constexpr (std::is_integral_v<T>) {
        using Lim = std::numeric_limits<T>;
        if (j.is_number_unsigned()) {
            const uint64_t u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(Lim::max())) return false;
            out = static_cast<T>(u);
            return true;
        }
        long long v = 0;
        if (j.is_number_integer()) {
            v = j.get<long long>();
        } else if (j.is_number_float()) {
            // 3.0 is an integer; 3.5, 1e300 and anything past 2^63 are not.
            const double d = j.get<double>();
            if (!(d >= -9.2e18 && d <= 9.2e18) || d != static_cast<double>(static_cast<long long>(d))) return false;
            v = static_cast<long long>(d);
        } else {
            return false;
        }
        if constexpr (std::is_unsigned_v<T>) {
            if (v < 0 || static_cast<unsigned long long>(v) > static_cast<unsigned long long>(Lim::max())) return false;
        } else {
            if (v < static_cast<long long>(Lim::min()) || v > static_cast<long long>(Lim::max())) return false;
        }
        out = static_cast<T>(v);
        return true;
    } else {
        if (!j.is_number()) return false;
        const double d = j.get<double>();
        if (!std::isfinite(d)) return false;
        if constexpr (std::is_same_v<T, float>)
            if (d > MAX_AUTHORED_FLOAT || d < -MAX_AUTHORED_FLOAT) return false;
        out = static_cast<T>(d);
        return true;
    }
}

// What NumberFits<T> accepts, for messages: "expected an integer from 0 to 255".
template <typename T>
std::string ExpectedNumber() {
    if constexpr (std::is_integral_v<T>)
        return fmt::format("expected an integer from {} to {}", +std::numeric_limits<T>::min(), +std::numeric_limits<T>::max());
    else if constexpr (std::is_same_v<T, float>)
        return fmt::format("expected a number from -{:g} to {:g}", MAX_AUTHORED_FLOAT, MAX_AUTHORED_FLOAT);
    else
        return "expected a finite number";
}

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const Json& j, T& out, LoadContext& ctx) {
        if (NumberFits(j, out)) return true;
        ctx.Error(ExpectedNumber<T>());
        return false;
    }
};
template <>
struct FieldCodec<std::string> {
    static bool Read(const Json& j, std::string& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector2> {
    static bool Read(const Json& j, Vector2& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector3> {
    static bool Read(const Json& j, Vector3& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Vector4> {  // also Color
    static bool Read(const Json& j, Vector4& out, LoadContext& ctx);
};
template <>
struct FieldCodec<Quaternion> {
    static bool Read(const Json& j, Quaternion& out, LoadContext& ctx);
};
template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(const Json& j, E& out, LoadContext& ctx) {
        if (j.is_number_integer()) {
            // With a name table, a number must be one of its values (it may index tables).
            std::underlying_type_t<E> v{};
            if (!NumberFits(j, v)) {
                ctx.Error(ExpectedNumber<std::underlying_type_t<E>>());
                return false;
            }
            if constexpr (NamedEnum<E> || ValuedEnum<E>) {
                if (EnumName(static_cast<E>(v)).empty()) {
                    ctx.Error("unknown value " + std::to_string(v));
                    return false;
                }
            }
            out = static_cast<E>(v);
            return true;
        }
        if (j.is_string() && EnumFromName(j.get<std::string>(), out)) return true;
        ctx.Error(j.is_string() ? "unknown value \"" + j.get<std::string>() + "\"" : std::string("expected an enum name or number"));
        return false;
    }
};
template <typename T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& out, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected an array");
            return false;
        }
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.Push(i);
            FieldCodec<T>::Read(j[i], out[i], ctx);
            ctx.Pop();
        }
        return true;
    }
};
template <typename T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static bool Read(const Json& j, std::array<T, N>& out, LoadContext& ctx) {
        if (!j.is_array() || j.size() != N) {
            ctx.Error("expected an array of " + std::to_string(N));
            return false;
        }
        for (size_t i = 0; i < N; ++i) {
            ctx.Push(i);
            FieldCodec<T>::Read(j[i], out[i], ctx);
            ctx.Pop();
        }
        return true;
    }
};
// Plain records with their own Reflect.
template <typename T>
struct FieldCodec<T, std::enable_if_t<Reflectable<T> && !std::is_base_of_v<Component, T> && !std::is_base_of_v<Asset, T>>> {
    static bool Read(const Json& j, T& out, LoadContext& ctx) {
        if (!j.is_object()) {
            ctx.Error("expected an object");
            return false;
        }
        ReadFields(out, j, ctx);
        return true;
    }
};

// References inside the file.
bool ReadReferencePath(const Json& j, std::string& path, LoadContext& ctx);

template <>
struct FieldCodec<GameObject*> {
    static bool Read(const Json& j, GameObject*& out, LoadContext& ctx) {
        out = nullptr;
        std::string path;
        if (!ReadReferencePath(j, path, ctx)) return j.is_null();
        ctx.Defer(path, "GameObject", [&out](GameObject* g) { out = g; return g != nullptr; });
        return true;
    }
};
template <>
struct FieldCodec<Transform*> {
    static bool Read(const Json& j, Transform*& out, LoadContext& ctx) {
        out = nullptr;
        std::string path;
        if (!ReadReferencePath(j, path, ctx)) return j.is_null();
        ctx.Defer(path, "Transform", [&out](GameObject* g) { out = g ? &g->transform() : nullptr; return g != nullptr; });
        return true;
    }
};
template <>
struct FieldCodec<Ref<GameObject>> {
    static bool Read(const Json& j, Ref<GameObject>& out, LoadContext& ctx) {
        out = nullptr;
        std::string path;
        if (!ReadReferencePath(j, path, ctx)) return j.is_null();
        ctx.Defer(path, "GameObject", [&out](GameObject* g) { out = g; return g != nullptr; });
        return true;
    }
};
template <typename T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Read(const Json& j, T*& out, LoadContext& ctx) {
        out = nullptr;
        std::string path;
        if (!ReadReferencePath(j, path, ctx)) return j.is_null();
        ctx.Defer(path, "component", [&out](GameObject* g) {
            out = g ? g->GetComponent<T>() : nullptr;
            return out != nullptr;
        });
        return true;
    }
};
template <typename T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool Read(const Json& j, Ref<T>& out, LoadContext& ctx) {
        out = nullptr;
        std::string path;
        if (!ReadReferencePath(j, path, ctx)) return j.is_null();
        ctx.Defer(path, "component", [&out](GameObject* g) {
            T* c = g ? g->GetComponent<T>() : nullptr;
            out = c;
            return c != nullptr;
        });
        return true;
    }
};

}  // namespace engine
