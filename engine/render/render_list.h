#pragma once
// Live-component lists for the scene renderer: a component joins in OnEnable and leaves in
// OnDisable (or its destructor), so a frame walks only what is visible, never the hierarchy.

#include <vector>

namespace engine {

template <typename T>
class RenderList {
public:
    static std::vector<T*>& Items() {
        static std::vector<T*> items;
        return items;
    }
    static void Add(T* t, int& index) {
        if (index >= 0) return;
        index = int(Items().size());
        Items().push_back(t);
    }
    static void Remove(int& index) {
        if (index < 0) return;
        auto& v = Items();
        T* last = v.back();
        v[size_t(index)] = last;
        last->renderListIndex = index;
        v.pop_back();
        index = -1;
    }
};

}  // namespace engine
