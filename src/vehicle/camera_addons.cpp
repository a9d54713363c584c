/*
 * Keeps one of several camera objects active and hangs the bonnet camera on a named mount. The
 * stored index is read in awake, range-checked in start before show uses it, and written only by
 * NextCam.
 */
#include "vehicle/camera_addons.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace br {

void CamSelecter::awake() { camIndex_ = Runtime::current().prefs().getInt(kKey, 0); }

void CamSelecter::start() {
    // A stored view from a longer list (another scene, an old save) falls back to the first.
    if (camIndex_ < 0 || static_cast<size_t>(camIndex_) >= camList.size()) camIndex_ = 0;
    show();
}

void CamSelecter::NextCam() {
    if (camList.empty()) return;
    ++camIndex_;
    // With three views, index 2 steps to 3, which is out of range, and so wraps to 0.
    if (camIndex_ < 0 || static_cast<size_t>(camIndex_) >= camList.size()) camIndex_ = 0;
    show();
    Runtime::current().prefs().setInt(kKey, camIndex_);
}

void CamSelecter::show() {
    for (auto& v : camList)
        if (GameObject* g = v.get()) g->setActive(false);
    if (static_cast<size_t>(camIndex_) < camList.size())
        if (GameObject* g = camList[static_cast<size_t>(camIndex_)].get()) g->setActive(true);
}

void BonnetCam::start() {
    GameObject* mount = GameObject::find(kMountName);
    if (!mount) return;
    target_ = mount;
    transform().setParent(&mount->transform(), false);
    // Zero offset and identity rotation give the camera the mount's own pose, whatever it had
    // before.
    transform().setLocalPosition(glm::vec3(0.0f));
    transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace br
