// A mix as data, and its share code: which stage, which level, and per slot the character
// with its mute and preview (solo) flags. The code is a versioned binary layout with a
// CRC-16 at its end, written in base64url without padding (docs/formats/mix-code.md), so it
// fits in a link's fragment and survives copy and paste. Decoding only checks the layout;
// whether the game has the level and the characters is the caller's check against content.
// Plain data, no engine; any thread.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mix_code {

inline constexpr uint8_t kVersion = 1;
inline constexpr size_t kMaxSlots = 16;
inline constexpr size_t kMaxLevelIdBytes = 64;
inline constexpr size_t kMaxMonsterParts = 8;
// The pseudo level of Mix Beats: its mix has no content level, one stage for all monsters.
inline constexpr const char* kBeatsLevel = "MixBeats";

enum class StageKind : uint8_t { Music = 0, Beats = 1 };

// One worn part or the beat of a monster: the step's part type (ObjectState's value) and the
// index of the choice in that step's picker order.
struct MonsterPick {
    uint8_t partType = 0;
    uint8_t choice = 0;
    bool operator==(const MonsterPick&) const = default;
};

struct MixSlot {
    bool filled = false;
    bool muted = false;
    bool preview = false;
    uint8_t character = 0;               // music stage: index in the level's palette order
    std::vector<MonsterPick> monster{};  // Mix Beats: the monster's picks, the beat among them
    bool operator==(const MixSlot&) const = default;
};

struct Mix {
    StageKind stage = StageKind::Music;
    std::string level{};  // the level's modeId; kBeatsLevel for Mix Beats
    std::vector<MixSlot> slots{};
    bool operator==(const Mix&) const = default;

    int Filled() const;
};

enum class DecodeError { None, Empty, NotBase64, TooShort, Checksum, NewerVersion, BadVersion, BadLayout };

struct Decoded {
    std::optional<Mix> mix;
    DecodeError error = DecodeError::None;
    uint8_t version = 0;  // the code's version, when it could be read
};

std::string Encode(const Mix& mix);
Decoded Decode(std::string_view code);
// What the player reads when a code is refused for its layout.
std::string Message(const Decoded& d);

// Pulls the code out of what a player pastes or opens: a bare code, "#mix=<code>" or a whole
// link with that fragment; surrounding spaces are ignored. Empty when there is none.
std::string CodeFromText(std::string_view text);

// The pieces, for tests and the format document.
std::string Base64UrlEncode(const std::vector<uint8_t>& bytes);
bool Base64UrlDecode(std::string_view text, std::vector<uint8_t>& out);
uint16_t Crc16(const uint8_t* data, size_t size);  // CRC-16/CCITT-FALSE

}  // namespace mix_code
