#pragma once
// The world fixture: a fresh runtime with an in-memory store, captured log and analytics, and helpers to
// advance game time at 60 frames per second, find objects by name and click buttons.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/find.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/analytics.h"
#include "platform/store/pref_store.h"
#include "platform/ui/widgets.h"

namespace br::test {

class World : public ::testing::Test {
  protected:
    World();
    /// A world whose game believes it runs on `platform` ("desktop" or "android").
    explicit World(std::string platform);
    ~World() override;

    Runtime& rt() { return *runtime_; }
    PrefStore& prefs() { return runtime_->prefs(); }

    /// Runs n frames of 1/fps seconds each.
    void frames(int n, int fps = 60);
    /// Runs whole frames at 60 fps until `s` seconds have passed (rounded up).
    void seconds(double s);
    /// Adds a scene to the build list.
    void addScene(std::string name, SceneBuilder builder);
    /// Loads a scene at once, outside the frame.
    void loadNow(std::string_view name);
    std::string activeScene() { return runtime_->scenes().activeScene().name(); }

    /// First object with this name, inactive ones included.
    GameObject* find(std::string_view name) { return findAnyByName(name); }
    /// Clicks the button on the named object as a player would; false when it could not be clicked.
    bool click(std::string_view name);
    /// The text of the Text on the named object ("" when missing).
    std::string textOf(std::string_view name);
    bool isActive(std::string_view name);

    LogCapture log;
    AnalyticsCapture analytics;

  private:
    std::unique_ptr<Runtime> runtime_;
};

}  // namespace br::test
