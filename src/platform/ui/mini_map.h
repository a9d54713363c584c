#pragma once
// A small round map in a corner of the screen, drawn again every frame into the RawImage on its object:
// the world's own map around the player, turned so that the player drives up the screen (or north up),
// with the route line, the next goal (held on the rim while it is off the map), other vehicles and the
// player's own marker, an arrow that shows its heading.
//
//   auto* map = widget->addComponent<MiniMap>();    // beside a RawImage
//   map->map = mapOfWorld(*world);
//   map->player = car;
//   map->route = car->getComponent<LineRenderer>();
//   map->goal = [] { return std::optional<glm::vec3>(destination); };

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/texture.h"

namespace br {

class GameObject;
class LineRenderer;
struct WorldMap;

class MiniMap : public Component {
  public:
    std::shared_ptr<const WorldMap> map;
    /// Who the map follows: its centre, and the marker's heading.
    Handle<GameObject> player;
    /// The way to the goal, drawn over the map (its world positions).
    Handle<LineRenderer> route;
    /// The next goal (a pick-up, a destination, a checkpoint), or nothing.
    std::function<std::optional<glm::vec3>()> goal;
    /// Other vehicles (opponents).
    std::vector<Handle<GameObject>> others;
    /// North (+Z) up instead of turning with the player.
    bool northUp = false;
    /// Metres across the map.
    float metresAcross = 260.0f;
    /// Pixels across the picture drawn (at least 32).
    int pixels = 160;

    static constexpr Color kRoute{0.15f, 0.85f, 1.0f, 1.0f};
    static constexpr Color kGoal{1.0f, 0.85f, 0.1f, 1.0f};
    static constexpr Color kOther{0.95f, 0.25f, 0.2f, 1.0f};
    static constexpr Color kPlayer{1.0f, 1.0f, 1.0f, 1.0f};

    /// The picture as last drawn (also the RawImage's texture).
    std::shared_ptr<const Texture> picture() const { return picture_; }
    /// Where a world point shows on the picture as last drawn (pixels from its top-left corner).
    glm::vec2 pixelOf(glm::vec3 world) const;
    /// The colour of the picture at a pixel (0xRRGGBBAA; 0 off it).
    std::uint32_t colorAt(int x, int y) const;

    void start() override;
    void lateUpdate() override;
    /// Draws the picture for where things stand now (each frame, after they moved).
    void draw();

  private:
    void resize();
    glm::vec2 toPixel(glm::vec2 xz) const;
    void put(int x, int y, std::uint32_t rgba);
    void dot(glm::vec2 at, float radius, std::uint32_t fill, std::uint32_t edge);
    void segment(glm::vec2 a, glm::vec2 b, float halfWidth, std::uint32_t rgba);

    std::shared_ptr<Texture> picture_;
    // What the last drawing was made for.
    glm::vec2 centre_{0.0f};
    glm::vec2 up_{0.0f, 1.0f}, right_{1.0f, 0.0f};
    float metresPerPixel_ = 1.0f;
};

}  // namespace br
