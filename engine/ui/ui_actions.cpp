#include "engine/ui/ui_actions.h"

#include <vector>

namespace engine {
namespace {

struct Entry {
    std::type_index type;
    std::string name;
    std::function<bool(Component&)> call;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

void PersistentCall::Reflect(TypeBuilder<PersistentCall>& t) {
    t.Field("target", &PersistentCall::target).Field("method", &PersistentCall::method);
}

void UIActions::Add(std::type_index type, std::string name, std::function<bool(Component&)> call) {
    for (Entry& e : Entries())
        if (e.type == type && e.name == name) {
            e.call = std::move(call);
            return;
        }
    Entries().push_back(Entry{type, std::move(name), std::move(call)});
}

bool UIActions::IsRegistered(std::string_view name) {
    for (const Entry& e : Entries())
        if (e.name == name) return true;
    return false;
}

int UIActions::Invoke(GameObject& target, std::string_view name) {
    Ref<GameObject> guard(&target);
    int called = 0;
    for (size_t i = 0; guard && i < target.components().size(); ++i) {
        Component* c = target.components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        for (const Entry& e : Entries())
            if (e.name == name && e.type == std::type_index(typeid(*c))) {
                if (e.call(*c)) ++called;
                break;
            }
    }
    return called;
}

}  // namespace engine
