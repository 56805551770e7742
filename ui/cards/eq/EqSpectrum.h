#pragma once

// The live spectrum behind the EQ curve: the EQ module's input and output taps, each as mid and side,
// analysed with a 16384-point FFT smoothed to 1/6 octave on 1000 logarithmic points, and the paths the curve
// draws of them. Message thread; the audio thread fills the taps only while a reader is attached.

#include "dsp/modules/EqCaptureTaps.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace kolvaray
{
class EqCompDsp;
}

namespace kolvaray::ui
{

struct EqSpectrumSettings
{
    std::int32_t order = 14; // FFT size 2^order
    std::int32_t hop = 2048; // new samples between frames
    std::int32_t points = 1000;
    float minHz = 20.0f;
    float maxHz = 20000.0f;
    float bandwidth = 1.0f / 6.0f; // octaves
    float powerTimeMs = 600.0f;
    float jumpDb = 6.0f; // a rise larger than this is taken at once
    float attackMs = 30.0f;
    float fallDbPerSecond = 12.0f;
    float holdSeconds = 2.0f;
    float peakFallDbPerSecond = 24.0f;
    float floorDb = -120.0f;
};

class EqSpectrumAnalyzer
{
public:
    static constexpr int numChannels = 2; // 0 mid, 1 side

    // Knows its size from the default settings at once, so nothing it does before prepare divides by zero;
    // allocates nothing until prepared.
    EqSpectrumAnalyzer() noexcept;

    void prepare (const EqSpectrumSettings& settings, double sampleRate);

    // Reads what the tap captured since the last pull (at most its newest 8192 pairs; none from before the
    // tap was last prepared, which prepares this again at the tap's rate); true when a new frame was analysed.
    bool pull (const EqCaptureTap& tap);

    // The same for pairs handed over directly; prepares at 48 kHz first when not prepared.
    bool push (const float* mid, const float* side, int count);

    bool isPrepared() const noexcept { return prepared; }
    int size() const noexcept { return fftSize; }
    int frames() const noexcept { return frameCounter; }
    double getSampleRate() const noexcept { return sampleRate; }
    const EqSpectrumSettings& getSettings() const noexcept { return settings; }

    // The display point's centre frequency.
    float pointFrequency (int point) const noexcept;
    // Per display point, in dB; empty until prepared.
    const std::vector<float>& displayLevels (int channel) const noexcept { return lanes[(size_t) channel].display; }
    const std::vector<float>& peakLevels (int channel) const noexcept { return lanes[(size_t) channel].peak; }

    struct PointWeights
    {
        std::int32_t firstBin = 0, firstWeight = 0, count = 0;
    };
    const std::vector<PointWeights>& pointWeights() const noexcept { return weightsOfPoint; }
    const std::vector<float>& weightList() const noexcept { return weights; }

private:
    struct Lane
    {
        std::vector<float> ring, power, display, peak, hold;
        std::vector<double> smoothed;
    };

    void buildBinWeights();
    void analyseFrame();
    void smoothPoints (Lane& lane, double dt);

    EqSpectrumSettings settings;
    double sampleRate = 48000.0;
    int fftSize = 0;
    int writeIndex = 0, fill = 0, sinceFrame = 0, frameCounter = 0;
    bool prepared = false;
    std::uint32_t tapGeneration = 0;
    EqCaptureReader reader;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window, polledMid, polledSide;
    std::vector<std::complex<float>> fftInput, fftOutput;
    std::array<Lane, numChannels> lanes;
    std::vector<PointWeights> weightsOfPoint;
    std::vector<float> weights;
};

// The two analysers of an EQ card, the module they read and the drawable paths.
class EqSpectrumView
{
public:
    EqSpectrumView() = default;
    ~EqSpectrumView();

    // Detaches from the module read so far (if any) and attaches to this one with fresh analysers.
    void attach (EqCompDsp* module);
    void detach();
    EqCompDsp* attachedModule() const noexcept { return module; }

    // Pulls both taps; true when either analysed a new frame.
    bool pull();

    // Rebuilds the paths for the plot rectangle; nothing until both analysers have levels.
    void buildPaths (juce::Rectangle<float> plot, float rangeDb);

    bool hasFrame() const noexcept { return output.frames() > 0; }

    EqSpectrumAnalyzer output, input;
    bool sideHasSignal = false;
    std::array<std::vector<juce::Point<float>>, 4> pointLists; // output mid, output side, output peak, input mid
    std::array<juce::Path, 4> lines;
    juce::Path outputArea, inputArea;

private:
    EqCompDsp* module = nullptr;

    JUCE_DECLARE_NON_COPYABLE (EqSpectrumView)
};

} // namespace kolvaray::ui
