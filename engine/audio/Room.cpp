#include "engine/audio/Room.h"

#include <algorithm>
#include <cmath>

namespace grooble::audio {
namespace {

// Mutually prime lengths, 12-33 ms at 48 kHz: dense enough for a small room, no flutter.
constexpr std::array<int, Room::kLines> kLengths = {601, 743, 887, 1013, 1151, 1297, 1429, 1583};
// The outputs' signs: two rows of an 8x8 Hadamard matrix, orthogonal, so L and R share no path.
constexpr std::array<float, Room::kLines> kLeft = {1, -1, 1, -1, 1, -1, 1, -1};
constexpr std::array<float, Room::kLines> kRight = {1, 1, -1, -1, 1, 1, -1, -1};
constexpr float kDamping = 0.35f;  // high frequencies die sooner, as in a furnished room
constexpr float kTiny = 1e-20f;    // below this the state is flushed to zero: no denormals

// In place, the fast Walsh-Hadamard transform scaled to be unitary.
void Hadamard(std::array<float, Room::kLines>& v) {
    for (int h = 1; h < Room::kLines; h *= 2)
        for (int i = 0; i < Room::kLines; i += 2 * h)
            for (int j = i; j < i + h; ++j) {
                const float a = v[size_t(j)], b = v[size_t(j + h)];
                v[size_t(j)] = a + b;
                v[size_t(j + h)] = a - b;
            }
    for (float& x : v) x *= 0.35355339f;  // 1 / sqrt(8)
}

}  // namespace

Room::Room(double decaySeconds, int sampleRate) {
    for (int i = 0; i < kLines; ++i) {
        lines_[size_t(i)].assign(size_t(kLengths[size_t(i)]), 0.0f);
        // -60 dB after decaySeconds: 10^(-3 length / (T60 * rate)) per trip round the line.
        feedback_[size_t(i)] = float(std::pow(10.0, -3.0 * kLengths[size_t(i)] / (decaySeconds * sampleRate)));
    }
    // Unity energy gain: measure the impulse response once, here, and scale the outputs by it.
    double energy = 0;
    float l = 0, r = 0;
    for (int f = 0; f < 2 * sampleRate; ++f) {
        Step(f == 0 ? 1.0f : 0.0f, l, r);
        energy += 0.5 * (double(l) * l + double(r) * r);
    }
    outGain_ = energy > 0 ? float(1.0 / std::sqrt(energy)) : 0.0f;
    Reset();
}

void Room::Reset() {
    for (auto& line : lines_) std::fill(line.begin(), line.end(), 0.0f);
    at_.fill(0);
    damp_.fill(0);
}

void Room::Step(float in, float& left, float& right) {
    std::array<float, kLines> v;
    left = right = 0;
    for (int i = 0; i < kLines; ++i) {
        const float out = lines_[size_t(i)][size_t(at_[size_t(i)])];
        left += kLeft[size_t(i)] * out;
        right += kRight[size_t(i)] * out;
        float& d = damp_[size_t(i)];
        d = out + kDamping * (d - out);
        if (std::abs(d) < kTiny) d = 0;
        v[size_t(i)] = d * feedback_[size_t(i)];
    }
    Hadamard(v);
    for (int i = 0; i < kLines; ++i) {
        lines_[size_t(i)][size_t(at_[size_t(i)])] = v[size_t(i)] + in;
        if (++at_[size_t(i)] == kLengths[size_t(i)]) at_[size_t(i)] = 0;
    }
    left *= outGain_;
    right *= outGain_;
}

void Room::Process(const float* send, float* out, int frames) {
    float l, r;
    for (int i = 0; i < frames; ++i) {
        Step(send[i], l, r);
        out[2 * i] += l;
        out[2 * i + 1] += r;
    }
}

}  // namespace grooble::audio
