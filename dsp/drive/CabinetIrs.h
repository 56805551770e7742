#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace kolvaray
{

// Every cabinet response is synthesised at this rate and resampled where it is used.
constexpr double cabinetIrRate = 96000.0;

// The physical speaker cabinets (and the two horn-loaded basses built from them): parameters of the
// modelled path that adds a body resonance, a noise tail, cone breakup and an optional horn.
struct CabinetModel
{
    std::int32_t cabinet;
    std::int32_t baseCabinet;
    double resonanceHz;
    double resonanceDb; // above the level at 1 kHz
    double resonanceQ;
    double tailSeconds; // to -60 dB
    double tailLevel;
    double breakupLowHz;
    double breakupHighHz;
    double breakupDepthDb;
    double hornMix;
};

// The cabinet's model row, or nullptr for the cabinets that have none.
const CabinetModel* getCabinetModel (int cabinet) noexcept;

// Samples at 96 kHz of the cabinet's synthesised response; cabinets are clamped to 0..31.
int cabinetIrLength (int cabinet) noexcept;

// Message thread only: each call rebuilds from fixed seeds, so equal arguments give identical buffers.
// rmsNormalised scales to 1.3 times the mean magnitude over 80 Hz..8 kHz, otherwise to unit energy.
juce::AudioBuffer<float> buildCabinetIr (int cabinet, bool rmsNormalised);

// The modelled response of cabinets with a model row, scaled to unit mean power over 20 Hz..20 kHz;
// for the others the same as buildCabinetIr with the RMS flag.
juce::AudioBuffer<float> buildCabinetIrBalanced (int cabinet);

// The unscaled responses behind the builders.
std::vector<double> synthesizeCabinetIr (int cabinet);
std::vector<double> synthesizeModelledCabinetIr (int cabinet);

// |X(f)|^2 of the whole vector at one frequency (Goertzel), the vector taken at 96 kHz.
double cabPowerAt (const std::vector<double>& x, double hz) noexcept;

// sqrt of the mean |X(f)|^2 over 192 log-spaced frequencies from 80 Hz to 8 kHz.
double cabRmsMagnitude (const std::vector<double>& x) noexcept;

} // namespace kolvaray
