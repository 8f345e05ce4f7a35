/*
 * Keeps each object's effective activation in step with its own flag, its parent's state, staging
 * and destruction, and runs the component callbacks that a change calls for. A change passes
 * through the object's own components first, then to its children, which each recompute their
 * state. Callbacks run in the middle of this walk and can alter the state it depends on, so flags
 * are set before calls and tested again after them.
 */
#include "engine/core/game_object.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string n) : ownerWorld(&world), xform(this) { name = std::move(n); }

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) { return World::Current().CreateObject(std::move(name), parent, false); }

GameObject* GameObject::Create(World& world, std::string name, Transform* parent) {
    return world.CreateObject(std::move(name), parent, false);
}

void GameObject::SetActive(bool value) {
    if (selfActive == value) return;
    selfActive = value;
    RecomputeActivation();
}

void GameObject::RecomputeActivation() {
    // A root counts as having an active parent. A child with selfActive true under an inactive
    // parent yields false, which equals its current state, so no callback fires until the parent
    // activates.
    bool should = selfActive && !staged && !destroying && (xform.parent() ? xform.parent()->gameObject().hierarchyActive : true);
    if (should != hierarchyActive) PropagateActivation(should);
}

void GameObject::PropagateActivation(bool nowActive) {
    // Set before any callback, because children read it through their parent when they recompute.
    hierarchyActive = nowActive;
    if (nowActive) {
        // Index loop: Awake may add components.
        for (size_t i = 0; i < comps.size(); ++i) {
            Component& c = *comps[i];
            if (c.isDestroying) continue;
            if (!c.wasAwoken) {
                // Marked first, so a reactivation from inside Awake cannot call it again.
                c.wasAwoken = true;
                c.Awake();
            }
            if (!hierarchyActive) return;  // Awake deactivated us
            // A nested walk started by a callback may have made this component live already.
            if (c.isEnabled && !c.isLive) ActivateComponent(c);
            if (!hierarchyActive) return;
        }
        for (size_t i = 0; i < xform.children.size(); ++i) {
            GameObject& child = xform.children[i]->gameObject();
            if (!hierarchyActive) return;
            child.RecomputeActivation();
        }
    } else {
        for (size_t i = 0; i < comps.size(); ++i) {
            Component& c = *comps[i];
            if (c.isLive) DeactivateComponent(c);
            // StartRoutine accepts a disabled component, so routines are stopped even for those
            // that are not live.
            ownerWorld->routines().StopAll(&c);
        }
        for (size_t i = 0; i < xform.children.size(); ++i) xform.children[i]->gameObject().RecomputeActivation();
    }
}

void GameObject::ActivateComponent(Component& c) {
    // Flag and registration precede OnEnable, so a component that disables itself there is
    // unregistered by the nested DeactivateComponent.
    c.isLive = true;
    ownerWorld->Register(c);
    if (!c.wasStarted) ownerWorld->QueueStart(c);
    c.OnEnable();
}

void GameObject::DeactivateComponent(Component& c) {
    c.isLive = false;
    ownerWorld->Unregister(c);
    c.OnDisable();
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component, uint32_t hookMask) {
    Component* c = component.get();
    c->owner = this;
    c->hooks = hookMask;
    comps.push_back(std::move(component));
    // On an inactive object Awake waits: the first activation finds wasAwoken false and calls it.
    if (hierarchyActive) {
        c->wasAwoken = true;
        c->Awake();
        if (hierarchyActive && c->isEnabled && !c->isLive && !c->isDestroying) ActivateComponent(*c);
    }
    return c;
}

void Destroy(GameObject* object) {
    if (object) object->world().Destroy(object);
}

void Destroy(Component* component) {
    if (component) component->world().Destroy(component);
}

void DestroyImmediate(GameObject* object) {
    if (object) object->world().DestroyImmediate(object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object) object->world().DontDestroyOnLoad(object);
}

}  // namespace engine
