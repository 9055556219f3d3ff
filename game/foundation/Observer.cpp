/*
 * Delivers notifications to the callbacks registered under a topic name. Both Notify forms end in
 * NotifyTopic, which skips callbacks whose owner is destroyed and logs a failure without stopping
 * the rest. Subscribe records a callback twice, in dictObserver for delivery and in owned_ for the
 * owner check, and its token removes both entries through Unsubscribe.
 */
#include "game/foundation/Observer.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace {
// Rethrows the stored failure because its type can be examined only in a catch clause. The pointer
// must not be null.
std::string FailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace

// Iterates over a copy so callbacks may register or remove observers of the same topic.
void Observer::NotifyTopic(const std::string& topicName, const grooble::ObserverData& data, const std::string& prefix) {
    // Plain auto copies the list although the call returns a reference. A callback added during
    // this pass is first called at the next notification.
    auto copy = CreateListObserverForTopic(topicName);
    for (const auto& cb : copy) {
        if (OwnerGone(topicName, cb)) continue;
        try {
            cb(data);
        } catch (...) {
            grooble::Log::Error("Observer failed to notify: " + prefix + FailureText(std::current_exception()));
        }
    }
}

std::vector<grooble::CallBackObserver>& Observer::CreateListObserverForTopic(const std::string& topicName) {
    // Indexing creates an empty list for an unknown topic, so the reference is valid even before
    // anyone registers.
    return dictObserver[topicName];
}

void Observer::AddObserver(const std::string& topicName, const grooble::CallBackObserver& callbackObserver) {
    auto& list = CreateListObserverForTopic(topicName);
    // An equal callback is not added again, so it runs once per notification.
    if (std::find(list.begin(), list.end(), callbackObserver) == list.end()) list.push_back(callbackObserver);
}

void Observer::RemoveObserver(const std::string& topicName, const grooble::CallBackObserver& callbackObserver) {
    const auto it = dictObserver.find(topicName);
    if (it == dictObserver.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), callbackObserver), list.end());
}

void Observer::Notify(const std::string& topicName, const grooble::ObserverData& Data) {
    NotifyTopic(topicName, Data, "");
}

// Passes the topic name as the prefix, so a logged failure names its topic.
void Observer::Notify(const std::string& topicName) { NotifyTopic(topicName, grooble::ObserverData{}, topicName); }

grooble::Subscription Observer::Subscribe(const std::string& topicName,
                                          const grooble::CallBackObserver& callbackObserver,
                                          const grooble::Object& owner) {
    AddObserver(topicName, callbackObserver);
    owned_.push_back({topicName, callbackObserver, grooble::Ref<const grooble::Object>(owner)});
    // self_ is the only lasting strong holder, so the lock fails once the bus is destroyed and the
    // token then does nothing.
    return grooble::Subscription([weak = std::weak_ptr<Observer*>(self_), topicName, callbackObserver] {
        if (auto self = weak.lock()) (*self)->Unsubscribe(topicName, callbackObserver);
    });
}

void Observer::Unsubscribe(const std::string& topicName, const grooble::CallBackObserver& callbackObserver) {
    RemoveObserver(topicName, callbackObserver);
    std::erase_if(owned_, [&](const Owned& o) { return o.topic == topicName && o.callback == callbackObserver; });
}

// Destroyed but not yet freed (its token goes at the end of the frame): it hears nothing more.
bool Observer::OwnerGone(const std::string& topicName, const grooble::CallBackObserver& callbackObserver) const {
    for (const Owned& o : owned_)
        if (o.callback == callbackObserver && o.topic == topicName) return !o.owner;
    // Callbacks added through AddObserver alone have no owner record and count as present.
    return false;
}
