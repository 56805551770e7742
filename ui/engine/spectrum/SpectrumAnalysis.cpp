/*
 * Turns the samples of an input and an output FIFO into two dB curves and a measure of where the
 * output is louder. A channel is drained into its ring, unrolled and transformed, then mapped to
 * display points. Both channels share the scratch and FFT buffers, so one curve must be finished
 * before the other channel starts. The curves are state as well as result: unless a reset is
 * pending, the ballistics step from the values of the last tick.
 */
#include "ui/engine/spectrum/SpectrumAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace kolvaray::ui
{

namespace
{
    constexpr std::align_val_t floatAlignment{32};
    constexpr int usedBins = spectrum::frameSize / 2; // bins 1..4096: up to Nyquist
    constexpr float tiltDbPerOctave = 4.5f;
    constexpr float riseFraction = 0.6f;
    constexpr float fallDbPerTick = 0.4f;
} // namespace

// The allocation size reads count, so count must stay declared before values in the class. A
// negative size gives an empty array.
AlignedFloats::AlignedFloats (int size)
    : count (std::max (size, 0)),
      values (static_cast<float*> (::operator new[] ((size_t) count * sizeof (float), floatAlignment)))
{
    std::fill (values.get(), values.get() + count, 0.0f);
}

// Memory from the aligned operator new[] has to go back through the delete that takes the same
// alignment, which the default deleter would not call.
void AlignedFloats::Free::operator() (float* p) const noexcept
{
    ::operator delete[] (p, floatAlignment);
}

void appendToHistory (float* ring, int& pos, const float* samples, int count) noexcept
{
    // A batch may be longer than the ring: 16384 samples from one drain go round twice, and the
    // last 8192 remain.
    for (int i = 0; i < count; ++i)
    {
        ring[pos] = samples[i];
        pos = (pos + 1) % spectrum::frameSize;
    }
}

double analysisSampleRate (double sampleRate) noexcept
{
    // Zero, negative and NaN rates all fail the comparison, so the division by the rate in the
    // mapping never meets them.
    return sampleRate > 0.0 ? sampleRate : 48000.0;
}

float spectrumBallistics (float shown, float measured) noexcept
{
    // From -50 shown, a measured -40 gives -44. From -40 shown, a measured -60 gives -40.4, while
    // -40.1 is taken as it is, so a fall never passes its target.
    if (measured > shown)
        return shown + riseFraction * (measured - shown);

    return std::max (shown - fallDbPerTick, measured);
}

int drainIntoHistory (AnalysisFifo& fifo, float* scratch, float* ring, int& pos) noexcept
{
    const int n = fifo.pop (scratch, spectrum::workSize);
    appendToHistory (ring, pos, scratch, n);
    return n;
}

void spectrumOfHistory (const float* ring, int pos, float* fftBuffer, const juce::dsp::WindowingFunction<float>& window,
                        const juce::dsp::FFT& fft) noexcept
{
    constexpr int n = spectrum::frameSize;
    // With pos at 3000, the oldest 5192 samples run from place 3000 to the ring's end and the
    // newest 3000 lie before it.
    const int oldest = n - pos;
    std::memcpy (fftBuffer, ring + pos, (size_t) oldest * sizeof (float));
    std::memcpy (fftBuffer + oldest, ring, (size_t) pos * sizeof (float));
    std::fill (fftBuffer + n, fftBuffer + spectrum::workSize, 0.0f);

    window.multiplyWithWindowingTable (fftBuffer, (size_t) n);

    // The frequency-only transform, for the bins up to Nyquist that the map reads: bin k's magnitude goes to
    // place k, behind the pair it was read from, so the pass can run in place.
    fft.performRealOnlyForwardTransform (fftBuffer, true);

    for (int k = 0; k <= usedBins; ++k)
    {
        const float re = fftBuffer[2 * k], im = fftBuffer[2 * k + 1];
        fftBuffer[k] = std::sqrt (re * re + im * im);
    }
}

void mapSpectrumToDisplay (const float* m, double sampleRate, float lo, float hi, float* curve, bool reset)
{
    // Prefix sums of bin power, so that each point's band average costs two reads.
    thread_local std::vector<double> prefix ((size_t) usedBins + 1, 0.0);
    auto* p = prefix.data();
    p[0] = p[1] = 0.0;

    // p[k + 1] holds the power of bins 1..k, so bins a..e sum to p[e + 1] - p[a]. Bin 0 (DC) is
    // left out.
    for (int k = 1; k < usedBins; ++k)
        p[k + 1] = p[k] + (double) m[k] * (double) m[k];

    const double ratio = (double) hi / (double) lo;
    // The factor from a band's centre to its edge. From 20 Hz to 20 kHz one point step is about
    // 0.04 octaves, so the quarter octave wins and half is 2^0.125, about 1.09.
    const double half = std::pow (2.0, 0.5 * std::max (std::log2 (std::pow (ratio, 1.0 / 239.0)), 0.25));

    for (int i = 0; i < spectrum::numPoints; ++i)
    {
        const double f = (double) lo * std::pow (ratio, (double) i / 239.0);
        const double b = f / sampleRate * (double) spectrum::frameSize;
        const double bLo = b / half, bHi = b * half;
        double v;

        // With a quarter-octave band this holds below about bin 5.8, which is 34 Hz at 48 kHz.
        if (bHi - bLo < 1.0)
        {
            const int k = std::clamp ((int) b, 1, usedBins - 2);
            const double t = std::clamp (b - (double) k, 0.0, 1.0);
            v = (double) m[k] + ((double) m[k + 1] - (double) m[k]) * t;
        }
        else
        {
            const int a = std::clamp ((int) bLo, 1, usedBins - 1);
            // Clamping from a upwards keeps at least one bin in the band, so the divisor below is
            // 1 or more.
            const int e = std::clamp ((int) bHi, a, usedBins - 1);
            v = std::sqrt (std::max (p[e + 1] - p[a], 0.0) / (double) (e - a + 1));
        }

        const double amplitude = v * 4.0 / (double) spectrum::frameSize;
        // NaN fails the comparison and reads as silence.
        const double level = amplitude > 0.0 ? std::max (20.0 * std::log10 (amplitude), -200.0) : -200.0;
        float d = std::max ((float) (level + tiltDbPerOctave * std::log2 (f / 1000.0)), spectrum::floorDb);

        if (!reset)
            d = spectrumBallistics (curve[i], d);

        curve[i] = d;
    }
}

void computeAddedContent (float* added, float& addedAmount, const float* input, const float* output) noexcept
{
    float sum = 0.0f;

    for (int i = 0; i < spectrum::numPoints; ++i)
    {
        const float diff = output[i] - input[i];

        // An excess of 6 dB starts at 0.1, 18 dB gives 0.55 and 30 dB or more gives 1. The step up
        // from 0 keeps a marked point distinct from an unmarked one.
        if (diff < 6.0f || output[i] < -76.0f)
            added[i] = 0.0f;
        else
            added[i] = std::clamp ((diff - 6.0f) / 24.0f, 0.0f, 1.0f) * 0.9f + 0.1f;

        sum += added[i];
    }

    const float target = std::clamp (sum / (float) spectrum::numPoints * 2.8f, 0.0f, 1.0f);
    // The amount rises quickly, falls slowly while some content is still added, and falls faster
    // once there is none.
    const float k = target > addedAmount ? 0.35f : (target > 0.0f ? 0.08f : 0.22f);
    addedAmount += (target - addedAmount) * k;

    // The approach never quite reaches zero by itself, so the tail is cut. A fall from 1 takes 23
    // ticks to get here.
    if (addedAmount < 0.004f && target == 0.0f)
        addedAmount = 0.0f;
}

juce::Path spectrumPath (const float* curve, juce::Rectangle<float> area, bool closed)
{
    juce::Path path;
    path.preallocateSpace (3 * (spectrum::numPoints + 3));

    for (int i = 0; i < spectrum::numPoints; ++i)
    {
        const float x = area.getX() + (float) i * area.getWidth() / 239.0f;
        const float y =
            area.getY() + area.getHeight() * std::clamp ((spectrum::topDb - curve[i]) / spectrum::spanDb, 0.0f, 1.0f);

        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }

    if (closed)
    {
        path.lineTo (area.getRight(), area.getBottom());
        path.lineTo (area.getX(), area.getBottom());
        path.closeSubPath();
    }

    return path;
}

void analyseSpectrumChannel (const SpectrumChannel& channel, const juce::dsp::WindowingFunction<float>& window,
                             const juce::dsp::FFT& fft, double sampleRate, float lo, float hi, bool reset)
{
    drainIntoHistory (channel.fifo, channel.scratch, channel.ring, channel.pos);
    spectrumOfHistory (channel.ring, channel.pos, channel.fftBuffer, window, fft);
    mapSpectrumToDisplay (channel.fftBuffer, analysisSampleRate (sampleRate), lo, hi, channel.curve, reset);
}

int heatStepOf (float addedAmount, float liveness) noexcept
{
    return juce::roundToInt (32.0f * addedAmount * liveness);
}

SpectrumAnalyser::SpectrumAnalyser() = default;

void SpectrumAnalyser::analyseChannel (int which, AnalysisFifo& fifo, double sampleRate, float lo, float hi)
{
    const size_t k = which == 0 ? 0 : 1;
    analyseSpectrumChannel (
        {fifo, fifoScratch.data(), history[k].data(), historyPos[k], fftBuffer.data(), curveOf (which).data()}, window,
        fft, sampleRate, lo, hi, spectrumReset);
}

void SpectrumAnalyser::analyse (AnalysisFifo& input, AnalysisFifo& output, double sampleRate, float lo, float hi)
{
    analyseChannel (0, input, sampleRate, lo, hi);
    analyseChannel (1, output, sampleRate, lo, hi);
    // Cleared only after both channels, since both curves must skip the ballistics on the same
    // tick.
    spectrumReset = false;
    computeAddedContent (addedCurve.data(), addedAmount, inputCurve.data(), outputCurve.data());
}

void SpectrumAnalyser::clearAdded() noexcept
{
    addedCurve.fill (0.0f);
    addedAmount = 0.0f;
}

} // namespace kolvaray::ui
