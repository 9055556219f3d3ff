// Tells the player, once per problem, that progress cannot be saved: a banner at the top of
// the screen for a few seconds of real time, over everything (the loading screen too), that
// never takes a tap. It watches the preference store's notice flag (PlayerPrefs::TakeNotice)
// and its messages (PlayerPrefs::TakeMessages), shown one after another, so the store needs
// no link to the UI. A component on its own root canvas that survives scene
// loads; the banner is its inactive child `Banner`. Main thread only.
#pragma once
#include <deque>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

class SaveNotice : public grooble::Component {
public:
    static constexpr double kShowSeconds = 4.0;  // real time

    grooble::Ref<grooble::GameObject> banner;
    grooble::Ref<grooble::Text> label;

    bool isShowing() const { return hideAt_ > 0; }
    int timesShown() const { return timesShown_; }
    const std::string& shownText() const { return shownText_; }

protected:
    void Update() override;

private:
    double hideAt_ = 0;  // unscaled seconds; 0 = hidden
    int timesShown_ = 0;
    std::string shownText_;
    std::deque<std::string> waiting_;
};
