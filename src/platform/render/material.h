#pragma once
// A material: named colour properties that renderers share. Changing a colour shows on every renderer
// that holds the material, in every scene, because scenes hand the same shared_ptr around.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/color.h"

namespace br {

class Material {
  public:
    /// The property the renderer draws with.
    static constexpr const char* kMainColor = "_Color";
    /// How much a surface catches the light as glass does (the red channel, 0..1); none without it.
    static constexpr const char* kSheen = "_Sheen";

    explicit Material(std::string name = "Material", Color mainColor = Color::white());

    const std::string& name() const { return name_; }

    /// Sets a colour property (created when missing).
    void setColor(std::string_view property, Color c);
    /// The property's colour; white when the material has no such property.
    Color getColor(std::string_view property) const;
    bool hasProperty(std::string_view property) const;

    /// Shorthand for the "_Color" property.
    Color color() const { return getColor(kMainColor); }
    void setColor(Color c) { setColor(kMainColor, c); }

  private:
    std::string name_;
    std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace br
