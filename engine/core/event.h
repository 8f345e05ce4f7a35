#pragma once
// Multicast events with the semantics of the game's callback types:
//   event += Bind(this, &T::Method);   appends (duplicates allowed)
//   event -= Bind(this, &T::Method);   removes the last equal handler (same instance, same method)
//   event.Invoke(args...);             runs the handlers as they were when raised, in order
// Handlers whose target object has been destroyed are skipped. A plain lambda may be added too;
// it can only be removed by Clear() (it has no identity to compare).

#include "engine/core/object.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

template <typename... Args>
class Delegate {
public:
    Delegate() = default;
    // Anonymous handler (no identity).
    template <typename F>
        requires std::is_invocable_v<F&, Args...> && (!std::is_same_v<std::decay_t<F>, Delegate>)
    Delegate(F&& f) : fn(std::forward<F>(f)) {}
    // Free function: its address is its identity.
    Delegate(void (*f)(Args...)) : fn(f) {
        hasIdentity = true;
        std::memcpy(method.data(), &f, sizeof(f));
    }

    template <typename T>
    static Delegate Member(T* instance, void (T::*m)(Args...)) {
        Delegate d;
        d.fn = [instance, m](Args... a) { (instance->*m)(std::forward<Args>(a)...); };
        d.instance = instance;
        d.hasIdentity = true;
        static_assert(sizeof(m) <= sizeof(method));
        std::memcpy(d.method.data(), &m, sizeof(m));
        if constexpr (std::is_base_of_v<Object, T>) {
            d.target = static_cast<Object*>(instance)->id();
            d.checkTarget = true;
        }
        return d;
    }

    bool SameAs(const Delegate& o) const {
        return hasIdentity && o.hasIdentity && instance == o.instance && method == o.method;
    }
    bool TargetAlive() const { return !checkTarget || Object::IsAlive(target); }
    explicit operator bool() const { return static_cast<bool>(fn); }
    void operator()(Args... a) const {
        if (fn && TargetAlive()) fn(std::forward<Args>(a)...);
    }

private:
    template <typename...>
    friend class Event;
    std::function<void(Args...)> fn;
    const void* instance = nullptr;
    std::array<unsigned char, 16> method{};
    bool hasIdentity = false;
    bool checkTarget = false;
    ObjectId target;
};

template <typename T, typename... Args>
Delegate<Args...> Bind(T* instance, void (T::*m)(Args...)) {
    return Delegate<Args...>::Member(instance, m);
}

template <typename... Args>
class Event {
public:
    using DelegateType = Delegate<Args...>;

    Event& operator+=(DelegateType d) {
        if (!d) return *this;
        auto next = handlers ? std::make_shared<List>(*handlers) : std::make_shared<List>();
        next->push_back(std::move(d));
        handlers = std::move(next);
        return *this;
    }

    Event& operator-=(const DelegateType& d) {
        if (!handlers) return *this;
        for (size_t i = handlers->size(); i-- > 0;) {
            if ((*handlers)[i].SameAs(d)) {
                auto next = std::make_shared<List>(*handlers);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                handlers = next->empty() ? nullptr : std::move(next);
                break;
            }
        }
        return *this;
    }

    // Raises the event. Changes made by handlers apply from the next raise on.
    void Invoke(Args... a) const {
        std::shared_ptr<const List> snapshot = handlers;
        if (!snapshot) return;
        for (const auto& h : *snapshot) {
            if (h.TargetAlive()) h.fn(a...);
        }
    }
    void operator()(Args... a) const { Invoke(a...); }

    void Clear() { handlers.reset(); }
    bool IsEmpty() const { return !handlers || handlers->empty(); }
    int Count() const { return handlers ? static_cast<int>(handlers->size()) : 0; }
    explicit operator bool() const { return !IsEmpty(); }

private:
    using List = std::vector<DelegateType>;
    std::shared_ptr<const List> handlers;
};

}  // namespace engine
