/*
 * Turns the credits file into one block of text each time the popup opens. A failed read and a
 * failed parse share one path: the reason is logged and a fixed message is shown.
 */
#include "game/menus/CreditsPopup.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

std::optional<std::string> CreditsPopup::CreditsText(const std::string& json, std::string& error) {
    // With exceptions off, malformed JSON comes back as a discarded value, tested next.
    const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    auto it = j.find("credits");
    if (it == j.end() || !it->is_array()) {
        error = "credits: expected a list of texts";
        return std::nullopt;
    }
    std::string text;
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& line = (*it)[i];
        if (!line.is_string()) {
            error = "credits[" + std::to_string(i) + "]: expected a text";
            return std::nullopt;
        }
        // Tests the text so far, not the index, so leading empty entries add no gap: "", "A", "B"
        // gives A, a blank line, B.
        if (!text.empty()) text += "\n\n";
        text += line.get<std::string>();
    }
    return text;
}

// Read at every opening: the file may have arrived (web) since the last one.
void CreditsPopup::InitializePopup(const std::any&) {
    std::string why;
    std::optional<std::string> text;
    if (auto json = grooble::AssetCatalogue::Of(engine()).ReadText(kCreditsPath, &why)) text = CreditsText(*json, why);
    if (!text) grooble::Log::Error(std::string(kCreditsPath) + ": " + why);
    // An empty list is a valid result and shows as empty text, not as the fallback.
    if (grooble::Text* t = txtCredits.Get()) t->text = text.value_or(kUnavailable);
}
