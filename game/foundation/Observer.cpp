/*
 * Keeps one callback list per topic and runs through it synchronously on Notify. Both Notify
 * overloads end in NotifyAll, which logs a failing callback and goes on with the next, so nothing
 * thrown by a callback reaches the notifier.
 */
#include "game/foundation/Observer.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace {
std::string FailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

// Iterates over a copy so callbacks may register or remove observers of the same topic.
void NotifyAll(const std::vector<grooble::CallBackObserver>& callbacks, const grooble::ObserverData& data,
               const std::string& prefix) {
    // The copy fixes who is called in this round: an observer added meanwhile waits for the next
    // Notify, and one removed meanwhile is still called if its turn had not come.
    auto copy = callbacks;
    for (const auto& cb : copy) {
        try {
            cb(data);
        } catch (...) {
            grooble::Log::Error("Observer failed to notify: " + prefix + FailureText(std::current_exception()));
        }
    }
}
}  // namespace

std::vector<grooble::CallBackObserver>& Observer::CreateListObserverForTopic(const std::string& topicName) {
    // An unknown topic gets an empty list here, so notifying a topic nobody observes is harmless.
    return dictObserver[topicName];
}

void Observer::AddObserver(const std::string& topicName, const grooble::CallBackObserver& callbackObserver) {
    auto& list = CreateListObserverForTopic(topicName);
    // Registering an equal callback twice keeps one entry, so a single RemoveObserver is enough to
    // undo it.
    if (std::find(list.begin(), list.end(), callbackObserver) == list.end()) list.push_back(callbackObserver);
}

void Observer::RemoveObserver(const std::string& topicName, const grooble::CallBackObserver& callbackObserver) {
    const auto it = dictObserver.find(topicName);
    if (it == dictObserver.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), callbackObserver), list.end());
}

void Observer::Notify(const std::string& topicName, const grooble::ObserverData& Data) {
    NotifyAll(CreateListObserverForTopic(topicName), Data, "");
}

void Observer::Notify(const std::string& topicName) {
    NotifyAll(CreateListObserverForTopic(topicName), grooble::ObserverData{}, topicName);
}
