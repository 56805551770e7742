#pragma once

#include <juce_dsp/juce_dsp.h>

namespace kolvaray
{

// Level match: measures the dry reference and the processed output with the K-weighting of
// ITU-R BS.1770, in 100 ms blocks over a 400 ms window with a relative gate, and moves a gain that
// brings the output's loudness to the reference's. The gain moves only while the reference is above
// -60 on the loudness scale, so silence and quiet passages freeze it.
class LoudnessMeter
{
public:
    LoudnessMeter();

    // Message thread, audio stopped: designs the filters for the rate and resets fully.
    void prepare (double sampleRate);

    // One frame of up to two channels; returns the linear gain for this frame's output.
    float measure (const float* reference, const float* output, int numChannels) noexcept;

    // After a structural change: the measurement restarts, the gain moves on from where it stands.
    void reset() noexcept;

    // Back to unity gain, nothing measured.
    void fullReset() noexcept;

    bool hasMeasured() const noexcept { return measuring; }
    bool isReady() const noexcept { return ready; }
    float getGain() const noexcept { return gain; }
    double getTargetDb() const noexcept { return targetDb; }
    double getCurrentDb() const noexcept { return currentDb; }
    int getBlockLength() const noexcept { return blockLength; }

private:
    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    struct FilterState
    {
        double s1 = 0.0, s2 = 0.0;
    };

    struct Pair
    {
        double reference = 0.0;
        double output = 0.0;
    };

    static constexpr int ringSize = 4;
    static constexpr int historySize = 30;

    double weigh (int signal, int channel, double x) noexcept;
    void finishBlock() noexcept;
    double gated (bool reference) const noexcept;
    static Section sectionOf (const juce::dsp::IIR::Coefficients<double>& coefficients) noexcept;

    juce::dsp::IIR::Coefficients<double>::Ptr stage1Coefficients, stage2Coefficients;
    Section stages[2];
    FilterState states[2][2][2] = {}; // signal (reference, output), channel, stage

    Pair ring[ringSize];
    Pair history[historySize];
    int historyPosition = 0;
    int historyCount = 0;

    double sampleRate = 48000.0;
    double fastCoefficient = 0.001;
    double slowGainCoefficient = 0.0001;
    double slowSlew = 0.0001;
    double fastGainCoefficient = 0.001;
    double fastSlew = 0.0001;

    double referenceSum = 0.0;
    double outputSum = 0.0;
    double fastReference = 0.0;
    double integratedReference = 0.0;
    double integratedOutput = 0.0;
    double gatedBlocks = 0.0;
    double targetDb = 0.0;
    double currentDb = 0.0;

    int blockLength = 4800;
    int blockSamples = 0;
    int ringPosition = 0;
    int ringFill = 0;

    float gain = 1.0f;
    bool measuring = false;
    bool ready = false;
    bool initialPhase = false;
};

} // namespace kolvaray
