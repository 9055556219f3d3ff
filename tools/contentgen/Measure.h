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
// The same true peak, found faster for a search over many trial mixes: the 4x interpolation
// (windowed sinc) runs only around samples within 6 dB of the sample peak, where an
// inter-sample peak can stand over it. Linear.
double NearTruePeak(const std::vector<float>& interleaved, int channels);

// Mean of each channel of interleaved frames (the DC offset); the larger magnitude, linear.
double DcOffset(const std::vector<float>& interleaved, int channels);
// Energy of the side (L-R)/2 over that of the mid (L+R)/2 of interleaved stereo, dB: -inf for
// a mono mix, 0 for two unrelated sides.
double SideMidDb(const std::vector<float>& stereo);
// Mid (L+R)/2 of interleaved stereo.
std::vector<float> MidOf(const std::vector<float>& stereo);

// Peak over RMS of a mono buffer, dB; 0 for silence.
double CrestFactorDb(const std::vector<float>& mono);

// Lower edges of the octave bands (Hz): 20, 40, ... 10240; the last band runs to 20480 Hz.
const std::vector<double>& OctaveEdges();
// Share of the energy in each octave band, dB relative to the whole (-inf: no energy).
std::vector<double> OctaveBalanceDb(const std::vector<float>& mono);

// Fraction 0..1 of the pitched energy (spectral peaks 65 Hz - 2.1 kHz) whose pitch class is a
// note of the scale (major or natural minor on `tonic`, a pitch class).
double KeyMatch(const std::vector<float>& mono, int tonic, bool minor);
// Fraction 0..1 of the pitched energy between 100 Hz and 3 kHz that lies on the notes of the
// scale: the energy of every tonal spectral peak (10 dB over the median of the bins around it),
// on its nearest semitone. Noise and drums spread evenly and mostly fall under the median.
double PitchedKeyShare(const std::vector<float>& mono, int tonic, bool minor);
// Both at once, from one pass of spectra that do not overlap (half the work; for long mixes).
void KeyShares(const std::vector<float>& mono, int tonic, bool minor, double& peaks, double& pitched);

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
