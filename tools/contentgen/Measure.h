// Measurements of rendered audio for the generator's check report and its refusals: true
// peak (4x oversampled), crest factor, energy per octave, how much of the pitched energy sits
// on the key's notes, the pitch of a percussive hit and how different two loops are.
// Owned by tools/contentgen; pure functions on 48 kHz buffers, safe from any thread.
#pragma once

#include <string>
#include <vector>

namespace grooble::contentgen {

// True peak of interleaved frames (ITU-R BS.1770, 4x oversampling through libebur128), linear.
double TruePeak(const std::vector<float>& interleaved, int channels);
double ToDb(double linear);

// Peak over RMS of a mono buffer, dB; 0 for silence.
double CrestFactorDb(const std::vector<float>& mono);

// Lower edges of the octave bands (Hz): 20, 40, ... 10240; the last band runs to 20480 Hz.
const std::vector<double>& OctaveEdges();
// Share of the energy in each octave band, dB relative to the whole (-inf: no energy).
std::vector<double> OctaveBalanceDb(const std::vector<float>& mono);

// Fraction 0..1 of the pitched energy (spectral peaks 65 Hz - 2.1 kHz) whose pitch class is a
// note of the scale (major or natural minor on `tonic`, a pitch class).
double KeyMatch(const std::vector<float>& mono, int tonic, bool minor);

// Frequency (Hz) of the strongest spectral peak between lowHz and highHz in the first 170 ms
// of a hit (its body tone), or 0 when the hit is silent there.
double BodyPitchHz(const std::vector<float>& hit, double lowHz, double highHz);

// How different two loops sound, 0..1: one minus the cosine similarity of their octave-band
// envelopes over time (frames of about 43 ms). 0 = the same sound, 1 = nothing in common.
double LoopDifference(const std::vector<float>& a, const std::vector<float>& b);

// Range (Hz) in which a percussion lane's body tone lies; false for unpitched lanes (hats,
// claps, noise). `ownSynth`: the lane is played by our own synthesis, not the SoundFont.
bool PitchedLane(const std::string& lane, bool ownSynth, double& lowHz, double& highHz);

// "C", "C#", ... of a pitch class.
std::string PitchName(int pitchClass);

}  // namespace grooble::contentgen
