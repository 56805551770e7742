#pragma once

#include "engine/model/SlotRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The AMP card's RANDOM: another amp model and cabinet, and the OUT that keeps the slot as loud as before,
// measured by running private AMP modules over the module's recent input (or a fixed noise). Message thread.
namespace kolvaray::ui
{

struct AmpPick
{
    int model = 0;
    int cabinet = 0;
    float out = 0.0f;     // dB
    int measurements = 0; // loudness passes it took
};

// The speaker cabinets RANDOM picks from: direct input, devices, spring and spaces are never picked.
const std::vector<int>& cabinetPickList();

// Two channels of 48000 samples at 48 kHz: a pink-like noise of RMS 0.1 in channel 0, channel 1 silent.
const juce::AudioBuffer<float>& loudnessNoise();

// A list element other than the current value when there is one.
int pickOther (int current, const std::vector<int>& list, juce::Random& random);

// The BS.1770 K-weighted mean square of both channels from sample skip on, in dB (no offset: only
// differences count).
float kWeightedLevelDb (const juce::AudioBuffer<float>& buffer, int skip, double sampleRate);

// The loudness of the slot's AMP over the signal (mid and side channels), through a private module whose
// cabinet is installed before it measures.
float measureAmpLoudness (SlotRecord record, const juce::AudioBuffer<float>& signal, double sampleRate);

// The most of the recent input a measurement runs over: its newest second. Each pass runs a quarter of a second
// more to settle, and a click makes two or three passes while the window waits.
constexpr double loudnessSignalSeconds = 1.0;

// The signal the loudness is measured over: the newest second of the test buffer when the buffer holds half a
// second above -60 dB mean square, otherwise the noise at 48 kHz.
struct LoudnessSignal
{
    juce::AudioBuffer<float> buffer; // refers to the test buffer's or the noise's samples
    double sampleRate = 48000.0;
};

LoudnessSignal chooseLoudnessSignal (const juce::AudioBuffer<float>& test, double rate);

// A new model and cabinet for the slot and the OUT that matches the loudness of its current setting; two
// measurements, three when MIX is below 1 or LOW KEEP is on (their dry paths do not follow OUT).
AmpPick pickRandomAmp (const SlotRecord& record, juce::Random& random, const juce::AudioBuffer<float>& test,
                       double rate);

} // namespace kolvaray::ui
