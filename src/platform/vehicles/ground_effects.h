#pragma once
// What the ground shows of the wheels going over it, read from each wheel's contact record every frame
// (nothing here touches the physics or the rules): dust from the driven wheels on dirt, gravel, sand and
// snow, in the ground's colour and more with speed and slip; spray on mud; a splash when a wheel comes
// into water and a wake while it wades; tyre tracks on soft ground and skid marks where a tyre slides on
// hard ground, a bounded ring of ribbons per wheel that fade out. Asphalt under a rolling tyre shows
// nothing. How much of it there is follows the quality setting.
//
//   vehicle->addComponent<GroundEffects>();   // on the object of a car controller, before it starts

#include <array>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/surface.h"

namespace br {

class LineRenderer;
class ParticleEmitter;
class WheelController;
struct WheelContact;

/// How much the effects may draw at a quality level.
struct GroundEffectBudget {
    /// Share of the full dust and spray rates, and the most particles one wheel's emitter keeps.
    float particleShare = 1.0f;
    int maxParticles = 60;
    /// Wheels that leave tracks (the rear ones first) and ribbons in each one's ring.
    int trackWheels = 4;
    int trackSegments = 6;
    /// Share of the full size of a puff: a cloud of them over the screen costs its pixels.
    float sizeShare = 1.0f;
};

/// The budget of a quality level (Application's index): levels 0-1 low, 2-3 medium, 4-5 high, as the
/// renderer bins them for shadows and draw distance.
GroundEffectBudget groundEffectBudget(int qualityLevel);

class GroundEffects : public Component {
  public:
    /// The ground's colour by surface (dust, spray and tracks are made of it); start() takes the
    /// world's when there is one.
    std::array<Color, kSurfaceKindCount> groundColor;
    /// Quality level the budget is read from; -1: the application's.
    int qualityLevel = -1;
    /// Seconds a track or skid mark takes to fade out.
    float trackLife = 20.0f;
    /// Sliding speed (m/s) at which a tyre on hard ground leaves a skid mark.
    float skidSlide = 2.5f;

    GroundEffects();

    /// Readouts: particles alive in every wheel's dust (and spray) and splash emitters, and track ribbons
    /// drawn (two points or more).
    int dustParticles() const;
    int splashParticles() const;
    int trackRibbons() const;
    /// The colour dust starts with over `surface`.
    Color dustColor(SurfaceKind surface) const;

    void start() override;
    void update() override;

  private:
    struct Track {
        Handle<LineRenderer> line;
        float lastMark = -1.0f;  // game time of the newest point
        Color color;
    };
    struct Wheel {
        Handle<WheelController> wheel;
        Handle<ParticleEmitter> dust;
        Handle<ParticleEmitter> splash;
        std::vector<Track> tracks;
        int current = -1;  // the ribbon being laid, or -1 between marks
        bool wasInWater = false;
    };
    std::vector<Wheel> wheels_;
    GroundEffectBudget budget_;
    void fitWheel(WheelController* w, int index, bool tracks);
    void throwDust(Wheel& w, const WheelContact& c);
    void wade(Wheel& w, const WheelContact& c);
    void mark(Wheel& w, const WheelContact& c, float now);
};

}  // namespace br
