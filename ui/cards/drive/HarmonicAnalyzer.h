#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace kolvaray
{
class HarmonicTap;
}

namespace kolvaray::ui
{

// What one analysis found: the note, H1..H12 of input and output, and what the stage added on top of the
// harmonics its input already carried. A result that is not valid is all zero.
struct HarmonicResult
{
    static constexpr int harmonics = 12;

    bool valid = false;
    float fundamentalHz = 0.0f;
    std::array<float, harmonics> inputDb{};
    std::array<float, harmonics> outputDb{};
    std::array<float, harmonics> addedDb{}; // element 0: the output's H1; then H2..H12 the stage added
    float addedThd = 0.0f;                  // percent of the output's H1
    float addedBalanceDb = 0.0f;            // even against odd added energy; positive: more even
    bool somethingAdded = false;
};

// FFTs of a stage's input and output every hop samples, on the message thread: the harmonics of the note
// being played and a band history of both spectra for the spectrogram. Fed by sample blocks (push) or by a
// module's harmonic tap (pull); allocates only in prepare.
class HarmonicAnalyzer
{
public:
    struct Config
    {
        int fftOrder = 13;
        int hop = 1024;
        int historyFrames = 256;
        int bands = 160;
        float bandLowHz = 20.0f;
        float bandHighHz = 20000.0f;
        float fundamentalLowHz = 20.0f;
        float fundamentalHighHz = 5000.0f;
        float floorDb = -120.0f;
        float thresholdDb = -90.0f;
        float addedMarginDb = 0.5f;
        float addedFlagDb = -70.0f;
    };

    // History lanes.
    enum Lane
    {
        inputLane = 0,
        outputLane = 1,
        differenceLane = 2
    };

    // The most a pull takes from the tap: older samples are skipped.
    static constexpr int maxPull = 8192;

    HarmonicAnalyzer();
    ~HarmonicAnalyzer();

    void prepare (const Config& newConfig, double newSampleRate);

    // Appends count samples of input and output, oldest first, and runs the analyses that fall due. True when
    // at least one ran. Prepares with the current settings first when nothing was prepared yet.
    bool push (const float* input, const float* output, int count);

    // Takes the samples the tap wrote since the last pull (at most the newest maxPull), re-preparing at the
    // tap's rate whenever the module was prepared again. True when at least one analysis ran.
    bool pull (const HarmonicTap& tap);

    // One analysis of the rings as they stand.
    void analyseBlock() noexcept;

    // Column 0 is the oldest frame, historyFrames - 1 the newest; every index is clamped.
    float historyAt (int lane, int column, int band) const noexcept;

    const HarmonicResult& getResult() const noexcept { return result; }
    const Config& getConfig() const noexcept { return config; }
    int getBands() const noexcept { return config.bands; }
    int getHistoryFrames() const noexcept { return config.historyFrames; }
    std::uint64_t getAnalysisCount() const noexcept { return analysisCount; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getFftSize() const noexcept { return fftSize; }
    bool isPrepared() const noexcept { return fft != nullptr; }

    // The band's bin range, for the views' frequency axis and for tests.
    int bandLowBinAt (int band) const noexcept;
    int bandHighBinAt (int band) const noexcept;

private:
    struct Peak
    {
        float bin;
        float levelDb;
    };

    float toDb (float magnitude) const noexcept;
    float powerOf (float levelDb) const noexcept;
    int peakBin (const std::vector<float>& magnitude, int lo, int hi) const noexcept;
    Peak refine (const std::vector<float>& magnitude, float bin) const noexcept;
    void transform (const std::vector<float>& ring, std::vector<float>& magnitude) noexcept;
    void analyseHarmonics() noexcept;
    void writeHistoryFrame() noexcept;

    Config config;
    double sampleRate = 48000.0;
    int fftSize = 8192;
    int writePos = 0;
    int fill = 0;
    int hopCounter = 0;
    std::uint64_t analysisCount = 0;
    std::uint32_t lastTapWrite = 0;
    std::uint32_t lastTapGeneration = 0;
    float windowGain = 1.0f;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window, work, history;
    std::vector<float> inputRing, outputRing;
    std::vector<float> inputMagnitude, outputMagnitude;
    std::vector<int> bandLowBin, bandHighBin;
    std::array<std::vector<float>, 3> tapScratch; // input mid, output mid, input side
    HarmonicResult result;
};

} // namespace kolvaray::ui
