// Scenes, scene builders and templates (prefabs). A template is a registered builder that
// makes an object tree; scenes are builders too. Owned by the Engine. Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace grooble {

class GameObject;
class Engine;

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    bool isLoaded() const { return loaded_; }

private:
    friend class Engine;
    friend class GameObject;
    std::string name_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// Builds a scene's objects; called with the new scene active.
using SceneBuilder = std::function<void(Engine&)>;

// Builds one object tree under parent (nullptr = scene root) and returns its root.
using TemplateBuilder = std::function<GameObject&(Engine&, GameObject* parent)>;

struct Template {
    std::string name;  // the root's name; pools file instances under it
    std::string path;  // address, e.g. "Assets/Popup/SettingPopup.prefab"
    TemplateBuilder build;
};

// Progress of an asynchronous scene load. Stops at 0.9 while allowSceneActivation is false.
struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
    std::function<void()> completed;
};

}  // namespace grooble
