/*
 * Describes each vehicle model as a list of simple parts plus measurements, and turns that into a
 * drivable or display object. A Shape is the common source: vehicleFit derives bounds, hitch and
 * bonnet from it, while vehicleModelDesc converts it into the builder's description with a spoiler
 * and a decal set for each garage style. buildVehicleModel runs the whole path: describe, build,
 * glaze the windows, then wire customization and tuning to the built children by name. Shapes are
 * in vehicle space with the ground at y = 0, +Z forward and +X to the right.
 */
#include "scenes/vehicle_models.h"

#include <algorithm>
#include <string>
#include <vector>

#include "garage/mechanic_tuning.h"
#include "garage/player_customization.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicles/wheel_controller.h"

namespace br {
namespace {

// Glass lets a little of what is behind it through and catches the light (see glazeWindows).
const Color kGlass{0.08f, 0.11f, 0.15f, 0.86f};
// None of these colours may match kGlass in all four channels, since glazeWindows recognises glass
// by its exact colour.
const Color kDark{0.10f, 0.10f, 0.11f, 1.0f};
const Color kTrim{0.16f, 0.16f, 0.17f, 1.0f};
const Color kChrome{0.72f, 0.74f, 0.77f, 1.0f};
const Color kLamp{1.0f, 0.95f, 0.72f, 1.0f};
const Color kAmber{1.0f, 0.62f, 0.12f, 1.0f};
const Color kTail{0.75f, 0.08f, 0.06f, 1.0f};
const Color kCanvas{0.86f, 0.86f, 0.84f, 1.0f};

// Where the variants go on a body: its sides for decals, its rear edge and roof for spoilers.
struct Anchors {
    // The shapes fill this struct by position with nine values, so the order of the fields
    // matters: reordering them would silently move every decal and spoiler.
    float halfWidth = 1.0f;
    float sideLow = 0.8f, sideHigh = 1.2f;
    // The decals run between these two z values, so the front has to be the larger one.
    float sideFront = 2.0f, sideBack = -2.0f;
    float deckY = 1.3f, deckZ = -2.3f;
    float roofY = 2.0f, roofZ = 0.0f;
};

// All measurements of one model. The wheel values are set before the parts are listed, because the
// wheel arches are worked out from them.
struct Shape {
    float radius = 0.45f, halfTrack = 0.9f, front = 1.6f, rear = -1.5f;
    // The body collider ("COLL"): the lower body, whose top is no higher than the bed's floor.
    glm::vec3 collider{2.0f, 1.2f, 4.8f};
    // Height of the collider's centre above the ground, not of its top.
    float colliderHeight = 1.1f;
    // What stands above it solid (a cab), as a box: centre and size; zero size for none.
    glm::vec3 cabinCentre{0.0f}, cabinSize{0.0f};
    // Where cargo rests. It need not be a pickup bed: the SUV and the van carry theirs on the roof
    // rack and the tractor on a tray behind it.
    VehicleBed bed;
    std::vector<VehiclePart> parts;
    Anchors at;
};

// Appends parts to a list through chained calls. It holds a reference and owns nothing, so the
// vector has to outlive it; in the shape functions that vector is the `parts` of the Shape being
// returned.
class PartList {
  public:
    explicit PartList(std::vector<VehiclePart>& out) : out_(out) {}
    // The `true` marks the part as wearing the body paint, so its own colour is left empty. box
    // and shape pass `false` with a fixed colour, which keeps glass, chrome and rubber out of a
    // repaint.
    PartList& paint(const char* n, glm::vec3 p, glm::vec3 s, glm::vec3 e = glm::vec3(0.0f)) {
        out_.push_back({n, Primitive::Box, p, s, e, true, {}});
        return *this;
    }
    PartList& paintShape(const char* n, Primitive pr, glm::vec3 p, glm::vec3 s,
                         glm::vec3 e = glm::vec3(0.0f)) {
        out_.push_back({n, pr, p, s, e, true, {}});
        return *this;
    }
    /// A painted panel with rounded-off edges.
    PartList& panel(const char* n, glm::vec3 p, glm::vec3 s, glm::vec3 e = glm::vec3(0.0f)) {
        return paintShape(n, Primitive::Bevel, p, s, e);
    }
    PartList& box(const char* n, glm::vec3 p, glm::vec3 s, Color c, glm::vec3 e = glm::vec3(0.0f)) {
        out_.push_back({n, Primitive::Box, p, s, e, false, c});
        return *this;
    }
    PartList& shape(const char* n, Primitive pr, glm::vec3 p, glm::vec3 s, Color c,
                    glm::vec3 e = glm::vec3(0.0f)) {
        out_.push_back({n, pr, p, s, e, false, c});
        return *this;
    }
    /// A pair of lamps at the front or the back, `x` out from the centre line.
    PartList& lamps(const char* n, float x, float y, float z, Color c, float size = 0.22f) {
        // Both lamps share one name, so a search by name can't tell left from right. The default
        // size of 0.22 gives lamps 0.308 wide and 0.22 high.
        box(n, {-x, y, z}, {size * 1.4f, size, 0.06f}, c);
        return box(n, {x, y, z}, {size * 1.4f, size, 0.06f}, c);
    }
    /// A flare over each wheel of `s`, standing out to `outer` from the centre line, in the paint or in
    /// dark plastic. Its inside clears the tyre with the springs pressed in.
    PartList& arches(const Shape& s, float outer, bool painted, float width = 0.32f) {
        // The order of the names has to match the loop: even indices are on the left, and the
        // first two are at the front.
        const char* names[] = {"ArchFL", "ArchFR", "ArchRL", "ArchRR"};
        // At 2.9 radii the arch is wider than the tyre's 2: a radius of 0.46 gives 1.334 against a
        // tyre of 0.92, which leaves about 0.2 all round for the suspension to move.
        const float d = 2.9f * s.radius;
        for (int i = 0; i < 4; ++i) {
            // `outer` is the outside edge, so half the width comes off to find the centre. With
            // 1.1 and 0.32 the centre is at 0.94 and the arch covers 0.78 to 1.1.
            const float x = (i % 2 ? 1.0f : -1.0f) * (outer - 0.5f * width);
            out_.push_back({names[i],
                            Primitive::Arch,
                            {x, s.radius, i < 2 ? s.front : s.rear},
                            {width, d, d},
                            glm::vec3(0.0f),
                            painted,
                            kTrim});
        }
        return *this;
    }
    /// A door mirror on each side, `x` out from the centre line.
    PartList& mirrors(float x, float y, float z, float height = 0.18f) {
        // The two mirrors turn by opposite angles, so they are mirror images of each other.
        shape("MirrorLeft", Primitive::Bevel, {-x, y, z}, {0.1f, height, 0.24f}, kDark, {0, -12, 0});
        return shape("MirrorRight", Primitive::Bevel, {x, y, z}, {0.1f, height, 0.24f}, kDark, {0, 12, 0});
    }
    /// A bar of lamps on a dark housing, facing forward.
    PartList& lightBar(glm::vec3 at, float width, Color lamp = kLamp) {
        // The housing reaches 0.08 ahead of its centre and the lamp strip 0.095, so the strip
        // stands 0.015 proud of it and isn't hidden inside.
        shape("LightBar", Primitive::Bevel, at, {width, 0.14f, 0.16f}, kDark);
        return box("LightBarLamps", at + glm::vec3(0.0f, 0.0f, 0.085f), {width * 0.9f, 0.08f, 0.02f}, lamp);
    }

  private:
    std::vector<VehiclePart>& out_;
};

// The collider's top is 0.845 + 0.345 = 1.19, exactly the height of the bed floor, so cargo rests
// on the bed and not on an invisible box above it. Change the collider or the floor and the other
// has to follow.
Shape pickup() {
    Shape s;
    s.radius = 0.46f, s.halfTrack = 0.86f, s.front = 1.55f, s.rear = -1.45f;
    s.collider = {2.0f, 0.69f, 5.0f}, s.colliderHeight = 0.845f;
    // The same box as the "Cab" panel below; move or resize the two together, or the cab will be
    // solid where it isn't seen.
    s.cabinCentre = {0.0f, 1.6f, 0.15f}, s.cabinSize = {1.92f, 0.85f, 1.55f};
    s.bed = {1.19f, -0.65f, -2.4f, 0.88f, 0.45f};
    PartList p(s.parts);
    // The side windows are one box through the whole cab, 1.95 wide against the cab's 1.92. The
    // 0.015 that shows on each side keeps the glass from flickering against the paint.
    p.panel("Chassis", {0, 0.9f, 0}, {2.0f, 0.55f, 5.0f})
        .panel("Hood", {0, 1.22f, 1.55f}, {1.94f, 0.16f, 1.7f})
        .panel("Cab", {0, 1.6f, 0.15f}, {1.92f, 0.85f, 1.55f})
        .box("Windshield", {0, 1.68f, 0.97f}, {1.72f, 0.62f, 0.06f}, kGlass, {-25, 0, 0})
        .box("SideWindows", {0, 1.72f, 0.12f}, {1.95f, 0.42f, 1.2f}, kGlass)
        .box("RearWindow", {0, 1.74f, -0.63f}, {1.5f, 0.38f, 0.04f}, kGlass)
        .paint("BedLeft", {-0.94f, 1.4f, -1.45f}, {0.12f, 0.45f, 2.1f})
        .paint("BedRight", {0.94f, 1.4f, -1.45f}, {0.12f, 0.45f, 2.1f})
        .paint("Tailgate", {0, 1.4f, -2.46f}, {1.98f, 0.45f, 0.1f})
        .box("BedFloor", {0, 1.19f, -1.45f}, {1.8f, 0.04f, 2.0f}, kDark)
        .shape("Bumper", Primitive::Bevel, {0, 0.72f, 2.55f}, {2.05f, 0.25f, 0.18f}, kChrome)
        .shape("RearBumper", Primitive::Bevel, {0, 0.72f, -2.55f}, {2.05f, 0.22f, 0.14f}, kDark)
        .box("Grille", {0, 1.0f, 2.51f}, {1.1f, 0.32f, 0.04f}, kDark)
        .lamps("Headlight", 0.72f, 1.05f, 2.51f, kLamp)
        .lamps("Taillight", 0.86f, 1.35f, -2.52f, kTail, 0.18f)
        .arches(s, 1.1f, true)
        .mirrors(1.04f, 1.5f, 0.86f);
    // The deck height is the top of the tailgate (1.4 + 0.225) and the roof height the top of the
    // cab (1.6 + 0.425), each rounded to the centimetre.
    s.at = {1.0f, 0.75f, 1.12f, 2.3f, -2.3f, 1.62f, -2.4f, 2.03f, 0.15f};
    return s;
}

// The collider's top, 1.01 + 0.41 = 1.42, meets the upper face of the bed floor at 1.38 + 0.04.
// The cab's own box continues from there up to 2.7, the top of the visible cab.
Shape truck() {
    Shape s;
    s.radius = 0.55f, s.halfTrack = 1.02f, s.front = 2.35f, s.rear = -1.95f;
    s.collider = {2.4f, 0.82f, 7.0f}, s.colliderHeight = 1.01f;
    s.cabinCentre = {0.0f, 1.95f, 2.45f}, s.cabinSize = {2.35f, 1.5f, 1.9f};
    // The half width of 1.12 is the inner face of the side boards, 1.17 less half of their 0.1
    // thickness, and the rear limit of -3.15 is the inner face of the tailgate. Moving the boards
    // means changing these too.
    s.bed = {1.42f, 1.2f, -3.15f, 1.12f, 0.7f};
    PartList p(s.parts);
    p.box("Frame", {0, 0.85f, -0.2f}, {1.6f, 0.3f, 6.8f}, kDark)
        .panel("Cab", {0, 1.85f, 2.45f}, {2.35f, 1.7f, 1.9f})
        .box("Windshield", {0, 2.2f, 3.41f}, {2.05f, 0.75f, 0.06f}, kGlass)
        .box("SideWindows", {0, 2.25f, 2.55f}, {2.38f, 0.55f, 1.2f}, kGlass)
        .box("Grille", {0, 1.35f, 3.41f}, {1.7f, 0.6f, 0.05f}, kChrome)
        .shape("Bumper", Primitive::Bevel, {0, 0.8f, 3.45f}, {2.4f, 0.3f, 0.2f}, kDark)
        .lamps("Headlight", 0.9f, 1.0f, 3.42f, kLamp, 0.26f)
        .box("BedFloor", {0, 1.38f, -0.95f}, {2.4f, 0.08f, 4.5f}, kDark)
        .paint("BedLeft", {-1.17f, 1.77f, -0.95f}, {0.1f, 0.7f, 4.5f})
        .paint("BedRight", {1.17f, 1.77f, -0.95f}, {0.1f, 0.7f, 4.5f})
        .paint("Tailgate", {0, 1.77f, -3.2f}, {2.44f, 0.7f, 0.1f})
        .box("Headboard", {0, 2.0f, 1.3f}, {2.3f, 1.2f, 0.1f}, kDark)
        .box("CargoStripe", {0, 1.22f, -0.95f}, {2.47f, 0.28f, 4.62f}, kCanvas)
        .shape("Exhaust", Primitive::Cylinder, {1.22f, 2.6f, 1.45f}, {0.14f, 1.6f, 0.14f}, kChrome)
        .shape("FuelTank", Primitive::Cylinder, {-1.05f, 0.95f, 0.95f}, {0.5f, 0.9f, 0.5f}, kChrome,
               {90, 0, 0})
        .lamps("Taillight", 1.0f, 1.2f, -3.27f, kTail)
        .paintShape("Deflector", Primitive::Wedge, {0, 2.98f, 2.2f}, {2.1f, 0.56f, 1.2f})
        .lightBar({0, 2.78f, 3.0f}, 1.5f, kAmber)
        .arches(s, 1.3f, false, 0.36f)
        .mirrors(1.32f, 2.3f, 3.2f, 0.42f);
    s.at = {1.23f, 1.45f, 3.0f, 0.9f, -3.1f, 3.47f, -3.2f, 2.72f, 2.45f};
    return s;
}

// An open vehicle: the cabin size stays zero, so there is no solid box above the tub, and
// vehicleFit places the bonnet camera by its fallback rule.
Shape jeep() {
    Shape s;
    s.radius = 0.47f, s.halfTrack = 0.82f, s.front = 1.3f, s.rear = -1.2f;
    s.collider = {1.8f, 0.875f, 3.9f}, s.colliderHeight = 0.94f;
    s.bed = {1.38f, -0.35f, -1.92f, 0.85f, 0.35f};
    PartList p(s.parts);
    p.panel("Tub", {0, 1.0f, -0.1f}, {1.8f, 0.75f, 3.6f})
        .panel("Hood", {0, 1.42f, 1.05f}, {1.7f, 0.12f, 1.3f})
        .box("Grille", {0, 1.05f, 1.72f}, {1.2f, 0.6f, 0.06f}, kDark)
        .lamps("Headlight", 0.5f, 1.2f, 1.74f, kLamp, 0.2f)
        .box("Windshield", {0, 1.78f, 0.36f}, {1.6f, 0.6f, 0.05f}, kGlass, {-8, 0, 0})
        .box("WindshieldFrame", {0, 2.1f, 0.33f}, {1.7f, 0.07f, 0.08f}, kDark, {-8, 0, 0})
        .box("RollBarLeft", {-0.8f, 1.85f, -0.6f}, {0.09f, 0.9f, 0.09f}, kDark)
        .box("RollBarRight", {0.8f, 1.85f, -0.6f}, {0.09f, 0.9f, 0.09f}, kDark)
        .box("RollBarTop", {0, 2.28f, -0.6f}, {1.7f, 0.09f, 0.09f}, kDark)
        .box("Seats", {0, 1.55f, 0.05f}, {1.4f, 0.4f, 0.45f}, {0.3f, 0.2f, 0.12f, 1.0f})
        .shape("SpareWheel", Primitive::Cylinder, {0, 1.25f, -2.05f}, {0.85f, 0.25f, 0.85f}, kDark,
               {90, 0, 0})
        .shape("Bumper", Primitive::Bevel, {0, 0.72f, 1.82f}, {1.9f, 0.18f, 0.16f}, kDark)
        .shape("Snorkel", Primitive::Cylinder, {0.86f, 1.75f, 0.55f}, {0.1f, 0.75f, 0.1f}, kDark)
        .lightBar({0, 2.4f, -0.6f}, 1.3f)
        .arches(s, 1.02f, false, 0.3f)
        .mirrors(0.92f, 1.62f, 0.42f, 0.14f);
    // With no roof to stand on, the roof anchor is the top of the roll bar: 2.28 + 0.045, at the
    // bar's own z of -0.6.
    s.at = {0.91f, 0.8f, 1.2f, 1.5f, -1.7f, 1.38f, -1.8f, 2.33f, -0.6f};
    return s;
}

// The bed is the roof rack. Its floor of 2.33 is the rack's upper face (2.28 + 0.05) and its ends,
// 1 and -1.7, are the ends of the rack, so a load rides above the cabin box, whose top is at 2.22.
Shape suv() {
    Shape s;
    s.radius = 0.5f, s.halfTrack = 0.9f, s.front = 1.5f, s.rear = -1.45f;
    s.collider = {2.0f, 0.925f, 4.6f}, s.colliderHeight = 0.96f;
    s.cabinCentre = {0.0f, 1.82f, -0.35f}, s.cabinSize = {1.92f, 0.8f, 3.0f};
    s.bed = {2.33f, 1.0f, -1.7f, 0.85f, 0.3f};
    PartList p(s.parts);
    p.panel("Lower", {0, 1.05f, 0}, {2.0f, 0.75f, 4.5f})
        .panel("Cabin", {0, 1.82f, -0.35f}, {1.92f, 0.8f, 3.0f})
        .box("Windshield", {0, 1.82f, 1.2f}, {1.72f, 0.66f, 0.06f}, kGlass, {-28, 0, 0})
        .box("SideWindows", {0, 1.88f, -0.35f}, {1.95f, 0.45f, 2.5f}, kGlass)
        .box("RearWindow", {0, 1.88f, -1.86f}, {1.6f, 0.45f, 0.04f}, kGlass)
        .box("RoofRack", {0, 2.28f, -0.35f}, {1.7f, 0.1f, 2.7f}, kDark)
        .box("RackRailLeft", {-0.85f, 2.42f, -0.35f}, {0.05f, 0.18f, 2.7f}, kDark)
        .box("RackRailRight", {0.85f, 2.42f, -0.35f}, {0.05f, 0.18f, 2.7f}, kDark)
        .box("RackLamps", {0, 2.42f, 1.0f}, {1.2f, 0.12f, 0.05f}, kLamp)
        .box("Grille", {0, 1.1f, 2.26f}, {1.2f, 0.35f, 0.04f}, kDark)
        .lamps("Headlight", 0.7f, 1.2f, 2.26f, kLamp)
        .shape("Bumper", Primitive::Bevel, {0, 0.75f, 2.3f}, {2.05f, 0.22f, 0.16f}, kDark)
        .shape("RearBumper", Primitive::Bevel, {0, 0.75f, -2.3f}, {2.05f, 0.22f, 0.16f}, kDark)
        .lamps("Taillight", 0.82f, 1.3f, -2.26f, kTail, 0.18f)
        .shape("SpareWheel", Primitive::Cylinder, {0, 1.3f, -2.4f}, {0.9f, 0.22f, 0.9f}, kDark, {90, 0, 0})
        .arches(s, 1.1f, false)
        .mirrors(1.04f, 1.62f, 1.0f);
    // The spoilers go on the rear edge of the cabin roof, at height 2.22 and z = -1.85, while the
    // roof bar stands higher, on top of the rack.
    s.at = {1.0f, 0.85f, 1.3f, 2.1f, -2.1f, 2.22f, -1.85f, 2.33f, -0.35f};
    return s;
}

// The collider covers 1.6 to 2.55, the raised body alone. The frame and axles hang below it
// without colliding, which leaves the space between the big wheels open.
Shape monster() {
    Shape s;
    // The wheels set the size of the arches: a radius of 0.95 makes them 2.755 across.
    s.radius = 0.95f, s.halfTrack = 1.3f, s.front = 1.7f, s.rear = -1.7f;
    s.collider = {2.3f, 0.95f, 4.4f}, s.colliderHeight = 2.075f;
    s.cabinCentre = {0.0f, 2.88f, 0.5f}, s.cabinSize = {1.9f, 0.7f, 1.8f};
    s.bed = {2.55f, -0.45f, -2.15f, 1.05f, 0.4f};
    PartList p(s.parts);
    p.box("Frame", {0, 1.2f, 0}, {1.2f, 0.3f, 4.2f}, kDark)
        .shape("AxleFront", Primitive::Cylinder, {0, 0.95f, 1.7f}, {0.22f, 2.3f, 0.22f}, kDark, {0, 0, 90})
        .shape("AxleRear", Primitive::Cylinder, {0, 0.95f, -1.7f}, {0.22f, 2.3f, 0.22f}, kDark, {0, 0, 90})
        .shape("ShockFL", Primitive::Cylinder, {-0.6f, 1.5f, 1.6f}, {0.14f, 1.0f, 0.14f}, kChrome, {0, 0, 20})
        .shape("ShockFR", Primitive::Cylinder, {0.6f, 1.5f, 1.6f}, {0.14f, 1.0f, 0.14f}, kChrome, {0, 0, -20})
        .shape("ShockRL", Primitive::Cylinder, {-0.6f, 1.5f, -1.6f}, {0.14f, 1.0f, 0.14f}, kChrome,
               {0, 0, 20})
        .shape("ShockRR", Primitive::Cylinder, {0.6f, 1.5f, -1.6f}, {0.14f, 1.0f, 0.14f}, kChrome,
               {0, 0, -20})
        .panel("Body", {0, 2.2f, 0}, {2.3f, 0.7f, 4.4f})
        .panel("Cab", {0, 2.88f, 0.5f}, {1.9f, 0.7f, 1.8f})
        .box("Windshield", {0, 2.9f, 1.44f}, {1.68f, 0.55f, 0.06f}, kGlass, {-30, 0, 0})
        .box("SideWindows", {0, 2.95f, 0.5f}, {1.93f, 0.38f, 1.4f}, kGlass)
        .paint("BedLeft", {-1.1f, 2.75f, -1.3f}, {0.1f, 0.4f, 1.7f})
        .paint("BedRight", {1.1f, 2.75f, -1.3f}, {0.1f, 0.4f, 1.7f})
        .paint("Tailgate", {0, 2.75f, -2.15f}, {2.3f, 0.4f, 0.1f})
        .lamps("Headlight", 0.8f, 2.25f, 2.21f, kLamp, 0.24f)
        .shape("HoodScoop", Primitive::Wedge, {0, 2.64f, 1.8f}, {0.8f, 0.2f, 0.8f}, kDark)
        .lightBar({0, 3.3f, 1.0f}, 1.4f)
        .arches(s, 1.68f, false, 0.62f)
        .mirrors(1.0f, 2.85f, 1.3f);
    // The sides are anchored at 1.16, just outside the body's half width of 1.15, so the decals
    // lie clear of the paint. The deck height is the top of the tailgate.
    s.at = {1.16f, 1.95f, 2.45f, 2.0f, -2.0f, 2.96f, -2.1f, 3.24f, 0.5f};
    return s;
}

// One collider from 0.5 to 2.6 covers the full height of the shell, so no separate cabin box is
// needed. The load goes on the roof rack, whose upper face is at 2.68, just above that collider.
Shape van() {
    Shape s;
    s.radius = 0.42f, s.halfTrack = 0.88f, s.front = 1.75f, s.rear = -1.7f;
    s.collider = {2.0f, 2.1f, 5.2f}, s.colliderHeight = 1.55f;
    s.bed = {2.68f, 1.0f, -2.3f, 0.9f, 0.3f};
    PartList p(s.parts);
    p.panel("Shell", {0, 1.6f, -0.25f}, {2.0f, 2.0f, 4.6f})
        .panel("Nose", {0, 1.05f, 2.3f}, {2.0f, 0.9f, 0.6f})
        .box("Windshield", {0, 1.95f, 2.1f}, {1.8f, 0.9f, 0.06f}, kGlass, {-35, 0, 0})
        .box("SideWindows", {0, 2.0f, 1.15f}, {2.02f, 0.6f, 1.4f}, kGlass)
        .shape("Bumper", Primitive::Bevel, {0, 0.7f, 2.62f}, {2.05f, 0.22f, 0.14f}, kDark)
        .box("Grille", {0, 1.0f, 2.61f}, {1.3f, 0.3f, 0.03f}, kDark)
        .lamps("Headlight", 0.75f, 1.15f, 2.61f, kLamp)
        .box("RearDoorLine", {0, 1.6f, -2.56f}, {0.04f, 1.8f, 0.04f}, kDark)
        .lamps("Taillight", 0.88f, 1.2f, -2.56f, kTail, 0.2f)
        .box("RoofRack", {0, 2.64f, -0.65f}, {1.8f, 0.08f, 3.3f}, kDark)
        .box("RackRailLeft", {-0.9f, 2.78f, -0.65f}, {0.05f, 0.2f, 3.3f}, kDark)
        .box("RackRailRight", {0.9f, 2.78f, -0.65f}, {0.05f, 0.2f, 3.3f}, kDark)
        .arches(s, 1.08f, true)
        .mirrors(1.06f, 1.75f, 1.75f, 0.26f);
    s.at = {1.0f, 0.9f, 1.6f, 0.5f, -2.3f, 2.6f, -2.45f, 2.6f, -1.4f};
    return s;
}

// The collider is 2.45 high at its top but ends at z = -1.9, and the tray begins at -2.05. The
// load therefore stays clear of the tall box even though its floor is only 1.05 high. Lengthening
// the collider backwards would push into the load.
Shape tractor() {
    Shape s;
    s.radius = 0.72f, s.halfTrack = 1.05f, s.front = 1.45f, s.rear = -1.25f;
    s.collider = {1.6f, 1.8f, 3.8f}, s.colliderHeight = 1.55f;
    s.bed = {1.05f, -2.05f, -3.65f, 0.8f, 0.35f};
    PartList p(s.parts);
    // The same 2.9 ratio that arches() uses. The guards are listed by hand because the rear pair
    // is painted and 0.8 wide, while the front pair is dark and 0.4 wide.
    const float guard = 2.9f * s.radius;
    p.panel("Hood", {0, 1.45f, 0.85f}, {1.1f, 0.8f, 2.0f})
        .box("Grille", {0, 1.45f, 1.86f}, {0.9f, 0.65f, 0.04f}, kDark)
        .lamps("Headlight", 0.35f, 1.6f, 1.87f, kLamp, 0.16f)
        .box("Engine", {0, 1.0f, 0.6f}, {0.9f, 0.5f, 1.8f}, kDark)
        .box("CabFloor", {0, 1.3f, -0.75f}, {1.5f, 0.2f, 1.5f}, kDark)
        .panel("CabRoof", {0, 2.95f, -0.75f}, {1.7f, 0.14f, 1.7f})
        .box("CabGlassFront", {0, 2.15f, 0.0f}, {1.45f, 1.5f, 0.04f}, kGlass)
        .box("CabGlassBack", {0, 2.15f, -1.5f}, {1.45f, 1.5f, 0.04f}, kGlass)
        .box("PostFL", {-0.74f, 2.15f, 0.0f}, {0.08f, 1.6f, 0.08f}, kDark)
        .box("PostFR", {0.74f, 2.15f, 0.0f}, {0.08f, 1.6f, 0.08f}, kDark)
        .box("PostRL", {-0.74f, 2.15f, -1.5f}, {0.08f, 1.6f, 0.08f}, kDark)
        .box("PostRR", {0.74f, 2.15f, -1.5f}, {0.08f, 1.6f, 0.08f}, kDark)
        .box("Seat", {0, 1.65f, -0.95f}, {0.6f, 0.5f, 0.5f}, kDark)
        // Mudguards over the big wheels, in the paint, and small dark ones over the front pair.
        .paintShape("FenderLeft", Primitive::Arch, {-1.05f, s.radius, s.rear}, {0.8f, guard, guard})
        .paintShape("FenderRight", Primitive::Arch, {1.05f, s.radius, s.rear}, {0.8f, guard, guard})
        .shape("ArchFL", Primitive::Arch, {-1.05f, s.radius, s.front}, {0.4f, guard, guard}, kTrim)
        .shape("ArchFR", Primitive::Arch, {1.05f, s.radius, s.front}, {0.4f, guard, guard}, kTrim)
        .shape("Exhaust", Primitive::Cylinder, {0.35f, 2.3f, 1.2f}, {0.1f, 1.1f, 0.1f}, kChrome)
        .shape("Beacon", Primitive::Cylinder, {0.55f, 3.1f, -0.35f}, {0.2f, 0.16f, 0.2f}, kAmber)
        .box("Linkage", {0, 0.95f, -1.95f}, {0.5f, 0.2f, 0.3f}, kDark)
        .box("Tray", {0, 0.98f, -2.85f}, {1.7f, 0.1f, 1.6f}, kDark)
        .paint("TrayLeft", {-0.85f, 1.2f, -2.85f}, {0.06f, 0.35f, 1.6f})
        .paint("TrayRight", {0.85f, 1.2f, -2.85f}, {0.06f, 0.35f, 1.6f})
        .paint("TrayBack", {0, 1.2f, -3.65f}, {1.76f, 0.35f, 0.06f})
        .mirrors(0.86f, 2.5f, 0.0f, 0.22f);
    // The decals go on the sides of the hood, whose half width is 0.55, and the deck anchor is
    // above the hood too, so spoilers stand there and not at the rear. The roof anchor is the top
    // of the cab roof.
    s.at = {0.56f, 1.2f, 1.7f, 1.8f, -0.1f, 1.9f, 1.2f, 3.02f, -0.75f};
    return s;
}

// Builds a new Shape on each call, so a caller may change it or move its parts out. Pickup leaves
// the switch and shares the last return with any value outside the enum, so there is a shape in
// every case.
Shape shapeOf(VehicleModel m) {
    switch (m) {
        case VehicleModel::Truck:
            return truck();
        case VehicleModel::Jeep:
            return jeep();
        case VehicleModel::Suv:
            return suv();
        case VehicleModel::Monster:
            return monster();
        case VehicleModel::Van:
            return van();
        case VehicleModel::Tractor:
            return tractor();
        case VehicleModel::Pickup:
            break;
    }
    return pickup();
}

// The parts are placed from the anchors alone, which lets one style fit every model and the plain
// box body as well. A new style should take its widths from `halfWidth` and its heights from the
// deck or roof anchor.
std::vector<VehiclePart> spoiler(const GarageStyle& style, const Anchors& a) {
    std::vector<VehiclePart> out;
    PartList p(out);
    // The full width of the body. The wing and the lip stay slightly inside it, at 0.98 and 0.96
    // of the width.
    const float w = a.halfWidth * 2.0f;
    switch (style.kind) {
        case GarageStyle::Kind::Wing:
            // The posts are 0.4 high around deckY + 0.2, so they stand on the deck and end at
            // +0.4, inside the blade that covers 0.39 to 0.45 before its tilt. The blade takes the
            // body paint; posts and end plates take the style's colour.
            p.box("PostLeft", {-a.halfWidth * 0.6f, a.deckY + 0.2f, a.deckZ + 0.2f}, {0.08f, 0.4f, 0.14f},
                  style.color)
                .box("PostRight", {a.halfWidth * 0.6f, a.deckY + 0.2f, a.deckZ + 0.2f}, {0.08f, 0.4f, 0.14f},
                     style.color)
                .paint("Blade", {0, a.deckY + 0.42f, a.deckZ + 0.15f}, {w * 0.98f, 0.06f, 0.5f}, {-8, 0, 0})
                .box("EndLeft", {-a.halfWidth * 0.98f, a.deckY + 0.45f, a.deckZ + 0.15f},
                     {0.05f, 0.22f, 0.55f}, style.color)
                .box("EndRight", {a.halfWidth * 0.98f, a.deckY + 0.45f, a.deckZ + 0.15f},
                     {0.05f, 0.22f, 0.55f}, style.color);
            break;
        case GarageStyle::Kind::Roof:
            // The feet reach from 0.01 below the roof to 0.09 above it and the bar starts at 0.06,
            // so the overlaps leave no gap between roof, feet and bar.
            p.box("Bar", {0, a.roofY + 0.12f, a.roofZ}, {w * 0.8f, 0.12f, 0.2f}, style.color)
                .box("Lamps", {0, a.roofY + 0.12f, a.roofZ + 0.11f}, {w * 0.7f, 0.08f, 0.02f}, kLamp)
                .box("FootLeft", {-a.halfWidth * 0.7f, a.roofY + 0.04f, a.roofZ}, {0.08f, 0.1f, 0.3f}, kDark)
                .box("FootRight", {a.halfWidth * 0.7f, a.roofY + 0.04f, a.roofZ}, {0.08f, 0.1f, 0.3f}, kDark);
            break;
        // Also catches any kind without a case of its own, so a style always yields at least one
        // part.
        default:  // a lip along the rear edge
            p.box("Lip", {0, a.deckY + 0.06f, a.deckZ}, {w * 0.96f, 0.1f, 0.3f}, style.color, {-18, 0, 0});
            break;
    }
    return out;
}

// Builds the same picture on both sides from the side anchors. Sizes are fractions of the panel's
// length and height, so the decal scales with the model.
std::vector<VehiclePart> decal(const GarageStyle& style, const Anchors& a) {
    std::vector<VehiclePart> out;
    PartList p(out);
    const float len = a.sideFront - a.sideBack, mid = (a.sideFront + a.sideBack) * 0.5f;
    const float h = a.sideHigh - a.sideLow, y = (a.sideHigh + a.sideLow) * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
        // The decal is 0.02 thick and centred 0.012 outside the body, so its inner face is 0.002
        // off the panel. Flush with it, the two surfaces would flicker.
        const float x = side * (a.halfWidth + 0.012f);
        switch (style.kind) {
            case GarageStyle::Kind::Number: {
                // A roundel on the door with a bold 7 on it.
                p.shape("Roundel", Primitive::Cylinder, {x, y, mid}, {h * 0.95f, 0.02f, h * 0.95f},
                        style.color, {0, 0, 90});
                // The digit covers 0.02 to 0.04 outside the body and the roundel ends at 0.022, so
                // the digit shows in front of it.
                const float x2 = side * (a.halfWidth + 0.03f), s = h * 0.6f;
                // The 7 is a short bar on top of a leaning leg. The leg's tilt changes sign with
                // the side, so the 7 reads the right way round from the left as well as from the
                // right.
                p.box("Digit", {x2, y + s * 0.42f, mid}, {0.02f, s * 0.16f, s * 0.6f}, kDark)
                    .box("Digit", {x2, y - s * 0.05f, mid}, {0.02f, s * 0.95f, s * 0.16f}, kDark,
                         {side * 20, 0, 0});
                break;
            }
            case GarageStyle::Kind::Flames: {
                // Tongues from the front, longer in the middle, alternating orange and yellow.
                const Color yellow{1.0f, 0.85f, 0.2f, 1.0f};
                const float lengths[] = {0.5f, 0.8f, 0.62f};
                for (int i = 0; i < 3; ++i) {
                    // On a panel 4.6 long the three tongues come out at about 1.27, 2.02 and 1.57.
                    float l = len * lengths[i] * 0.55f;
                    // The rows lie at 0.22, 0.5 and 0.78 of the panel's height.
                    float yy = a.sideLow + h * (0.22f + 0.28f * static_cast<float>(i));
                    // The centre is half a length behind the front edge, so the tongues start
                    // level there and differ at the back. The outer two tilt 5 degrees in opposite
                    // directions and the middle one stays straight.
                    p.box("Flame", {x, yy, a.sideFront - l * 0.5f}, {0.02f, h * 0.26f, l},
                          i % 2 ? yellow : style.color, {static_cast<float>(i - 1) * 5.0f, 0, 0});
                    // The tip is 0.3 of the height long and centred 0.1 behind the tongue's end,
                    // so it overlaps the tongue by 0.05. It takes the other of the two colours,
                    // which makes it stand out.
                    p.box("FlameTip", {x, yy, a.sideFront - l - h * 0.1f}, {0.02f, h * 0.14f, h * 0.3f},
                          i % 2 ? style.color : yellow);
                }
                break;
            }
            default:  // two racing stripes along the side
                // The upper stripe is twice as thick as the lower one, and both stop 2% short of
                // each end of the panel.
                p.box("Stripe", {x, y + h * 0.18f, mid}, {0.02f, h * 0.16f, len * 0.96f}, style.color)
                    .box("Stripe", {x, y - h * 0.12f, mid}, {0.02f, h * 0.08f, len * 0.96f}, style.color);
                break;
        }
    }
    return out;
}

}  // namespace

// Fills the bed from the back row to the front, left to right, and then starts another layer on
// top; the number of layers has no limit. `size` must be above zero because the counts divide by
// it. A count of zero gives an empty list.
std::vector<glm::vec3> VehicleFit::cargoPlaces(int count, float size) const {
    std::vector<glm::vec3> out;
    const float gap = size * 1.05f;
    const float length = std::max(0.0f, bed.front - bed.back);
    // A bed of half width 0.88 and length 1.75 with boxes of 0.5 has a gap of 0.525, so 3 fit
    // across and 3 along, 9 to a layer. At least one place each way remains, so on a bed that is
    // too small the box hangs over the edge.
    const int across = std::clamp(static_cast<int>(2.0f * bed.halfWidth / gap), 1, 3);
    const int along = std::max(1, static_cast<int>(length / gap));
    for (int i = 0; i < count; ++i) {
        // With 3 across and 3 along, index 10 is in layer 1, row 0, column 1: the middle of the
        // back row, second layer.
        const int layer = i / (across * along), row = (i / across) % along, col = i % across;
        // Subtracting half of the last column index centres the row on x = 0, so one box sits in
        // the middle and two sit half a gap to either side. The rows are centred on the bed's
        // length in the same way.
        const float x = (static_cast<float>(col) - 0.5f * static_cast<float>(across - 1)) * gap;
        const float z =
            bed.back + 0.5f * length + (static_cast<float>(row) - 0.5f * static_cast<float>(along - 1)) * gap;
        // The extra 0.05 starts each box slightly above the floor, so it settles onto the bed and
        // doesn't begin inside it.
        out.push_back({x, bed.floorY + (0.5f + static_cast<float>(layer)) * size + 0.05f, z});
    }
    return out;
}

// Measures a model without building it, from the same Shape that vehicleModelDesc uses, so the two
// agree as long as both read the same entry.
VehicleFit vehicleFit(const VehicleEntry& vehicle) {
    const Shape shape = shapeOf(vehicle.model);
    VehicleFit fit;
    fit.bed = shape.bed;
    fit.cabinCentre = shape.cabinCentre;
    fit.cabinSize = shape.cabinSize;
    // The low corner starts on the ground at y = 0. Negating it gives the high corner's x and z,
    // but not a useful height, which is why `hi.y` is set separately.
    glm::vec3 lo(shape.collider.x * -0.5f, 0.0f, shape.collider.z * -0.5f), hi = -lo;
    hi.y = shape.colliderHeight + 0.5f * shape.collider.y;
    // Lamps, bumpers and racks stick out of the collider, so each part widens the box. A part
    // counts with its unturned size: its rotation isn't applied here.
    for (const VehiclePart& p : shape.parts) {
        lo = glm::min(lo, p.position - 0.5f * p.scale);
        hi = glm::max(hi, p.position + 0.5f * p.scale);
    }
    // The wheels aren't in the part list and are added by hand. The tyre's outer face is taken as
    // 0.6 radii beyond the half track: 0.86 + 0.276 = 1.136 for the pickup.
    const float tyre = shape.halfTrack + 0.6f * shape.radius;
    lo = glm::min(lo, glm::vec3(-tyre, 0.0f, shape.rear - shape.radius));
    hi = glm::max(hi, glm::vec3(tyre, 2.0f * shape.radius, shape.front + shape.radius));
    fit.boundsMin = lo;
    fit.boundsMax = hi;
    // One coupling height for every model (a drop hitch on the tall ones): the trailers stand alike.
    const SimpleVehicleDesc plain;
    // The height comes from a default description and not from this model; only z depends on the
    // model. The pickup's rear bumper ends at -2.62, so its hitch is at -2.92.
    fit.hitch = {0.0f, restingHeight(plain, 0.0f) + plain.hardPointHeight + 0.15f, lo.z - 0.3f};
    // With a cab, the mount is just above the middle of the cab and 0.12 ahead of its front: 1.7
    // high and z = 1.045 for the pickup. Without one it takes the roof anchor less 0.3 and 35% of
    // the front bound: about 2.03 and 0.69 for the jeep.
    const float cabTop = shape.cabinSize.y > 0.0f ? shape.cabinCentre.y + 0.1f : shape.at.roofY - 0.3f;
    const float cabFront =
        shape.cabinSize.y > 0.0f ? shape.cabinCentre.z + 0.5f * shape.cabinSize.z + 0.12f : 0.35f * hi.z;
    fit.bonnet = {0.0f, cabTop, cabFront};
    return fit;
}

// The key uses playerID and not the place in the list, so reordering the vehicles keeps each one's
// tuning: playerID 3 gives "Tuning3". Changing an ID would separate a vehicle from the values
// stored under its old key.
std::string tuningKey(const VehicleEntry& vehicle) { return "Tuning" + std::to_string(vehicle.playerID); }

// Fills in the fields a model decides and leaves the rest, such as the spring values, at the
// description's defaults. Paint, `drivable` and `playerInput` are left for the caller.
SimpleVehicleDesc vehicleModelDesc(const VehicleEntry& vehicle, const GarageContent& garage) {
    Shape shape = shapeOf(vehicle.model);
    SimpleVehicleDesc desc;
    desc.name = vehicle.name;
    desc.bodySize = shape.collider;
    desc.bodyHeight = shape.colliderHeight;
    desc.halfTrack = shape.halfTrack;
    desc.frontAxle = shape.front;
    desc.rearAxle = shape.rear;
    desc.wheelRadius = shape.radius;
    // Hard points where a resting vehicle (springs half in) has its origin on the ground.
    desc.hardPointHeight = shape.radius + 0.5f * desc.springLength;
    // Below half of the collider's centre height, 0.38 for the pickup, which makes a vehicle
    // harder to tip over.
    desc.centerOfMass = {0.0f, shape.colliderHeight * 0.45f, 0.0f};
    desc.allWheelDrive = vehicle.model != VehicleModel::Van && vehicle.model != VehicleModel::Truck;
    // Moves the parts out of the local shape, so `shape.parts` must not be read after this line.
    // The anchors used below are unaffected.
    desc.look.parts = std::move(shape.parts);
    desc.look.tyres = garage.tyres;
    // One entry for each garage style, in the garage's order. fitGarage finds the built objects by
    // that index, so leaving one out would shift all the later choices.
    for (const GarageStyle& s : garage.spoilers) desc.look.spoilers.push_back(spoiler(s, shape.at));
    for (const GarageStyle& s : garage.decals) desc.look.decals.push_back(decal(s, shape.at));
    return desc;
}

// Gives the plain box body the same garage choices as the modelled vehicles by working out anchors
// from its size. The look it returns has no body parts.
VehicleLook garageVariants(const SimpleVehicleDesc& desc, const GarageContent& garage) {
    // A plain box body: its sides carry the decals, its rear top edge and roof the spoilers.
    const glm::vec3 half = 0.5f * desc.bodySize;
    Anchors a;
    a.halfWidth = half.x;
    // The decals keep to the middle 60% of the side's height. A body centred at 1.1 and 1.2 high
    // gives 0.74 to 1.46.
    a.sideLow = desc.bodyHeight - half.y * 0.6f, a.sideHigh = desc.bodyHeight + half.y * 0.6f;
    a.sideFront = half.z * 0.85f, a.sideBack = -half.z * 0.85f;
    a.deckY = desc.bodyHeight + half.y, a.deckZ = -half.z + 0.2f;
    a.roofY = desc.bodyHeight + half.y, a.roofZ = 0.0f;
    VehicleLook look;
    look.tyres = garage.tyres;
    for (const GarageStyle& s : garage.spoilers) look.spoilers.push_back(spoiler(s, a));
    for (const GarageStyle& s : garage.decals) look.decals.push_back(decal(s, a));
    return look;
}

// Call it after the vehicle is built, with the description it was built from: wheels, tyres,
// spoilers and decals are looked up by name among the root's children, and the lengths of the
// description's lists say how many to look for.
void fitGarage(GameObject* root, size_t index, const SimpleVehicleDesc& desc) {
    const VehiclesContent& content = vehicleContent();
    // The index wraps round, so it may be past the end of the list, but the list must not be
    // empty.
    const VehicleEntry& vehicle = content.vehicles[index % content.vehicles.size()];
    // Inactive while the customization and tuning are wired, so their first hooks see their fields also
    // when a vehicle is built during play.
    const bool wasActive = root->activeSelf();
    root->setActive(false);
    auto* custom = root->addComponent<PlayerCustomization>();
    custom->playerID = vehicle.playerID;
    // The colour of an actual material wins over the plain body colour, so the default is what the
    // vehicle is really wearing.
    custom->defaultColor = desc.bodyMaterial ? desc.bodyMaterial->color() : desc.bodyColor;
    if (desc.bodyMaterial) custom->paint = {desc.bodyMaterial};
    custom->palette = garageContent().palette;
    auto* tuning = root->addComponent<MechanicTuning>();
    tuning->MDefault.KEY = tuningKey(vehicle);
    // The factory tuning sits in the middle of each range, on the vehicle's own wheel values.
    tuning->minRadius = desc.wheelRadius * 0.8f, tuning->maxRadius = desc.wheelRadius * 0.4f;
    // In each of these pairs the minimum plus half of the maximum gives the vehicle's own value:
    // 0.8 + 0.5 * 0.4 = 1 for the radius and 0.5 + 0.5 * 1 = 1 for the springs. Changing one
    // factor alone would move the factory setting away from the middle.
    tuning->minSpringLength = desc.springLength * 0.5f, tuning->maxSpringLength = desc.springLength;
    tuning->minSpringStrength = desc.springMaxForce * 0.5f, tuning->maxSpringStrength = desc.springMaxForce;
    tuning->maxOffset = 0.3f;
    tuning->MDefault.wheelOfset = 0.0f;
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        Transform* t = root->transform().find(w);
        auto* wc = t ? t->gameObject()->getComponent<WheelController>() : nullptr;
        // A wheel without a controller is left out of both the tuning and the tyre sets, so the
        // two lists stay in step.
        if (!wc) continue;
        tuning->Wc.emplace_back(wc);
        TyresModel tyres{w, {}};
        // The tyre models are children of the wheel's visual, named "Tyre0", "Tyre1" and so on. A
        // model's place in the list matches the garage's tyre index as long as each of them was
        // built.
        if (Transform* visual = root->transform().find(std::string(w) + "Visual"))
            for (size_t i = 0; i < desc.look.tyres.size(); ++i)
                if (Transform* v = visual->find("Tyre" + std::to_string(i)))
                    tyres.Models.emplace_back(v->gameObject());
        custom->tyres.push_back(std::move(tyres));
    }
    // These names use the index of the style, the same order in which vehicleModelDesc filled the
    // lists.
    for (size_t i = 0; i < desc.look.spoilers.size(); ++i)
        if (Transform* t = root->transform().find("Spoiler" + std::to_string(i)))
            custom->spoilers.emplace_back(t->gameObject());
    for (size_t i = 0; i < desc.look.decals.size(); ++i)
        if (Transform* t = root->transform().find("Decal" + std::to_string(i)))
            custom->decals.emplace_back(t->gameObject());
    // Puts back the state found at the start, so a root that came in inactive stays inactive and
    // its owner decides when it wakes.
    root->setActive(wasActive);
}

// Finds the panes by colour, since the parts carry no glass mark. It looks at the direct children
// of "Body", so a vehicle without that child is left as it is.
void glazeWindows(GameObject* root) {
    Transform* body = root->transform().find("Body");
    if (!body) return;
    for (const auto& part : body->gameObject()->children())
        if (auto* r = part->getComponent<MeshRenderer>(); r && r->sharedMaterial) {
            // The exact comparison of floats works because the colour is passed along unchanged
            // from kGlass. A pane given a slightly different colour would miss the sheen.
            const Color c = r->sharedMaterial->color();
            if (c.r == kGlass.r && c.g == kGlass.g && c.b == kGlass.b && c.a == kGlass.a)
                r->sharedMaterial->setColor(Material::kSheen, {1.0f, 1.0f, 1.0f, 1.0f});
        }
}

// Build, glaze and garage wiring run in this order because the last two search the children that
// the build creates. The returned root is complete, with its spoilers, decals and tyres already
// known to the customization.
GameObject* buildVehicleModel(size_t index, const glm::vec3& position, float yawDegrees, bool drivable,
                              bool playerInput, std::shared_ptr<Material> paint) {
    const VehiclesContent& content = vehicleContent();
    const VehicleEntry& vehicle = content.vehicles[index % content.vehicles.size()];
    SimpleVehicleDesc desc = vehicleModelDesc(vehicle, garageContent());
    desc.drivable = drivable;
    desc.playerInput = playerInput;
    // A caller's material is used as it is, so vehicles given the same one change colour together.
    // Otherwise the vehicle gets a new material of its own, and repainting it leaves the others
    // alone.
    desc.bodyMaterial =
        paint ? std::move(paint) : std::make_shared<Material>(vehicle.name + "Paint", vehiclePaint(index));
    GameObject* root = buildSimpleVehicle(desc, position, yawDegrees);
    glazeWindows(root);
    // The original index is passed on; fitGarage wraps it the same way, so both pick the same
    // entry.
    fitGarage(root, index, desc);
    return root;
}

}  // namespace br
