#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <vector>

namespace kolvaray
{

// The design of one half-band stage: transition widths (of the stage's input rate) and stopband
// levels of its up and down filters.
struct HalfbandStageDesign
{
    float transitionUp, stopbandUpDb, transitionDown, stopbandDownDb;
};

// The first stage sits next to the audio band and is steeper; every later one only has to clear
// the images of the stage before it.
constexpr HalfbandStageDesign kFirstHalfbandStage{0.05f, -90.0f, 0.06f, -75.0f};
constexpr HalfbandStageDesign kLaterHalfbandStage{0.12f, -90.0f, 0.12f, -75.0f};

// One 2x stage: linear-phase equiripple half-band filters up and down, of the same coefficients and
// summation order as juce::dsp::Oversampling's FIR stage, so its output is the same to the bit. The
// state is a linear history in front of each block, not a line shifted every sample, and four
// consecutive outputs are summed at once, each lane in the same order as the plain sum.
class HalfbandStage
{
public:
    HalfbandStage (int numChannels, const HalfbandStageDesign& design);

    // Message thread: room for blocks of up to maxInputSamples (at this stage's input rate).
    void prepare (int maxInputSamples);
    void reset() noexcept;

    // The first c channels of input (numSamples each) into this stage's buffer at twice the rate.
    void processUp (const float* const* input, int c, int numSamples) noexcept;
    // The first c channels of this stage's buffer (2 * numSamples each) back into output.
    void processDown (float* const* output, int c, int numSamples) noexcept;

    // Stage-rate samples of the round trip.
    float getLatencyInSamples() const noexcept;

    juce::AudioBuffer<float> buffer; // the upsampled signal, numChannels x 2 * maxInputSamples

private:
    int numChannels = 2;
    int upTerms = 1, downTerms = 1; // (taps + 1) / 4: the nonzero outer tap pairs of each filter
    int upOrder = 2, downOrder = 2;
    std::vector<float> upPairs, downPairs; // the coefficients of the outer tap pairs, outermost first
    float upMiddle = 0.5f, downMiddle = 0.5f;
    int capacity = 0;
    // Per channel: the history and then the block, oldest first.
    std::vector<float> upLine[2], downEven[2], downOdd[2];
};

// The engine's oversampler at 1x, 2x, 4x or 8x: the same output, latency and interface as a
// juce::dsp::Oversampling<float> built from the same stages (no integer-latency compensation).
class EngineOversampler
{
public:
    explicit EngineOversampler (int numChannels = 2);

    // Message thread: 0 to 3 cascaded 2x stages, the first one kFirstHalfbandStage.
    void configure (int stages);
    void initProcessing (size_t maximumSamplesBeforeOversampling);
    void reset() noexcept;

    // The returned block has all the oversampler's channels at the oversampled length; only the
    // input's channels hold the input.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    // Samples at the base rate, as juce::dsp::Oversampling<float>::getLatencyInSamples.
    float getLatencyInSamples() const noexcept;
    int getOversamplingFactor() const noexcept { return 1 << (int) stages.size(); }

private:
    int numChannels = 2;
    bool ready = false;
    std::vector<HalfbandStage> stages;
    juce::AudioBuffer<float> plain; // the 1x buffer

    JUCE_DECLARE_NON_COPYABLE (EngineOversampler)
};

} // namespace kolvaray
