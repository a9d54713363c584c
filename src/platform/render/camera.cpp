/*
 * Picks the active camera and converts between world and screen space. Both conversions use the
 * same view and projection matrices, one inverted and one forwards, so a change to either matrix
 * moves picking and labels together. Unusable screen sizes and lens settings are replaced by
 * defaults.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/find.h"
#include "platform/core/game_object.h"

namespace br {
namespace {
float aspectOf(glm::vec2 screen) { return screen.x > 0.0f && screen.y > 0.0f ? screen.x / screen.y : 1.0f; }
}  // namespace

Camera* Camera::main() {
    Camera* best = nullptr;
    // Among equal priorities the first one found stays, as only a higher one replaces it.
    for (Camera* c : findObjectsOfType<Camera>())
        if (c->isActiveAndEnabled() && (!best || c->priority > best->priority)) best = c;
    return best;
}

glm::mat4 Camera::viewMatrix() const {
    // The game's axes are left-handed (+Z forward); OpenGL's camera looks down -Z, so mirror Z. Faces
    // change winding under the mirror, which is why the window draws without face culling.
    glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    const Transform& t = gameObject()->transform();
    glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return flip * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // Written as a negation so that NaN is replaced too.
    if (!(aspect > 0.0f)) aspect = 1.0f;
    float nearP = nearClipPlane > 0.0f ? nearClipPlane : 0.01f;
    float farP = farClipPlane > nearP ? farClipPlane : nearP + 1.0f;
    float fov = fieldOfView > 1.0f && fieldOfView < 179.0f ? fieldOfView : 60.0f;
    return glm::perspective(glm::radians(fov), aspect, nearP, farP);
}

Ray Camera::screenPointToRay(glm::vec2 point, glm::vec2 screen) const {
    glm::vec2 size = screen.x > 0.0f && screen.y > 0.0f ? screen : glm::vec2(1.0f);
    // Maps pixels to -1..1: on an 800 by 600 screen, (400, 300) becomes (0, 0).
    glm::vec2 ndc = point / size * 2.0f - 1.0f;
    glm::mat4 inv = glm::inverse(projectionMatrix(aspectOf(screen)) * viewMatrix());
    glm::vec4 nearW = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farW = inv * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec3 a = glm::vec3(nearW) / nearW.w;
    glm::vec3 b = glm::vec3(farW) / farW.w;
    return {a, glm::normalize(b - a)};
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world, glm::vec2 screen) const {
    glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projectionMatrix(aspectOf(screen)) * view;
    // View space looks down -Z, so depth is positive in front of the camera and negative behind
    // it; callers need its sign, since points behind still get screen coordinates.
    float depth = -view.z;
    if (clip.w == 0.0f) return {0.0f, 0.0f, depth};
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc * 0.5f + 0.5f) * screen, depth};
}

}  // namespace br
