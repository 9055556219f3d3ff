// Reuse of scene-object instances by template name: Get hands out a parked (inactive)
// instance, activated, or a new one; parking is deactivation. Can pre-create instances one
// every 0.05 s and let parked ones expire (TimePool). Lives with its scene; main thread only.
#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace PoolingObject::Runtime {

class ObjectPool : public grooble::Component {
public:
    std::string rootObject;  // template (path or name) of the container made for parentless instances
    float timeVisit = 15;    // seconds of expiry given by DeActiveGameObjectTimePool
    std::vector<std::string> lstTypeObject;
    std::map<std::string, std::vector<grooble::Ref<grooble::GameObject>>> objectPool;
    std::vector<grooble::Ref<grooble::GameObject>> allObject;
    std::deque<const grooble::Template*> objectGradually;
    bool generationObjectCompleted = true;

    grooble::GameObject* GetObjectContentParent(const std::string& objectName, const grooble::Template& poolObject,
                                                grooble::GameObject* parentTransform);
    grooble::GameObject* GetObjectContentParent(const std::string& objectName, const std::string& pathObject,
                                                grooble::GameObject* parentTransform);
    grooble::GameObject* GetObjectNotParent(const std::string& objectName, const grooble::Template& poolObject);
    grooble::GameObject* GetObjectNotParent(const std::string& objectName, const std::string& pathObject);
    void DeActiveGameObject(grooble::GameObject* gObject);
    void DeActiveGameObjectTimePool(grooble::GameObject* gObject);
    void ActiveGameObjectPool(grooble::GameObject* gObject);
    void DestroyGameObjectPool(grooble::GameObject* gObject);
    void InitObjectPool(const std::string& pathObject);
    void ClearOldObject();

private:
    grooble::GameObject* FindParked(const std::string& objectName);
    grooble::GameObject& CreateCopy(const grooble::Template& poolObject);
    grooble::GameObject* CreateWithParent(const grooble::Template& poolObject, grooble::GameObject* parentTransform);
    grooble::GameObject* CreateWithoutParent(const grooble::Template& poolObject);
    const grooble::Template* LoadTemplate(const std::string& pathObject);
    grooble::Routine GenerateGradually(const grooble::Template* poolObject);
    std::vector<grooble::Ref<grooble::GameObject>> containers_;
};

}  // namespace PoolingObject::Runtime
