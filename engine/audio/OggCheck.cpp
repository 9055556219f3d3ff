/*
 * Walks the opening Ogg pages, joins their segments into three header packets and checks those in
 * stream order, stopping at the first problem with a text for the caller. The channel count from
 * the first packet is range-checked before CheckSetup uses it to size its channel reads.
 * CheckGranules goes last, starting from the byte where the header pages ended. Setup fields are
 * read through Bits, whose sticky `over` flag lets one final test catch a packet that ran short.
 */
#include "engine/audio/OggCheck.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace grooble::audio {
namespace {

constexpr size_t kPageHeader = 27;
// A header packet larger than this is no encoder's (ours are a few kilobytes): refused before
// anything is sized from it.
constexpr size_t kMaxHeaderPacket = 1 << 20;
// Entries x dimensions of one codebook: the decoder allocates a float (and a residue class
// byte) for each; libvorbis's largest books have a few thousand.
constexpr uint64_t kMaxCodebookValues = 1 << 20;
constexpr int kMaxFloor1Values = 65;  // the format's own limit (63 posts and the two ends)
// The format allows codewords of 32 bits; stb_vorbis refuses 32 and shifts a signed 1 by 31 for
// 31 (undefined). libvorbis's books stay far below (ours: 22 at most).
constexpr uint32_t kMaxCodewordLength = 30;

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

// The top byte is widened to unsigned first: as a promoted int, 0x80 or more shifted by 24 would
// run into the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// LSB-first bit reader over one packet; reading past the end sets `over` and gives zeros.
class Bits {
public:
    Bits(const std::vector<uint8_t>& p, size_t startByte) : p_(p), bit_(startByte * 8) {}
    // Takes up to 32 bits; the first bit read becomes bit 0 of the result. From the byte 0x35,
    // Read(4) gives 5 and the next Read(4) gives 3. A read that crosses the end drops the bits it
    // already had, and Read(0) returns 0 without touching `over`.
    uint32_t Read(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit_) {
            if (bit_ >= p_.size() * 8) {
                over = true;
                return 0;
            }
            v |= uint32_t((p_[bit_ >> 3] >> (bit_ & 7)) & 1) << i;
        }
        return v;
    }
    bool over = false;

private:
    // A reference, so the packet has to outlive the reader.
    const std::vector<uint8_t>& p_;
    size_t bit_;
};

int ILog(uint32_t v) {
    int n = 0;
    while (v) ++n, v >>= 1;
    return n;
}

// The largest r with r^dimensions <= entries (the lookup-1 value count), 0 when none fits.
uint64_t Lookup1Values(uint64_t entries, uint64_t dimensions) {
    // Needs both arguments above zero: with no dimensions any base would fit and the search would
    // not end, so CheckSetup refuses such a book first. For 81 entries and 4 dimensions, 3^4 = 81
    // fits and 4^4 does not, giving 3.
    uint64_t r = 1;
    auto fits = [&](uint64_t base) {
        uint64_t p = 1;
        for (uint64_t i = 0; i < dimensions; ++i) {
            if (p > entries / base) return false;
            p *= base;
        }
        return p <= entries;
    };
    while (fits(r + 1)) ++r;
    return fits(r) ? r : 0;
}

struct Codebook {
    uint32_t dimensions = 0, entries = 0;
    bool hasLookup = false;
};

// Returns the problem, or empty when the setup packet is well-formed for `channels`.
std::string CheckSetup(const std::vector<uint8_t>& packet, int channels) {
    Bits b(packet, 7);
    std::vector<Codebook> books(b.Read(8) + 1);
    for (size_t i = 0; i < books.size(); ++i) {
        const std::string at = "codebook " + std::to_string(i) + ": ";
        Codebook& c = books[i];
        if (b.Read(24) != 0x564342) return at + "no sync pattern";
        c.dimensions = b.Read(16);
        c.entries = b.Read(24);
        // A short packet leaves the loop here instead of being blamed for the zeros it read; the
        // later loops stop on `over` and the final test reports the cut.
        if (b.over) break;
        if (c.dimensions == 0 || c.entries == 0) return at + "no entries or no dimensions";
        if (uint64_t(c.entries) * c.dimensions > kMaxCodebookValues) return at + "too large";
        // Codeword lengths: over-full trees (more codes than the lengths allow) are refused.
        uint64_t kraft = 0;  // sum of 2^(32 - length)
        // Two codes of length 1 add 2^31 each and fill the space of 2^32 exactly; one more of any
        // length goes over. An under-full tree passes.
        auto add = [&](uint32_t length, uint64_t count) {
            kraft += count << (32 - length);
            return kraft <= (uint64_t(1) << 32);
        };
        if (b.Read(1)) {  // ordered
            uint32_t length = b.Read(5) + 1;
            // Each turn covers one length, and n may be 0 when no codeword has it. At least one
            // bit is read per turn, so a run of zeros still ends with the packet.
            for (uint32_t entry = 0; entry < c.entries && !b.over; ++length) {
                const uint32_t n = b.Read(ILog(c.entries - entry));
                if (n > c.entries - entry) return at + "ordered lengths overrun the entries";
                if (n && length > kMaxCodewordLength) return at + "codewords longer than 30 bits";
                if (n && !add(length, n)) return at + "over-specified codeword lengths";
                entry += n;
            }
        } else {
            const bool sparse = b.Read(1);
            for (uint32_t e = 0; e < c.entries && !b.over; ++e) {
                if (sparse && !b.Read(1)) continue;
                const uint32_t length = b.Read(5) + 1;
                if (length > kMaxCodewordLength) return at + "codewords longer than 30 bits";
                if (!add(length, 1)) return at + "over-specified codeword lengths";
            }
        }
        const uint32_t lookup = b.Read(4);
        if (lookup > 2) return at + "unknown lookup type " + std::to_string(lookup);
        if (lookup) {
            c.hasLookup = true;
            b.Read(32);  // minimum value
            b.Read(32);  // delta value
            const int valueBits = int(b.Read(4)) + 1;
            b.Read(1);  // sequence flag
            // Type 1 shares one short list between the dimensions, type 2 stores a value for each
            // entry and dimension: 81 entries of 4 dimensions take 3 values or 324.
            const uint64_t values =
                lookup == 1 ? Lookup1Values(c.entries, c.dimensions) : uint64_t(c.entries) * c.dimensions;
            if (values == 0) return at + "no lookup values";
            for (uint64_t v = 0; v < values && !b.over; ++v) b.Read(valueBits);
        }
        if (b.over) break;
    }

    const uint32_t times = b.Read(6) + 1;
    for (uint32_t i = 0; i < times; ++i)
        if (b.Read(16) != 0) return "time domain transform not zero";

    const uint32_t floors = b.Read(6) + 1;
    for (uint32_t i = 0; i < floors && !b.over; ++i) {
        const std::string at = "floor " + std::to_string(i) + ": ";
        if (b.Read(16) != 1) return at + "only floor type 1 is supported";
        const uint32_t partitions = b.Read(5);
        std::array<uint32_t, 32> partitionClass{};
        int maxClass = -1;
        for (uint32_t j = 0; j < partitions; ++j) {
            partitionClass[j] = b.Read(4);
            maxClass = std::max(maxClass, int(partitionClass[j]));
        }
        std::array<uint32_t, 16> classDimensions{};
        // Classes are stored without gaps up to the highest one used, including those no partition
        // names. With no partitions maxClass stays -1 and nothing is read.
        for (int j = 0; j <= maxClass; ++j) {
            classDimensions[size_t(j)] = b.Read(3) + 1;
            const uint32_t subclasses = b.Read(2);
            // The master book is in the stream only when there are subclasses, so the
            // short-circuit also decides whether its 8 bits are read.
            if (subclasses && b.Read(8) >= books.size()) return at + "master book out of range";
            // Subclass books are stored plus one: 0 means none, becomes -1 and passes the signed
            // comparison.
            for (uint32_t k = 0; k < (1u << subclasses); ++k)
                if (int(b.Read(8)) - 1 >= int(books.size())) return at + "subclass book out of range";
        }
        b.Read(2);  // multiplier
        const int rangeBits = int(b.Read(4));
        // Both ends of the range are implied. With rangeBits 7 they are 0 and 128, and the values
        // read lie in 0 to 127, so a stored 0 repeats the lower end and is refused.
        std::vector<uint32_t> xs = {0, 1u << rangeBits};
        for (uint32_t j = 0; j < partitions; ++j)
            for (uint32_t k = 0; k < classDimensions[partitionClass[j]]; ++k) {
                if (xs.size() >= size_t(kMaxFloor1Values)) return at + "more than 65 values";
                xs.push_back(b.Read(rangeBits));
            }
        std::sort(xs.begin(), xs.end());
        if (std::adjacent_find(xs.begin(), xs.end()) != xs.end()) return at + "repeated x values";
    }

    const uint32_t residues = b.Read(6) + 1;
    for (uint32_t i = 0; i < residues && !b.over; ++i) {
        const std::string at = "residue " + std::to_string(i) + ": ";
        if (b.Read(16) > 2) return at + "unknown type";
        const uint32_t begin = b.Read(24), end = b.Read(24);
        if (end < begin) return at + "ends before it begins";
        const uint32_t partSize = b.Read(24) + 1;
        const uint32_t classifications = b.Read(6) + 1;
        const uint32_t classbook = b.Read(8);
        if (classbook >= books.size()) return at + "class book out of range";
        std::array<uint32_t, 64> cascade{};
        for (uint32_t j = 0; j < classifications; ++j) {
            // Read in its own statement because the operands of | have no fixed order, and these
            // three bits come first in the stream. Low 5, flag 1 and high 2 give 5 | 16 = 21, so
            // bits 0, 2 and 4 each have a book.
            const uint32_t low = b.Read(3);
            cascade[j] = low | (b.Read(1) ? b.Read(5) << 3 : 0);
        }
        for (uint32_t j = 0; j < classifications; ++j)
            for (int k = 0; k < 8; ++k)
                if (cascade[j] & (1u << k)) {
                    const uint32_t book = b.Read(8);
                    if (book >= books.size()) return at + "book out of range";
                    if (!books[book].hasLookup) return at + "book without values";
                    if (books[book].dimensions > partSize) return at + "book wider than a partition";
                }
    }

    const uint32_t mappings = b.Read(6) + 1;
    for (uint32_t i = 0; i < mappings && !b.over; ++i) {
        const std::string at = "mapping " + std::to_string(i) + ": ";
        if (b.Read(16) != 0) return at + "unknown type";
        const uint32_t submaps = b.Read(1) ? b.Read(4) + 1 : 1;
        if (b.Read(1)) {
            const uint32_t steps = b.Read(8) + 1;
            // Just wide enough for the highest channel index: 1 bit for stereo. For mono it is 0
            // bits, both numbers read as 0, and the equality test below refuses any coupling step.
            const int bits = ILog(uint32_t(channels - 1));
            for (uint32_t s = 0; s < steps; ++s) {
                const uint32_t magnitude = b.Read(bits), angle = b.Read(bits);
                if (magnitude == angle || magnitude >= uint32_t(channels) || angle >= uint32_t(channels))
                    return at + "bad channel coupling";
            }
        }
        if (b.Read(2) != 0) return at + "reserved bits set";
        if (submaps > 1)
            for (int ch = 0; ch < channels; ++ch)
                if (b.Read(4) >= submaps) return at + "channel in no submap";
        for (uint32_t s = 0; s < submaps; ++s) {
            b.Read(8);
            if (b.Read(8) >= floors) return at + "floor out of range";
            if (b.Read(8) >= residues) return at + "residue out of range";
        }
    }

    const uint32_t modes = b.Read(6) + 1;
    for (uint32_t i = 0; i < modes && !b.over; ++i) {
        b.Read(1);
        if (b.Read(16) != 0 || b.Read(16) != 0) return "mode " + std::to_string(i) + ": unknown window or transform";
        if (b.Read(8) >= mappings) return "mode " + std::to_string(i) + ": mapping out of range";
    }
    // Catches two cases with one message: a clear framing bit, and an earlier read that ran past
    // the end and gave zeros.
    if (!b.Read(1) || b.over) return "setup header cut short";
    return {};
}

// The size test comes first, so the comparison cannot read past a short packet. Passing it also
// guarantees the 7 bytes that CheckComment and CheckSetup skip.
bool IsHeader(const std::vector<uint8_t>& p, uint8_t type) {
    return p.size() >= 7 && p[0] == type && std::memcmp(&p[1], "vorbis", 6) == 0;
}

// Keeps pos at or below p.size(), so the unsigned subtractions cannot wrap. Each length is
// compared with the bytes left before pos moves over it.
std::string CheckComment(const std::vector<uint8_t>& p) {
    size_t pos = 7;
    auto field = [&](uint32_t& out) {
        if (p.size() - pos < 4) return false;
        out = Le32(&p[pos]);
        pos += 4;
        return true;
    };
    uint32_t vendor = 0, count = 0;
    if (!field(vendor) || vendor > p.size() - pos) return "vendor text longer than the comment header";
    pos += vendor;
    // Each comment needs at least its 4-byte length, so 40 bytes left can hold 10 at most.
    if (!field(count) || count > (p.size() - pos) / 4) return "more comments than the comment header holds";
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!field(length) || length > p.size() - pos)
            return "comment " + std::to_string(i) + " longer than the comment header";
        pos += length;
    }
    if (pos >= p.size() || !(p[pos] & 1)) return "comment header has no framing bit";
    return {};
}

// Every page stb_vorbis can find when it seeks must have a granule position below 2^31: it
// assembles the position by shifting bytes into a signed int. It reads the page after the
// headers unchecked, and any other page it finds by a capture pattern and a good checksum,
// anywhere in the file. Encoders mark a page on which no packet ends with -1; ours never write
// one (packets are far shorter than a page), so it is refused too.
bool CheckGranules(const uint8_t* data, size_t size, size_t firstAudio, std::string& error) {
    // The 64-bit position is read as two halves, low at byte 6 and high at byte 10; -1 fails on
    // both.
    auto inRange = [](const uint8_t* h) { return Le32(h + 10) == 0 && Le32(h + 6) < (1u << 31); };
    if (size - firstAudio >= kPageHeader && !inRange(data + firstAudio)) {
        error = "first audio page: granule position out of range";
        return false;
    }
    std::vector<uint8_t> page;
    // Moves on one byte at a time after a match as well as a miss, so a page lying inside another
    // page's body is examined too.
    for (size_t pos = 0; size - pos >= kPageHeader; ++pos) {
        const void* hit = std::memchr(data + pos, 'O', size - pos - kPageHeader + 1);
        if (!hit) break;
        pos = size_t(static_cast<const uint8_t*>(hit) - data);
        const uint8_t* h = data + pos;
        if (std::memcmp(h, "OggS", 4) != 0 || h[4] != 0 || size - pos < kPageHeader + h[26]) continue;
        size_t length = kPageHeader + h[26];
        for (size_t s = 0; s < h[26]; ++s) length += h[kPageHeader + s];
        if (size - pos < length) continue;
        page.assign(h, h + length);
        std::memset(&page[22], 0, 4);
        if (OggCrc(page.data(), page.size()) != Le32(h + 22)) continue;
        if (!inRange(h)) {
            error = "page at byte " + std::to_string(pos) + ": granule position out of range";
            return false;
        }
    }
    return true;
}

}  // namespace

uint32_t OggCrc(const uint8_t* data, size_t size) {
    const auto& t = CrcTable();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ t[((crc >> 24) ^ data[i]) & 0xff];
    return crc;
}

// packets.back() is the packet still being filled; completing one appends an empty successor, so a
// size of 4 means three are done. info is written before the later checks, so its fields count
// only when the result is true.
bool CheckOggVorbis(const uint8_t* data, size_t size, OggVorbisInfo& info, std::string& error) {
    std::vector<std::vector<uint8_t>> packets(1);
    size_t pos = 0;
    uint32_t serial = 0;
    for (int page = 0; packets.size() <= 3; ++page) {
        const std::string at = "header page " + std::to_string(page + 1) + ": ";
        if (size - pos < kPageHeader || std::memcmp(data + pos, "OggS", 4) != 0) {
            error = pos == size ? "ends inside the headers" : at + "no page here";
            return false;
        }
        const uint8_t* h = data + pos;
        const size_t segments = h[26];
        if (h[4] != 0) {
            error = at + "unknown page version";
            return false;
        }
        if (size - pos < kPageHeader + segments) {
            error = at + "cut short";
            return false;
        }
        size_t body = 0;
        for (size_t s = 0; s < segments; ++s) body += h[kPageHeader + s];
        const size_t length = kPageHeader + segments + body;
        if (size - pos < length) {
            error = at + "cut short";
            return false;
        }
        std::vector<uint8_t> copy(h, h + length);
        std::memset(&copy[22], 0, 4);
        if (OggCrc(copy.data(), copy.size()) != Le32(h + 22)) {
            error = at + "checksum mismatch";
            return false;
        }
        const bool first = page == 0, continued = h[5] & 1;
        if (first) serial = Le32(h + 14);
        if (Le32(h + 14) != serial) {
            error = at + "a second stream";
            return false;
        }
        if (bool(h[5] & 2) != first) {
            error = at + "stream start flag wrong";
            return false;
        }
        // An unfinished packet must go on in this page and a finished one must not. On the first
        // page nothing is pending, so the flag has to be clear.
        if (continued != !packets.back().empty()) {
            error = at + "continuation flag wrong";
            return false;
        }
        if (first && (segments != 1 || h[kPageHeader] != 30)) {
            error = "identification header is not alone on the first page";
            return false;
        }
        const uint8_t* p = h + kPageHeader + segments;
        for (size_t s = 0; s < segments && packets.size() <= 3; ++s) {
            const uint8_t lace = h[kPageHeader + s];
            packets.back().insert(packets.back().end(), p, p + lace);
            p += lace;
            if (packets.back().size() > kMaxHeaderPacket) {
                error = "header packet larger than 1 MiB";
                return false;
            }
            // A segment under 255 bytes ends a packet; 255 means it goes on. A packet of 510 bytes
            // is laced 255, 255, 0.
            if (lace < 255) packets.emplace_back();
        }
        // After the last turn this is the start of the page following the headers, which
        // CheckGranules takes as the first audio page.
        pos += length;
    }
    const auto& ident = packets[0];
    if (!IsHeader(ident, 1) || ident.size() != 30) {
        error = "no Vorbis identification header";
        return false;
    }
    if (Le32(&ident[7]) != 0) {
        error = "unknown Vorbis version";
        return false;
    }
    info.channels = ident[11];
    // Capped before the cast so that a huge unsigned rate cannot turn negative; the capped value
    // still fails the range test below.
    info.sampleRate = int(std::min<uint32_t>(Le32(&ident[12]), 1u << 30));
    // One byte holds both block sizes as powers of two. 0xB8 gives 8 and 11, blocks of 256 and
    // 2048; the accepted span is 64 to 8192.
    const int log0 = ident[28] & 15, log1 = ident[28] >> 4;
    if (info.channels < 1 || info.channels > 2) {
        error = "unsupported channel count " + std::to_string(info.channels);
        return false;
    }
    if (info.sampleRate < 8000 || info.sampleRate > 192000) {
        error = "unsupported sample rate " + std::to_string(info.sampleRate);
        return false;
    }
    if (log0 < 6 || log1 > 13 || log0 > log1) {
        error = "bad block sizes";
        return false;
    }
    if (!(ident[29] & 1)) {
        error = "identification header has no framing bit";
        return false;
    }
    if (!IsHeader(packets[1], 3)) {
        error = "no Vorbis comment header";
        return false;
    }
    if (std::string why = CheckComment(packets[1]); !why.empty()) {
        error = why;
        return false;
    }
    if (!IsHeader(packets[2], 5)) {
        error = "no Vorbis setup header";
        return false;
    }
    if (std::string why = CheckSetup(packets[2], info.channels); !why.empty()) {
        error = "setup header: " + why;
        return false;
    }
    return CheckGranules(data, size, pos, error);
}

}  // namespace grooble::audio
