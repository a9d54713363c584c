#pragma once
// Camera add-ons: the gameplay camera views a button cycles through (the choice is kept under "CAM"),
// and the bonnet camera that mounts itself on the vehicle's "CAR_BONNET" point.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace br {

class CamSelecter : public Copyable<CamSelecter> {
  public:
    static constexpr const char* kKey = "CAM";
    /// One object per camera view; exactly one is active.
    std::vector<Handle<GameObject>> camList;
    int camIndex() const { return camIndex_; }

    void awake() override;
    void start() override;
    /// The camera button: the next view (after the last, the first), stored under "CAM".
    void NextCam();
    void CamSelectButton__ChangeCam() { NextCam(); }

  private:
    void show();
    int camIndex_ = 0;
};

class BonnetCam : public Copyable<BonnetCam> {
  public:
    static constexpr const char* kMountName = "CAR_BONNET";
    /// Mounts this camera on the bonnet point when the scene has one.
    void start() override;
    GameObject* target() const { return target_.get(); }

  private:
    Handle<GameObject> target_;
};

}  // namespace br
