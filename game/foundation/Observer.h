// The event bus: callbacks registered under topic names; Notify calls every callback of the
// topic at once, each inside its own failure guard. One per engine (Singleton<Observer>).
// Main thread only; re-entrant (a callback may notify another topic).
#pragma once
#include <map>
#include <string>
#include <vector>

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
};
