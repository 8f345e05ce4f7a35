#pragma once
// A scene object: a name, an active flag, a layer, a Transform and its components.
// Objects live in a World (World::Current() unless given); Destroy takes effect at the end of
// the frame, DestroyImmediate at once.

#include "engine/core/component.h"
#include "engine/core/transform.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;

class GameObject : public Object {
public:
    // A new active object at the origin, under parent (or a scene root).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    static GameObject* Create(World& world, std::string name, Transform* parent = nullptr);

    ~GameObject() override;

    Transform& transform() { return xform; }
    const Transform& transform() const { return xform; }
    World& world() const { return *ownerWorld; }

    bool activeSelf() const { return selfActive; }
    bool activeInHierarchy() const { return hierarchyActive; }
    void SetActive(bool value);

    int layer = 0;
    std::string tag;

    // True from Destroy until the object is gone.
    bool IsDestroying() const { return destroying; }

    template <typename T, typename... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        AddComponent(std::move(c), HookMaskOf<T>());
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component, uint32_t hookMask);

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : comps)
            if (!c->isDestroying)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : comps)
            if (!c->isDestroying)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // Depth first, this object first. Inactive objects are skipped unless includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !hierarchyActive) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : xform.Children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !hierarchyActive) return;
        GetComponents<T>(out);
        for (Transform* child : xform.Children()) child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = &xform; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return comps; }

    // Created objects under a template being built stay dormant (inactive in the hierarchy,
    // no Awake) until the build finishes; see World::BeginStaging.
    bool IsStaged() const { return staged; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    GameObject(World& world, std::string name);

    void RecomputeActivation();
    void PropagateActivation(bool nowActive);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);

    World* ownerWorld;
    Transform xform;
    std::vector<std::unique_ptr<Component>> comps;
    bool selfActive = true;
    bool hierarchyActive = false;
    bool staged = false;
    bool destroying = false;
    bool dontDestroyOnLoad = false;
    int worldIndex = -1;
};

void Destroy(GameObject* object);
void Destroy(Component* component);
void DestroyImmediate(GameObject* object);
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
