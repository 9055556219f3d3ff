/*
 * Hands out scene objects by name and takes them back by switching them off. A Get call looks in
 * objectPool for an inactive instance and creates one only when none is found. New instances pass
 * through CreateCopy, which files them in the lists that FindParked and ClearOldObject read. An
 * instance made without a given parent gets a TimePool, on its container or on itself, and timed
 * parking hands the expiry time to it.
 */
#include "game/foundation/ObjectPool.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/foundation/TimePool.h"

namespace PoolingObject::Runtime {

using grooble::GameObject;
using grooble::Ref;
using grooble::Template;

namespace {
TimePool* TimePoolOf(GameObject* g) { return g ? g->GetComponentInParent<TimePool>() : nullptr; }
}  // namespace

// Activates the instance before returning it, so a second call cannot hand out the same one.
// Entries whose object has been destroyed stay in the list and are passed over here.
GameObject* ObjectPool::FindParked(const std::string& objectName) {
    auto it = objectPool.find(objectName);
    if (it == objectPool.end()) return nullptr;
    for (auto& ref : it->second) {
        GameObject* g = ref.Get();
        // Parked means deactivated itself: an in-use item under a hidden parent is not free.
        if (g && !g->activeSelf()) {
            g->SetActive(true);
            return g;
        }
    }
    return nullptr;
}

const Template* ObjectPool::LoadTemplate(const std::string& pathObject) {
    const Template* t = engine().FindTemplate(pathObject);
    if (!t) grooble::Log::Error("ObjectPool: no template at " + pathObject);
    return t;
}

// Files the instance under the template's name, not under the objectName of the request, so a
// later lookup finds it only when the two are equal.
GameObject& ObjectPool::CreateCopy(const Template& poolObject) {
    GameObject* copy = engine().Instantiate(poolObject, nullptr);
    copy->SetName(poolObject.name);
    // The insertion succeeds only for a name not yet in the map, which keeps each name in
    // lstTypeObject once.
    auto [it, isNew] = objectPool.try_emplace(poolObject.name);
    if (isNew) lstTypeObject.push_back(poolObject.name);
    it->second.push_back(Ref<GameObject>(copy));
    allObject.push_back(Ref<GameObject>(copy));
    return *copy;
}

GameObject* ObjectPool::CreateWithParent(const Template& poolObject, GameObject* parentTransform) {
    GameObject& copy = CreateCopy(poolObject);
    // Under a given parent no container and no TimePool are made.
    if (parentTransform) {
        copy.SetParent(parentTransform, true);
        return &copy;
    }
    // The container comes from the rootObject template; when that is unset or not found, a plain
    // object takes its place.
    GameObject* container = nullptr;
    if (const Template* root = rootObject.empty() ? nullptr : engine().FindTemplate(rootObject))
        container = engine().Instantiate(*root, nullptr);
    else container = &engine().CreateObject({.name = copy.name()});
    copy.SetParent(container, true);
    container->SetName(copy.name());
    auto& timePool = container->AddComponent<TimePool>();
    timePool.pooledInstance = Ref<GameObject>(copy);
    containers_.push_back(Ref<GameObject>(container));
    return &copy;
}

GameObject* ObjectPool::CreateWithoutParent(const Template& poolObject) {
    GameObject& copy = CreateCopy(poolObject);
    auto& timePool = copy.AddComponent<TimePool>();
    timePool.pooledInstance = Ref<GameObject>(copy);
    return &copy;
}

GameObject* ObjectPool::GetObjectContentParent(const std::string& objectName, const Template& poolObject,
                                               GameObject* parentTransform) {
    // A reused instance keeps the parent it has; parentTransform counts only for a new one.
    if (GameObject* parked = FindParked(objectName)) return parked;
    return CreateWithParent(poolObject, parentTransform);
}

GameObject* ObjectPool::GetObjectContentParent(const std::string& objectName, const std::string& pathObject,
                                               GameObject* parentTransform) {
    const Template* t = LoadTemplate(pathObject);
    // Without a template nothing new can be made, but an instance parked earlier under this name
    // can still serve.
    if (!t) return FindParked(objectName);
    return GetObjectContentParent(objectName, *t, parentTransform);
}

GameObject* ObjectPool::GetObjectNotParent(const std::string& objectName, const Template& poolObject) {
    if (GameObject* parked = FindParked(objectName)) return parked;
    return CreateWithoutParent(poolObject);
}

GameObject* ObjectPool::GetObjectNotParent(const std::string& objectName, const std::string& pathObject) {
    const Template* t = LoadTemplate(pathObject);
    if (!t) return FindParked(objectName);
    return GetObjectContentParent(objectName, *t, nullptr);
}

void ObjectPool::DeActiveGameObject(GameObject* gObject) {
    if (gObject) gObject->SetActive(false);
}

void ObjectPool::DeActiveGameObjectTimePool(GameObject* gObject) {
    if (!gObject) return;
    gObject->SetActive(false);
    // The TimePool is looked up through the parents because it may sit on the container rather
    // than on the instance. With none found, the instance is simply parked without expiry.
    if (TimePool* tp = TimePoolOf(gObject)) tp->DeActive(timeVisit);
}

void ObjectPool::ActiveGameObjectPool(GameObject* gObject) {
    if (TimePool* tp = TimePoolOf(gObject)) tp->Active();
}

void ObjectPool::DestroyGameObjectPool(GameObject* gObject) { engine().Destroy(gObject); }

void ObjectPool::InitObjectPool(const std::string& pathObject) {
    const Template* t = LoadTemplate(pathObject);
    if (!t) return;
    objectGradually.push_back(t);
    // True means that no generation routine is running. Three calls in a row start one routine
    // with the first template and leave two queued; the instances then appear after about 0.05,
    // 0.10 and 0.15 seconds.
    if (generationObjectCompleted) {
        generationObjectCompleted = false;
        const Template* head = objectGradually.front();
        objectGradually.pop_front();
        StartCoroutine(GenerateGradually(head));
    }
}

grooble::Routine ObjectPool::GenerateGradually(const Template* poolObject) {
    while (true) {
        co_await grooble::WaitForSeconds(0.05);
        GameObject* instance = CreateWithParent(*poolObject, nullptr);
        // Parked at once, so a pre-created instance is free for the next Get and its expiry starts
        // now.
        DeActiveGameObjectTimePool(instance);
        if (objectGradually.empty()) {
            // Set before the routine ends, so the next InitObjectPool call starts a new one
            // instead of queueing for a routine that is gone.
            generationObjectCompleted = true;
            co_return;
        }
        poolObject = objectGradually.front();
        objectGradually.pop_front();
    }
}

void ObjectPool::ClearOldObject() {
    // Instances under a caller's parent are in no container, so both lists have to be walked.
    for (auto& ref : allObject) engine().Destroy(ref.Get());
    for (auto& ref : containers_) engine().Destroy(ref.Get());
    containers_.clear();
    objectPool.clear();
    allObject.clear();
    lstTypeObject.clear();
}

}  // namespace PoolingObject::Runtime
