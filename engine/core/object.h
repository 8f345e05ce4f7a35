#pragma once
// Base of everything that can be destroyed while others still point at it. Each object holds a
// slot in a generation table; a Ref remembers slot and generation and reads null once the
// generation moves on (the object was destroyed).

#include <cstdint>
#include <string>

namespace engine {

struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;

    ObjectId id() const { return objectId; }
    // False from the moment the object is torn down.
    bool IsAlive() const { return IsAlive(objectId); }
    static bool IsAlive(ObjectId id);
    // Number of live objects, for leak checks in tests.
    static int LiveCount();

private:
    ObjectId objectId;
};

// A reference that reads null once its target is destroyed. T derives from Object.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Set(target); }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) { Set(other.Get()); }

    Ref& operator=(T* target) {
        Set(target);
        return *this;
    }

    T* Get() const { return (ptr && Object::IsAlive(oid)) ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    void Reset() {
        ptr = nullptr;
        oid = {};
    }

private:
    void Set(T* target) {
        ptr = target;
        oid = target ? static_cast<const Object*>(target)->id() : ObjectId{};
    }
    T* ptr = nullptr;
    ObjectId oid;
};

}  // namespace engine
