#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstdint>

namespace kolvaray
{

// The AMP's AUTO TRIM: a slow loudness matcher. It compares a reference with the processed signal
// through the BS.1770 K-weighting in 100 ms blocks, ignores blocks below -60 LUFS-equivalent, and
// moves a trim of at most +-3 dB toward the measured difference (plus a fixed 6.5 dB offset) at no
// more than 6 dB per second. Switched off it glides back to 0 dB and then forgets its measurement.
class AutoTrim
{
public:
    AutoTrim();

    // Message thread: K-weighting and timing for the rate (48000 when not positive), then reset.
    void prepare (double sampleRate);

    void reset() noexcept;

    // Audio thread, once per frame: one sample per channel (one or two) of each signal in, the
    // linear trim gain for this frame out.
    float process (bool on, const float* reference, const float* processed, int numChannels) noexcept;

    float getTrimDb() const noexcept { return currentDb; }
    float getTargetDb() const noexcept { return targetDb; }
    bool hasTarget() const noexcept { return targetValid != 0; }

private:
    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    struct State
    {
        double s1 = 0.0, s2 = 0.0;

        double run (const Section& c, double x) noexcept
        {
            const double y = c.b0 * x + s1;
            s1 = c.b1 * x - c.a1 * y + s2;
            s2 = c.b2 * x - c.a2 * y;
            return y;
        }
    };

    // [signal: reference, processed][channel][section: shelf, high-pass]
    double weightedPower (int signal, const float* frame, int numChannels) noexcept;
    float gainForCurrentDb() noexcept;

    juce::dsp::IIR::Coefficients<double>::Ptr shelfCoefficients;
    juce::dsp::IIR::Coefficients<double>::Ptr highPassCoefficients;
    Section shelf;
    Section highPass;
    State states[2][2][2];
    double referenceBlockSum = 0.0;
    double processedBlockSum = 0.0;
    double referenceEnergy = 0.0;
    double processedEnergy = 0.0;
    double gateLevel = 0.0;
    double blockDecay = 0.0;
    double gateCoefficient = 0.0;
    std::int32_t blockLength = 1;
    std::int32_t blockCount = 0;
    std::int32_t blocksCounted = 0;
    float targetDb = 0.0f;
    float currentDb = 0.0f;
    float currentGain = 1.0f;
    float gainDb = 0.0f; // the dB value currentGain was formed from
    float approach = 0.0f;
    float maxStepDb = 0.0f;
    std::uint8_t targetValid = 0;
};

} // namespace kolvaray
