/*
 * Compares the spectra of a stage's input and output to find the note being played and the
 * harmonics that the stage adds to it. Samples arrive through pull() or push() into two rings that
 * share one write position; once the rings are full, a block is analysed per hop. analyseBlock()
 * turns both rings into magnitudes, derives the harmonic result from them and then writes one
 * frame of the banded history. prepare() sizes the buffers and clears all of this state, and
 * push() and pull() call it themselves when needed.
 */
#include "ui/cards/drive/HarmonicAnalyzer.h"

#include "dsp/drive/HarmonicTap.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // The cards never change the settings; these bounds only keep a stray value from breaking the buffers.
    HarmonicAnalyzer::Config sanitised (HarmonicAnalyzer::Config c) noexcept
    {
        c.fftOrder = std::clamp (c.fftOrder, 4, 15);
        c.hop = std::max (c.hop, 1);
        c.historyFrames = std::clamp (c.historyFrames, 1, 4096);
        c.bands = std::clamp (c.bands, 1, 4096);
        c.bandLowHz = std::isfinite (c.bandLowHz) ? std::max (c.bandLowHz, 1.0f) : 20.0f;
        // Keeps the high edge at or above the low one, so the ratio used for the band spacing is
        // at least 1.
        c.bandHighHz = std::isfinite (c.bandHighHz) ? std::max (c.bandHighHz, c.bandLowHz) : c.bandLowHz;
        return c;
    }

    // A single NaN or infinity in a ring would spoil the whole spectrum until it was overwritten,
    // so such samples enter as silence.
    float finiteOrZero (float x) noexcept
    {
        return std::isfinite (x) ? x : 0.0f;
    }
} // namespace

HarmonicAnalyzer::HarmonicAnalyzer() = default;
HarmonicAnalyzer::~HarmonicAnalyzer() = default;

void HarmonicAnalyzer::prepare (const Config& newConfig, double newSampleRate)
{
    // sanitised() works on a copy, so callers may pass the config member itself, as push() and
    // pull() do.
    config = sanitised (newConfig);
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 48000.0;
    fftSize = 1 << config.fftOrder;
    const auto n = (size_t) fftSize;
    const auto half = n / 2;

    fft = std::make_unique<juce::dsp::FFT> (config.fftOrder);

    // Periodic four-term Blackman-Harris: far sidelobes low enough to see H12 of a loud note.
    window.resize (n);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double x = juce::MathConstants<double>::twoPi * (double) i / (double) n;
        window[i] =
            (float) (0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x));
        sum += (double) window[i];
    }
    // A sine of amplitude 1 centred on a bin comes out of the transform as sum / 2, so this factor
    // brings it to 1, which is 0 dB.
    windowGain = (float) (2.0 / sum);

    work.assign (2 * n, 0.0f);
    inputRing.assign (n, 0.0f);
    outputRing.assign (n, 0.0f);
    inputMagnitude.assign (half + 1, 0.0f);
    outputMagnitude.assign (half + 1, 0.0f);

    const auto laneSize = (size_t) config.bands * (size_t) config.historyFrames;
    // Three lanes of frames times bands. The first two start at the floor and the last, the
    // difference, at 0, which is what two silent levels give.
    history.assign (3 * laneSize, 0.0f);
    std::fill (history.begin(), history.begin() + (std::ptrdiff_t) (2 * laneSize), config.floorDb);

    const double binHz = sampleRate / (double) fftSize;
    const int span = std::max (1, config.bands - 1);
    const float ratio = config.bandHighHz / config.bandLowHz;
    // Half a band step as a factor. For example, 4 bands from 20 Hz to 20 kHz have centres 20,
    // 200, 2000 and 20000 and r = 3.16, so the second band runs from about 63 to 632 Hz.
    const double r = std::pow ((double) ratio, 0.5 / span);
    bandLowBin.resize ((size_t) config.bands);
    bandHighBin.resize ((size_t) config.bands);

    for (int b = 0; b < config.bands; ++b)
    {
        const float centre = config.bandLowHz * std::pow (ratio, (float) b / (float) span);
        int lo = (int) std::ceil (centre / r / binHz);
        int hi = (int) std::floor (centre * r / binHz);
        // A band narrower than a bin may hold no bin at all; it then takes the nearest one, which
        // neighbouring bands can share.
        if (hi < lo)
            lo = hi = (int) std::lround (centre / binHz);
        bandLowBin[(size_t) b] = std::clamp (lo, 0, (int) half);
        bandHighBin[(size_t) b] = std::clamp (hi, 0, (int) half);
    }

    for (auto& lane : tapScratch)
        lane.assign ((size_t) maxPull, 0.0f);

    writePos = fill = hopCounter = 0;
    analysisCount = 0;
    lastTapWrite = lastTapGeneration = 0;
    result = {};
}

bool HarmonicAnalyzer::push (const float* input, const float* output, int count)
{
    if (!isPrepared())
        prepare (config, sampleRate);

    const auto before = analysisCount;
    const int mask = fftSize - 1;

    for (int i = 0; i < count; ++i)
    {
        inputRing[(size_t) writePos] = finiteOrZero (input[i]);
        outputRing[(size_t) writePos] = finiteOrZero (output[i]);
        writePos = (writePos + 1) & mask;
        fill = std::min (fill + 1, fftSize);

        // hopCounter keeps counting while the rings fill. With 4096 points and a hop of 1024, the
        // first analysis comes at sample 4096 and the next at 5120.
        if (++hopCounter >= config.hop && fill == fftSize)
        {
            hopCounter = 0;
            analyseBlock();
        }
    }

    return analysisCount != before;
}

bool HarmonicAnalyzer::pull (const HarmonicTap& tap)
{
    const auto generation = (std::uint32_t) tap.generation.load (std::memory_order_acquire);

    if (!isPrepared() || generation != lastTapGeneration)
    {
        // The module was prepared again: its rate may have changed and what the rings held before is stale.
        prepare (config, tap.decimatedRate);
        // These marks are set after prepare(), which zeroes them. Reading starts at the current
        // write count, so older samples in the tap are not replayed.
        lastTapGeneration = generation;
        lastTapWrite = capture::published (tap.writeCount);
    }

    float* const lanes[3] = {tapScratch[0].data(), tapScratch[1].data(), tapScratch[2].data()};
    const auto range = tap.read (lastTapWrite, maxPull, lanes);
    lastTapWrite = range.first + (std::uint32_t) range.length;
    return push (lanes[0], lanes[1], range.length);
}

void HarmonicAnalyzer::analyseBlock() noexcept
{
    if (!isPrepared())
        return;

    transform (inputRing, inputMagnitude);
    transform (outputRing, outputMagnitude);
    analyseHarmonics();
    writeHistoryFrame();
    // Counted last: writeHistoryFrame() uses the old value as its slot, and historyAt() relies on
    // the new one pointing at the oldest frame.
    ++analysisCount;
}

// Column 0 is the oldest frame and the last column the newest. With 4 frames and 6 analyses done,
// the newest lies in slot 5 % 4 = 1, and column 3 gives (6 + 3) % 4 = 1.
float HarmonicAnalyzer::historyAt (int lane, int column, int band) const noexcept
{
    lane = std::clamp (lane, 0, 2);
    if (history.empty())
        return lane == differenceLane ? 0.0f : config.floorDb;

    const int frames = config.historyFrames;
    column = std::clamp (column, 0, frames - 1);
    band = std::clamp (band, 0, config.bands - 1);
    const auto frame = (analysisCount + (std::uint64_t) column) % (std::uint64_t) frames;
    return history[((size_t) lane * (size_t) frames + (size_t) frame) * (size_t) config.bands + (size_t) band];
}

int HarmonicAnalyzer::bandLowBinAt (int band) const noexcept
{
    return bandLowBin.empty() ? 0 : bandLowBin[(size_t) std::clamp (band, 0, (int) bandLowBin.size() - 1)];
}

int HarmonicAnalyzer::bandHighBinAt (int band) const noexcept
{
    return bandHighBin.empty() ? 0 : bandHighBin[(size_t) std::clamp (band, 0, (int) bandHighBin.size() - 1)];
}

float HarmonicAnalyzer::toDb (float magnitude) const noexcept
{
    return std::max (20.0f * std::log10 (magnitude + 1e-30f), config.floorDb);
}

float HarmonicAnalyzer::powerOf (float levelDb) const noexcept
{
    // A level at the floor is "nothing there": counting the floor as power would let a quieter output's
    // floor minus a scaled-down input floor pass for added harmonics.
    return levelDb > config.floorDb ? std::pow (10.0f, levelDb / 10.0f) : 0.0f;
}

// writePos is the next sample to be overwritten and so the oldest in a full ring; the two loops
// unroll the ring in time order under the window.
void HarmonicAnalyzer::transform (const std::vector<float>& ring, std::vector<float>& magnitude) noexcept
{
    const auto n = (size_t) fftSize;
    const auto oldest = (size_t) writePos;
    size_t i = 0;

    for (size_t j = oldest; j < n; ++j, ++i)
        work[i] = ring[j] * window[i];
    for (size_t j = 0; j < oldest; ++j, ++i)
        work[i] = ring[j] * window[i];

    std::fill (work.begin() + (std::ptrdiff_t) n, work.end(), 0.0f);
    fft->performFrequencyOnlyForwardTransform (work.data(), true);

    for (size_t k = 0; k < magnitude.size(); ++k)
        magnitude[k] = work[k] * windowGain;
}

int HarmonicAnalyzer::peakBin (const std::vector<float>& magnitude, int lo, int hi) const noexcept
{
    int best = lo;
    for (int k = lo + 1; k <= hi; ++k)
        if (magnitude[(size_t) k] > magnitude[(size_t) best])
            best = k;
    return best;
}

// Takes the strongest bin within two of the target and fits a parabola through its dB value and
// both neighbours, which is why the search stays off the first and last bins. Levels -12, 0 and -6
// give d = -18, p = 0.17 and a peak of 0.25 dB.
HarmonicAnalyzer::Peak HarmonicAnalyzer::refine (const std::vector<float>& magnitude, float bin) const noexcept
{
    const int half = fftSize / 2 - 1;
    const int nearest = (int) std::lround (bin);
    const int centre = std::clamp (nearest, 1, half);
    const int from = std::max (centre - 2, 1);
    const int to = std::min (nearest + 2, half);

    int b = centre;
    for (int k = from; k <= to; ++k)
        if (magnitude[(size_t) k] > magnitude[(size_t) b])
            b = k;

    const float a = toDb (magnitude[(size_t) b - 1]);
    const float m = toDb (magnitude[(size_t) b]);
    const float c = toDb (magnitude[(size_t) b + 1]);
    const float d = a - 2.0f * m + c;
    const float p = std::abs (d) > 1e-12f ? std::clamp (0.5f * (a - c) / d, -0.5f, 0.5f) : 0.0f;
    return {(float) b + p, std::max (m - 0.25f * (a - c) * p, config.floorDb)};
}

void HarmonicAnalyzer::analyseHarmonics() noexcept
{
    const double binHz = sampleRate / (double) fftSize;
    const int lastSearchBin = fftSize / 2 - 2;
    const int lo = std::max (2, (int) std::ceil (config.fundamentalLowHz / binHz));
    const int hi = std::min ((int) std::floor (config.fundamentalHighHz / binHz), lastSearchBin);

    if (lo > hi)
    {
        result = {};
        return;
    }

    // A stage that brings a near-silent input up (a gain stage) still has a note: look for it in the output.
    const std::vector<float>* spectrum = &inputMagnitude;
    int b = peakBin (inputMagnitude, lo, hi);
    if (toDb (inputMagnitude[(size_t) b]) < config.thresholdDb)
    {
        spectrum = &outputMagnitude;
        b = peakBin (outputMagnitude, lo, hi);
    }

    if (toDb ((*spectrum)[(size_t) b]) < config.thresholdDb)
    {
        result = {};
        return;
    }

    const float f0 = refine (*spectrum, (float) b).bin;
    HarmonicResult r;
    r.valid = true;
    r.fundamentalHz = (float) (f0 * binHz);

    auto levelsOf = [&] (const std::vector<float>& magnitude, std::array<float, HarmonicResult::harmonics>& out)
    {
        for (int h = 1; h <= HarmonicResult::harmonics; ++h)
        {
            const float target = (float) h * f0;
            // Harmonics beyond the last searchable bin count as absent instead of picking up the
            // spectrum's edge.
            out[(size_t) h - 1] = target < (float) lastSearchBin ? refine (magnitude, target).levelDb : config.floorDb;
        }
    };
    levelsOf (inputMagnitude, r.inputDb);
    levelsOf (outputMagnitude, r.outputDb);

    // The input's harmonics, scaled by the stage's gain at the note plus a margin, are already there.
    const double inputH1 = powerOf (r.inputDb[0]);
    const double outputH1 = powerOf (r.outputDb[0]);
    // With the input's note at or below the threshold the ratio would mean little, so the gain is
    // taken as 1.
    const double gain =
        r.inputDb[0] > config.thresholdDb ? std::clamp (outputH1 / std::max (inputH1, 1e-30), 1e-6, 1e6) : 1.0;
    const double present = std::pow (10.0, config.addedMarginDb / 10.0) * gain;
    double even = 0.0, odd = 0.0;
    r.addedDb[0] = r.outputDb[0];

    for (int h = 2; h <= HarmonicResult::harmonics; ++h)
    {
        const auto i = (size_t) h - 1;
        // With a margin of 0 dB, a note at -20 dB in and -14 dB out has a power gain of about
        // 3.98. A third harmonic at -60 dB in and -40 dB out then leaves 1e-4 - 3.98e-6, so about
        // -40.2 dB is added.
        const double x = std::max ((double) powerOf (r.outputDb[i]) - present * powerOf (r.inputDb[i]), 0.0);
        r.addedDb[i] = x > 0.0 ? std::max ((float) (10.0 * std::log10 (x)), config.floorDb) : config.floorDb;
        (h % 2 == 0 ? even : odd) += x;
    }

    const double reference = std::max (outputH1, 1e-30);
    r.addedThd = (float) (100.0 * std::sqrt ((even + odd) / reference));
    // Positive when the even harmonics outweigh the odd ones; the tiny terms make it 0 dB when
    // nothing was added.
    r.addedBalanceDb = (float) (10.0 * std::log10 ((even + 1e-30) / (odd + 1e-30)));
    r.somethingAdded = 10.0 * std::log10 ((even + odd) / reference + 1e-30) > config.addedFlagDb;
    result = r;
}

// Stores the strongest bin of a band rather than a sum, so a single tone reads the same in wide
// and narrow bands.
void HarmonicAnalyzer::writeHistoryFrame() noexcept
{
    const auto frames = (size_t) config.historyFrames;
    const auto bands = (size_t) config.bands;
    const auto frame = (size_t) (analysisCount % frames);
    float* lanes[3];
    for (size_t lane = 0; lane < 3; ++lane)
        lanes[lane] = history.data() + (lane * frames + frame) * bands;

    for (size_t b = 0; b < bands; ++b)
    {
        float in = 0.0f, out = 0.0f;
        for (int k = bandLowBin[b]; k <= bandHighBin[b]; ++k)
        {
            in = std::max (in, inputMagnitude[(size_t) k]);
            out = std::max (out, outputMagnitude[(size_t) k]);
        }

        lanes[inputLane][b] = toDb (in);
        lanes[outputLane][b] = toDb (out);
        lanes[differenceLane][b] = lanes[outputLane][b] - lanes[inputLane][b];
    }
}

} // namespace kolvaray::ui
