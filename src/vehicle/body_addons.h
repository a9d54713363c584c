#pragma once
// Add-ons on a vehicle's body: impact damage events from hard hits on the body collider ("COLL"), the
// camera shake that answers them, and a paint palette remembered per vehicle.

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace br {

class Material;
class Transform;

/// Raised with the impact value for every hit that counts.
using OnDamage = Event<float>;

class CarDamage : public Copyable<CarDamage> {
  public:
    /// Impacts below this relative speed (after rounding) raise nothing.
    static constexpr float kMinImpact = 8.0f;
    /// The damage event of this runtime (every vehicle raises it).
    static OnDamage& _OnDamage();
    /// The impact a relative speed counts as: rounded to the nearest integer, halves to even.
    static float impactOf(float relativeSpeed);

    void onCollisionEnter(const Collision& collision) override;
};

class CameraShake : public Copyable<CameraShake> {
  public:
    /// The camera to shake; its own object when not set.
    Handle<GameObject> camTransform;
    /// Seconds of shake left.
    float shakeDuration = 0.0f;
    /// Radius of the shake, metres.
    float shakeAmount = 0.7f;
    /// Seconds of shake used up per second.
    float decreaseFactor = 1.0f;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;
    /// A damage event: the shake starts again with the damage as its length.
    void CarDamage__OnDamage(float damage);

  private:
    Transform* camera() const;
    glm::vec3 originalPos{0.0f};
    bool subscribed_ = false;
    std::mt19937 rng_{0x5eed};
};

class CarColorPalet : public Copyable<CarColorPalet> {
  public:
    using Color32 = std::array<std::uint8_t, 4>;
    /// The body material (shared with the body's renderers).
    std::shared_ptr<Material> carBody;
    std::vector<Color32> ColorPalet;
    int defaultColorIndex = 0;

    /// Key of this vehicle's saved index: its object's name followed by "_Color".
    std::string key() const;
    int saveindex() const { return saveindex_; }

    void onEnable() override;
    /// Re-applies the saved colour.
    void ExternalRefreshColor();
    /// A palette button: stores the index and paints the body with it.
    void GUICarColorButton__ChangeCarColor(int index);

  private:
    void paint(int index);
    int saveindex_ = 0;
};

}  // namespace br
