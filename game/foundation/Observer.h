// The event bus: callbacks registered under topic names; Notify calls every callback of the
// topic at once, each inside its own failure guard. One per engine (Singleton<Observer>).
// Components subscribe with Subscribe and keep the token: the callback ends with the token and
// is skipped from the moment its component is destroyed.
// Main thread only; re-entrant (a callback may notify another topic).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Subscription.h"
#include "game/foundation/CallBackObserver.h"
#include "game/foundation/Singleton.h"

class Observer : public Tarvix::DesignPattern::Singleton<Observer> {
public:
    // Topic name -> callbacks in registration order, no two equal.
    std::map<std::string, std::vector<grooble::CallBackObserver>> dictObserver;

    void AddObserver(const std::string& topicName, const grooble::CallBackObserver& callbackObserver);
    void RemoveObserver(const std::string& topicName, const grooble::CallBackObserver& callbackObserver);
    void Notify(const std::string& topicName, const grooble::ObserverData& Data);
    void Notify(const std::string& topicName);
    std::vector<grooble::CallBackObserver>& CreateListObserverForTopic(const std::string& topicName);

    template <class T>
    requires std::is_base_of_v<grooble::Object, T> grooble::Subscription Subscribe(
        const std::string& topicName, T* target, void (T::*function)(const grooble::ObserverData&)) {
        return Subscribe(topicName, grooble::CallBackObserver(target, function), *target);
    }
    grooble::Subscription Subscribe(const std::string& topicName, const grooble::CallBackObserver& callbackObserver,
                                    const grooble::Object& owner);

    Observer() = default;
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

private:
    struct Owned {
        std::string topic;
        grooble::CallBackObserver callback;
        grooble::Ref<const grooble::Object> owner;
    };
    void Unsubscribe(const std::string& topicName, const grooble::CallBackObserver& callbackObserver);
    bool OwnerGone(const std::string& topicName, const grooble::CallBackObserver& callbackObserver) const;
    void NotifyTopic(const std::string& topicName, const grooble::ObserverData& data, const std::string& prefix);

    std::vector<Owned> owned_;
    // Tokens hold it weakly: one that outlives the bus (its engine) ends nothing.
    std::shared_ptr<Observer*> self_ = std::make_shared<Observer*>(this);
};
