// The content credits, opened from the settings popup: one line for each sound source whose
// licence asks for attribution, read from "credits.json", which the content generator writes
// from its table of sources (the same table the sounds are rendered from). Built from
// "Assets/Popup/CreditsPopup.prefab"; owned by PopupUI; main thread only.
#pragma once
#include <optional>
#include <string>

#include "engine/ui/Text.h"
#include "game/ui/BasePopup.h"

class CreditsPopup : public BasePopup {
public:
    static constexpr const char* kCreditsPath = "credits.json";
    static constexpr const char* kUnavailable = "The credits could not be loaded.";

    grooble::Ref<grooble::Text> txtCredits;

    // The lines of a credits file, one a paragraph; nothing, with `error` set, when the file is
    // not a {"credits": [text, ...]} object.
    static std::optional<std::string> CreditsText(const std::string& json, std::string& error);

    void InitializePopup(const std::any& data) override;
};
