/*
 * Searches go root by root and parent before child, stopping at the first match and ignoring
 * active flags.
 */
#include "platform/core/find.h"

namespace br {
namespace {
void walk(GameObject* g, const std::function<void(GameObject*)>& f) {
    f(g);
    // Indexed, with the size re-read, because `f` may add children and so reallocate the vector.
    for (size_t i = 0; i < g->children().size(); ++i) walk(g->children()[i].get(), f);
}
GameObject* firstNamed(GameObject* g, std::string_view name) {
    if (g->name() == name) return g;
    for (auto& c : g->children())
        if (GameObject* f = firstNamed(c.get(), name)) return f;
    return nullptr;
}
}  // namespace

void forEachObject(const std::function<void(GameObject*)>& f) {
    for (GameObject* r : Runtime::current().scenes().allRoots()) walk(r, f);
}

GameObject* findAnyByName(std::string_view name) {
    for (GameObject* r : Runtime::current().scenes().allRoots())
        if (GameObject* f = firstNamed(r, name)) return f;
    return nullptr;
}

GameObject* findAnyByPath(std::string_view path) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : Runtime::current().scenes().allRoots()) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r;
        // For "A/B/C", `first` is "A" and "B/C" is looked up below it; a miss moves on to the next
        // root, which may share the name.
        if (Transform* t = r->transform().find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

}  // namespace br
