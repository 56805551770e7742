#pragma once

#include "processor/AnalysisRings.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>

// The ENGINE page's live spectrum, apart from any component: the processor's analysis FIFOs drained into
// history rings, a Hann-windowed FFT of the last 8192 samples, the 240 display points between the zoom edges
// with their ballistics, and the measure of what the effect adds to the signal. Message thread only.
namespace kolvaray::ui
{

namespace spectrum
{
    inline constexpr int fftOrder = 13;
    inline constexpr int frameSize = 1 << fftOrder; // samples per frame, and the history ring's length
    inline constexpr int workSize = 2 * frameSize;  // the FFT's work buffer; also the most one drain takes
    inline constexpr int numPoints = 240;
    inline constexpr float floorDb = -90.0f; // silence, after the tilt
    inline constexpr float topDb = 6.0f;     // the plot's top edge
    inline constexpr float spanDb = 90.0f;   // top edge to bottom edge
} // namespace spectrum

using SpectrumCurve = std::array<float, spectrum::numPoints>;

// Floats on a 32-byte boundary, zeroed, allocated once.
class AlignedFloats
{
public:
    explicit AlignedFloats (int size);

    float* data() noexcept { return values.get(); }
    const float* data() const noexcept { return values.get(); }
    int size() const noexcept { return count; }
    float& operator[] (int i) noexcept { return values[(size_t) i]; }
    float operator[] (int i) const noexcept { return values[(size_t) i]; }

private:
    struct Free
    {
        void operator() (float* p) const noexcept;
    };

    int count;
    std::unique_ptr<float[], Free> values;
};

// The rate the analysis assumes: the processor's, or 48 kHz before it is prepared.
double analysisSampleRate (double sampleRate) noexcept;

// One display point's step from the value shown to the one measured: a rise covers 60 % of the way, a fall
// at most 0.4 dB (about 12 dB/s at the page's 33 ms tick).
float spectrumBallistics (float shown, float measured) noexcept;

// A history ring holds the last frameSize samples of one signal; pos is where the next goes, and so the oldest.
void appendToHistory (float* ring, int& pos, const float* samples, int count) noexcept;

// Takes what the FIFO holds (at most workSize samples) into scratch and the history. Returns the count.
int drainIntoHistory (AnalysisFifo& fifo, float* scratch, float* ring, int& pos) noexcept;

// The history in time order, windowed and transformed: fftBuffer (workSize floats) then holds the magnitudes
// of bins 0..frameSize / 2 at their places.
void spectrumOfHistory (const float* ring, int pos, float* fftBuffer, const juce::dsp::WindowingFunction<float>& window,
                        const juce::dsp::FFT& fft) noexcept;

// The buffers of one signal's analysis: its FIFO's samples go through scratch into the ring, its frame through
// fftBuffer into the curve.
struct SpectrumChannel
{
    AnalysisFifo& fifo;
    float* scratch;
    float* ring;
    int& pos;
    float* fftBuffer;
    float* curve;
};

// Drains the FIFO and recomputes the curve over lo..hi (without ballistics when reset).
void analyseSpectrumChannel (const SpectrumChannel& channel, const juce::dsp::WindowingFunction<float>& window,
                             const juce::dsp::FFT& fft, double sampleRate, float lo, float hi, bool reset);

// The 240 display points between lo and hi (Hz, log-spaced) from bins 1..4096 of the magnitudes: quarter-octave
// RMS averages (bins interpolated where that is narrower than a bin), in dB with a +4.5 dB per octave tilt
// around 1 kHz, floored at -90, and with the ballistics unless reset.
void mapSpectrumToDisplay (const float* magnitudes, double sampleRate, float lo, float hi, float* curve, bool reset);

// Where, and how strongly (0..1), the output exceeds the input by more than 6 dB, and the smoothed overall
// amount that follows it.
void computeAddedContent (float* added, float& addedAmount, const float* input, const float* output) noexcept;

// The curve across the area: +6 dB at its top, -84 dB and below at its bottom; closed along the bottom edge
// when asked.
juce::Path spectrumPath (const float* curve, juce::Rectangle<float> area, bool closed);

// The heat line's step, 0..32: it repaints only when the step changes.
int heatStepOf (float addedAmount, float liveness) noexcept;

// An analysis state of its own: the FFT, the window, both histories, the work buffers and the curves, as the
// page keeps them; it drains the input (0) and then the output (1) each tick.
class SpectrumAnalyser
{
public:
    SpectrumAnalyser();

    // Drains the FIFO into history `which` and recomputes its curve over lo..hi.
    void analyseChannel (int which, AnalysisFifo& fifo, double sampleRate, float lo, float hi);

    // One tick's analysis: both channels, the end of a reset, then the added content.
    void analyse (AnalysisFifo& input, AnalysisFifo& output, double sampleRate, float lo, float hi);

    SpectrumCurve& curveOf (int which) noexcept { return which == 0 ? inputCurve : outputCurve; }

    // A rebuilt scene starts with nothing added.
    void clearAdded() noexcept;

    juce::dsp::FFT fft{spectrum::fftOrder};
    juce::dsp::WindowingFunction<float> window{(size_t) spectrum::frameSize, juce::dsp::WindowingFunction<float>::hann};
    std::array<AlignedFloats, 2> history{AlignedFloats (spectrum::frameSize), AlignedFloats (spectrum::frameSize)};
    std::array<int, 2> historyPos{};
    AlignedFloats fifoScratch{spectrum::workSize};
    AlignedFloats fftBuffer{spectrum::workSize};
    SpectrumCurve inputCurve{}, outputCurve{}, addedCurve{};
    float addedAmount = 0.0f;
    bool spectrumReset = true; // the next analysis shows the measured values at once

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyser)
};

} // namespace kolvaray::ui
