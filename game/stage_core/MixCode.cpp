/*
 * Turns a stage mix into a short text code for links and back. Encode writes version, stage kind,
 * level id, slots and a checksum as bytes and spells them in URL-safe base64; Decode undoes this
 * in reverse order, checking the checksum and version before ReadBody parses the rest.
 * CodeFromText first digs the code out of pasted text, and Message words a decode failure for the
 * player. Encode and ReadBody must keep the same byte layout, or codes already shared stop
 * opening.
 */
#include "game/stage_core/MixCode.h"

#include <algorithm>
#include <cctype>

namespace mix_code {

namespace {
// The last two characters are '-' and '_' instead of '+' and '/', so a code needs no escaping in a
// link. Sextet is the inverse of this order; change both together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Bits of a slot's flag byte: a filled, muted slot is 1 | 2 = 3. ReadBody refuses any other bit.
constexpr uint8_t kFilled = 1, kMuted = 2, kPreview = 4;
constexpr size_t kCrcBytes = 2;

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

bool PrintableId(std::string_view id) {
    for (unsigned char c : id)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

// Reads the body (version byte to the last byte before the checksum); false on any byte
// that does not belong where it stands.
bool ReadBody(const std::vector<uint8_t>& b, size_t end, Mix& mix) {
    // Starts past the version byte, which Decode has already read.
    size_t at = 1;
    // Stops at `end`, so a count that promises too much fails instead of running into the
    // checksum.
    auto take = [&](uint8_t& v) {
        if (at >= end) return false;
        v = b[at++];
        return true;
    };
    uint8_t kind = 0, idLen = 0, count = 0;
    if (!take(kind) || kind > uint8_t(StageKind::Beats)) return false;
    mix.stage = StageKind(kind);
    // The length is checked against the bytes left before the id is copied.
    if (!take(idLen) || idLen > kMaxLevelIdBytes || at + idLen > end) return false;
    mix.level.assign(reinterpret_cast<const char*>(b.data() + at), idLen);
    at += idLen;
    // A music mix must name its level in printable ASCII without spaces; a Beats mix must carry no
    // id, as its level is fixed.
    if (mix.stage == StageKind::Music ? (idLen == 0 || !PrintableId(mix.level)) : idLen != 0) return false;
    if (mix.stage == StageKind::Beats) mix.level = kBeatsLevel;
    if (!take(count) || count > kMaxSlots) return false;
    for (uint8_t i = 0; i < count; ++i) {
        uint8_t flags = 0;
        if (!take(flags) || (flags & ~(kFilled | kMuted | kPreview))) return false;
        MixSlot& slot = mix.slots.emplace_back();
        slot.filled = flags & kFilled;
        slot.muted = flags & kMuted;
        slot.preview = flags & kPreview;
        if (!slot.filled) {
            if (flags != 0) return false;  // an empty slot is neither muted nor previewed
            continue;
        }
        if (mix.stage == StageKind::Music) {
            if (!take(slot.character)) return false;
            continue;
        }
        uint8_t picks = 0;
        if (!take(picks) || picks == 0 || picks > kMaxMonsterParts) return false;
        for (uint8_t p = 0; p < picks; ++p) {
            MonsterPick& pick = slot.monster.emplace_back();
            if (!take(pick.partType) || !take(pick.choice)) return false;
        }
    }
    // Leftover bytes also make the body invalid.
    return at == end;
}
}  // namespace

int Mix::Filled() const {
    int n = 0;
    for (const MixSlot& s : slots) n += s.filled;
    return n;
}

// CRC-16 with polynomial 0x1021, starting at 0xFFFF, highest bit first. The result is part of
// every code, so changing a constant here invalidates existing ones.
uint16_t Crc16(const uint8_t* data, size_t size) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint16_t(data[i]) << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

std::string Base64UrlEncode(const std::vector<uint8_t>& bytes) {
    std::string out;
    // The length without padding, rounded up: 1 byte gives (4 + 2) / 3 = 2 characters, 3 bytes
    // give 4.
    out.reserve((bytes.size() * 4 + 2) / 3);
    // Only the low `bits` bits are still unwritten; older ones shift out of the top harmlessly.
    uint32_t acc = 0;
    int bits = 0;
    for (uint8_t byte : bytes) {
        acc = (acc << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(acc >> bits) & 63];
        }
    }
    // Leftover bits are filled with zeros on the right: the byte 0xFF gives 63 '_', then binary
    // 110000 = 48 'w'.
    if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 63];
    return out;
}

bool Base64UrlDecode(std::string_view text, std::vector<uint8_t>& out) {
    out.clear();
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);  // padding is allowed, not needed
    if (text.size() % 4 == 1) return false;                             // no byte count ends there
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = Sextet(c);
        if (v < 0) return false;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xFF));
        }
    }
    // The spare low bits of the last character are zero in a code this game wrote.
    return (acc & ((1u << bits) - 1)) == 0;
}

// A Beats mix with one empty slot becomes version, kind, id length 0, count 1, flags 0 and two
// checksum bytes: 7 bytes, so 10 characters. Slots and picks beyond the limits ReadBody accepts
// are left out.
std::string Encode(const Mix& mix) {
    std::vector<uint8_t> b;
    b.push_back(kVersion);
    b.push_back(uint8_t(mix.stage));
    const std::string id = mix.stage == StageKind::Music ? mix.level.substr(0, kMaxLevelIdBytes) : std::string();
    b.push_back(uint8_t(id.size()));
    b.insert(b.end(), id.begin(), id.end());
    const size_t count = std::min(mix.slots.size(), kMaxSlots);
    b.push_back(uint8_t(count));
    for (size_t i = 0; i < count; ++i) {
        const MixSlot& s = mix.slots[i];
        if (!s.filled) {
            b.push_back(0);
            continue;
        }
        b.push_back(uint8_t(kFilled | (s.muted ? kMuted : 0) | (s.preview ? kPreview : 0)));
        if (mix.stage == StageKind::Music) {
            b.push_back(s.character);
            continue;
        }
        const size_t picks = std::min(s.monster.size(), kMaxMonsterParts);
        b.push_back(uint8_t(picks));
        for (size_t p = 0; p < picks; ++p) {
            b.push_back(s.monster[p].partType);
            b.push_back(s.monster[p].choice);
        }
    }
    // Covers everything from the version byte on, and is stored high byte first, as Decode reads
    // it.
    const uint16_t crc = Crc16(b.data(), b.size());
    b.push_back(uint8_t(crc >> 8));
    b.push_back(uint8_t(crc & 0xFF));
    return Base64UrlEncode(b);
}

Decoded Decode(std::string_view code) {
    Decoded d;
    if (code.empty()) {
        d.error = DecodeError::Empty;
        return d;
    }
    std::vector<uint8_t> b;
    if (!Base64UrlDecode(code, b)) {
        d.error = DecodeError::NotBase64;
        return d;
    }
    // One version byte and the checksum are the least that the reads below need.
    if (b.size() < 1 + kCrcBytes) {
        d.error = DecodeError::TooShort;
        return d;
    }
    const size_t end = b.size() - kCrcBytes;
    const uint16_t stored = uint16_t((b[end] << 8) | b[end + 1]);
    // Tested before the version, so a garbled version byte is reported as damage and not as a
    // newer game.
    if (Crc16(b.data(), end) != stored) {
        d.error = DecodeError::Checksum;
        return d;
    }
    d.version = b[0];
    if (d.version > kVersion) {
        d.error = DecodeError::NewerVersion;
        return d;
    }
    if (d.version == 0) {
        d.error = DecodeError::BadVersion;
        return d;
    }
    Mix mix;
    // Parsed into a local, so a body that fails halfway leaves no partial mix in the result.
    if (!ReadBody(b, end, mix)) {
        d.error = DecodeError::BadLayout;
        return d;
    }
    d.mix = std::move(mix);
    return d;
}

std::string Message(const Decoded& d) {
    // A player cannot mend a code: whatever broke it, the way on is a fresh link.
    static const std::string kDamaged = "This link is damaged — ask for it again";
    switch (d.error) {
        case DecodeError::None: return {};
        case DecodeError::Empty: return "There is no mix code to open.";
        case DecodeError::NotBase64: return kDamaged;
        case DecodeError::TooShort: return kDamaged;
        case DecodeError::Checksum: return kDamaged;
        case DecodeError::NewerVersion:
            return "This mix was made with a newer version of the game (code version " + std::to_string(d.version) +
                   "). Update the game to open it.";
        case DecodeError::BadVersion: return "This is not a mix code this game can read.";
        case DecodeError::BadLayout: return kDamaged;
    }
    return {};
}

namespace {

// `prefix` must be given in lower case, since only the text's characters are lowered.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Spaces at either end, and the encoded ones ("%20", "%0A", ...) that a chat app leaves at a
// link's end.
std::string_view TrimLinkEnds(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    // Repeats until a pass removes nothing, because one kind of space can hide another: "abc%20
    // %0A" loses "%0A" first, then the space and "%20" on the next pass.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        while (!text.empty() && isSpace(text.back())) {
            text.remove_suffix(1);
            trimmed = true;
        }
        for (std::string_view encoded : {"%20", "%09", "%0a", "%0d"})
            if (text.size() >= 3 && StartsWithNoCase(text.substr(text.size() - 3), encoded)) {
                text.remove_suffix(3);
                trimmed = true;
            }
    }
    return text;
}

}  // namespace

std::string CodeFromText(std::string_view raw) {
    // Chat apps break long links over lines: no line break is ever part of a code.
    std::string joined;
    joined.reserve(raw.size());
    for (char c : raw)
        if (c != '\n' && c != '\r') joined += c;
    std::string_view text = TrimLinkEnds(joined);
    constexpr std::string_view kKey = "mix=";
    // With a '#', only the fragment is searched; if it has no "mix=" key the result is empty,
    // which Decode reports as Empty.
    if (const size_t at = text.find('#'); at != std::string_view::npos) {
        std::string_view fragment = text.substr(at + 1);
        // The fragment may carry other keys ("a=1&mix=..."); a key's case may have been changed.
        size_t pos = 0;
        // `<=` lets a fragment ending in '&' take one last, empty part before the loop breaks.
        while (pos <= fragment.size()) {
            const size_t amp = fragment.find('&', pos);
            std::string_view part =
                fragment.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
            if (StartsWithNoCase(part, kKey)) return std::string(TrimLinkEnds(part.substr(kKey.size())));
            if (amp == std::string_view::npos) break;
            pos = amp + 1;
        }
        return {};
    }
    // Without a '#', the text is taken as the code itself, with or without "mix=" in front; Decode
    // judges whether it is one.
    if (StartsWithNoCase(text, kKey)) text.remove_prefix(kKey.size());
    return std::string(text);
}

}  // namespace mix_code
