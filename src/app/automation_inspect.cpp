/*
 * Turns live scene objects into the JSON the automation driver reports. A component's dynamic type
 * is demangled, stripped of namespaces and cached under a lock, and floats inside the vectors,
 * colours and widget values go through one rounding helper so they print short. The object
 * description writes a fixed set of fields, then adds others depending on which components are
 * present, while the tree listing gives just a path and active flags per object.
 */
#include "app/automation_inspect.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/input.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"

namespace br {
namespace {

using json = nlohmann::ordered_json;

// ASCII only. Characters such as ':', '<' and '(' give false, so a qualifier right after one
// counts as the start of a name.
bool identChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/// Removes every `qualifier` that starts a name (not one that ends a longer namespace such as "xbr::").
void stripQualifier(std::string& s, std::string_view qualifier) {
    size_t at = 0;
    while ((at = s.find(qualifier, at)) != std::string::npos) {
        // After an erase `at` stays put, because the following text has moved into its place.
        // "Foo<br::Bar>" becomes "Foo<Bar>", while in "xbr::Y" the match follows an 'x' and is
        // stepped over.
        if (at == 0 || !identChar(s[at - 1]))
            s.erase(at, qualifier.size());
        else
            at += qualifier.size();
    }
}

std::string demangle(const char* mangled) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it must be released with free, not delete.
    std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    &std::free);
    // A name that cannot be demangled is reported in its mangled form.
    std::string name = status == 0 && out ? std::string(out.get()) : std::string(mangled);
    stripQualifier(name, "br::");
    stripQualifier(name, "(anonymous namespace)::");
    return name;
}

json color(const Color& c) { return json::array({tidy(c.r), tidy(c.g), tidy(c.b), tidy(c.a)}); }

json vec(const glm::vec3& v) { return json::array({tidy(v.x), tidy(v.y), tidy(v.z)}); }

}  // namespace

std::string componentTypeName(const Component& component) {
    // Demangling allocates; the same few types are asked for over and over.
    static std::mutex mutex;
    // Never deleted, so no destructor empties the map at exit while something may still ask for a
    // name.
    static auto* cache = new std::unordered_map<std::type_index, std::string>;
    std::type_index type(typeid(component));
    std::lock_guard lock(mutex);
    auto it = cache->find(type);
    if (it == cache->end()) it = cache->emplace(type, demangle(type.name())).first;
    // The returned copy is made before the lock is released.
    return it->second;
}

// The shortest float text is parsed again as a double: 0.7f gives "0.7" and then 0.7, where a
// plain cast would print as 0.699999988079071.
json tidy(float value) {
    if (!std::isfinite(value)) return nullptr;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return static_cast<double>(value);
    double out = 0.0;
    std::from_chars(buf, end, out);
    return out;
}

json describeObject(const GameObject& object) {
    json out{{"name", object.name()},
             {"path", object.path()},
             {"tag", object.tag()},
             {"activeSelf", object.activeSelf()},
             {"activeInHierarchy", object.activeInHierarchy()}};
    json components = json::array();
    for (auto& c : object.components()) components.push_back(componentTypeName(*c));
    out["components"] = std::move(components);
    out["position"] = vec(object.transform().position());
    out["euler"] = vec(object.transform().eulerAngles());
    out["forward"] = vec(object.transform().forward());

    // What a player sees of a widget: where it is on the screen, to aim a finger at.
    if (auto* layout = object.getComponent<RectLayout>()) {
        // Computed from the screen size at the time of the call, so the pixels are stale after a
        // resize.
        RectLayout::Rect r = layout->screenRect(Input::screenSize());
        out["rect"] = json::array({tidy(r.min.x), tidy(r.min.y), tidy(r.max.x), tidy(r.max.y)});
    }
    // A line drawn in the world (the route line), and a vehicle's speedometer and gear.
    if (auto* line = object.getComponent<LineRenderer>()) {
        json points = json::array();
        for (const glm::vec3& p : line->worldPositions()) points.push_back(vec(p));
        out["points"] = std::move(points);
    }
    if (auto* car = object.getComponent<CarController>()) {
        // Metres per second to km/h: 10 becomes 36.
        out["speed"] = tidy(car->forwardSpeed() * 3.6f);
        out["gear"] = car->gear();
    }

    auto* text = object.getComponent<Text>();
    auto* image = object.getComponent<Image>();
    auto* raw = object.getComponent<RawImage>();
    auto* button = object.getComponent<Button>();
    if (text) out["text"] = text->text();
    // One colour per object: the text's where there is one (labels), else the picture's.
    if (text)
        out["color"] = color(text->color);
    else if (image)
        out["color"] = color(image->color);
    else if (raw)
        out["color"] = color(raw->color);
    if (image) out["fill"] = tidy(image->fillAmount());
    // A RawImage may have no texture; the field is then left out.
    if (raw && raw->texture)
        out["texture"] = {{"width", raw->texture->width}, {"height", raw->texture->height}};
    if (button) out["interactable"] = button->interactable;
    if (auto* slider = object.getComponent<Slider>()) {
        out["value"] = tidy(slider->value());
        out["min"] = tidy(slider->minValue);
        out["max"] = tidy(slider->maxValue);
        // Replaces the value written for a Button when one object has both.
        out["interactable"] = slider->interactable;
    }
    return out;
}

json objectTree() {
    json objects = json::array();
    forEachObject([&](GameObject* g) {
        // Each inner pair starts with a string, so the JSON library builds an object here, not
        // nested arrays.
        objects.push_back({{"path", g->path()},
                           {"activeSelf", g->activeSelf()},
                           {"activeInHierarchy", g->activeInHierarchy()}});
    });
    return objects;
}

}  // namespace br
