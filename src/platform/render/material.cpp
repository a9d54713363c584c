/*
 * Looks colours up by property name; the constructor always enters the main colour, so color()
 * finds one from the start.
 */
#include "platform/render/material.h"

namespace br {

Material::Material(std::string name, Color mainColor) : name_(std::move(name)) {
    colors_.emplace(kMainColor, mainColor);
}

void Material::setColor(std::string_view property, Color c) {
    auto it = colors_.find(property);
    // The key is copied into a string only when the property is new.
    if (it == colors_.end())
        colors_.emplace(std::string(property), c);
    else
        it->second = c;
}

Color Material::getColor(std::string_view property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::white() : it->second;
}

bool Material::hasProperty(std::string_view property) const {
    return colors_.find(property) != colors_.end();
}

}  // namespace br
