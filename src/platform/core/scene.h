#pragma once
// Scenes and the build list. One scene is loaded at a time, beside the persistent set of objects that
// survive loads. A load is carried out at the end of the frame: every non-persistent object is destroyed,
// the builder of the new scene creates its objects, and then they are awakened and enabled (in hierarchy
// order); they start before their first update.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/block_pool.h"

namespace br {

class GameObject;

class Scene {
  public:
    Scene(int buildIndex, std::string name);
    ~Scene();
    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    const PooledVector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  private:
    friend class GameObject;
    friend class SceneManager;
    int buildIndex_;
    std::string name_;
    PooledVector<std::unique_ptr<GameObject>> roots_;
};

/// Builds a scene's objects. It runs with the new scene active; awake and enable hooks are held back
/// until it returns, so fields can be wired first.
using SceneBuilder = std::function<void(Scene&)>;

/// True while a scene is being built (a world's ground can take a while): a stop signal then ends the
/// process at once instead of waiting for the frame. Safe to call from a signal handler.
bool sceneLoadInProgress();

class SceneManager {
  public:
    SceneManager();
    ~SceneManager();

    static SceneManager& get();

    /// Appends a scene to the build list; its build index is its position.
    void addToBuild(std::string name, SceneBuilder builder);
    int sceneCountInBuild() const { return static_cast<int>(build_.size()); }
    /// Build index of a name, or -1.
    int buildIndexOf(std::string_view name) const;
    std::string nameOf(int buildIndex) const;

    /// Requests a load at the end of the frame. A name or index not in the build list logs an error,
    /// changes nothing and returns false.
    bool loadScene(int buildIndex);
    bool loadScene(std::string_view name);
    bool loadPending() const { return pending_ >= 0; }

    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    /// The scene new objects go to: the one being built, or the active one.
    Scene& targetScene() { return building_ ? *building_ : *active_; }
    bool building() const { return building_ != nullptr; }

    /// Every loaded root in hierarchy order: the active scene first, then the persistent set.
    std::vector<GameObject*> allRoots() const;

    /// Called after each load, with the new scene.
    std::vector<std::function<void(Scene&)>> sceneLoaded;

    /// Internal: carried out by the runtime at the end of the frame (or at once, to start a game or test).
    void performPendingLoad();
    void destroyAll();

  private:
    struct Entry {
        std::string name;
        SceneBuilder builder;
    };
    std::vector<Entry> build_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    Scene* building_ = nullptr;
    int pending_ = -1;
};

}  // namespace br
