/*
 * Picks another amp model and cabinet at random, then finds the OUT value that keeps the slot as
 * loud as it was. pickRandomAmp drives this: pickOther draws the two indexes, chooseLoudnessSignal
 * supplies recent input or the fixed noise, and measureAmpLoudness renders the old and the new
 * setting through a private module, reduced to one dB figure by kWeightedLevelDb. Only differences
 * between such figures are used, so both renders have to share one signal and one sample rate.
 */
#include "ui/cards/drive/AmpRandom.h"
#include "dsp/base/DspMath.h"

#include "dsp/base/ComponentDsp.h"
#include "dsp/base/MixHelpers.h"
#include "dsp/drive/AmpDsp.h"
#include "dsp/drive/DriveTables.h"
#include "engine/model/ModuleKinds.h"
#include "engine/model/ModuleTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace kolvaray::ui
{

namespace
{
    // Positions in the slot's params array. The Type row holds the cabinet index, so typeParam is
    // read and written as the cabinet below.
    enum AmpParam
    {
        typeParam = 0,
        modelParam = 1,
        mixParam = 6,
        outParam = 7,
        lowKeepParam = 13
    };
    static_assert (namesRows (moduleParams::amp, {{typeParam, "Type"},
                                                  {modelParam, "Model"},
                                                  {mixParam, "Mix"},
                                                  {outParam, "Out"},
                                                  {lowKeepParam, "LowKeep"}}),
                   "the positions must name the rows of the AMP's parameter table");

    // The module is prepared for this size and fed whole blocks of it, so a measured length is
    // rounded down to a multiple of 512.
    constexpr int blockSize = 512;

    // A transposed direct form II biquad in double precision, a0 already divided out.
    struct Biquad
    {
        double b0, b1, b2, a1, a2;
        double s1 = 0.0, s2 = 0.0;

        double tick (double x) noexcept
        {
            const double y = b0 * x + s1;
            // s1 needs the s2 left by the previous sample, so it has to be updated before s2 is
            // overwritten.
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    // The shelf stage of the K-weighting. Its gain is 1 at DC and vh at the Nyquist frequency,
    // 10^(4/20) or about 1.58, so highs count roughly 4 dB more. The coefficients are derived from
    // the rate because a fixed set would move the corner at other sample rates.
    Biquad kWeightingShelf (double rate)
    {
        const double k = std::tan (pi * 1681.974450955533 / rate);
        const double q = 0.7071752369554196;
        const double vh = std::pow (10.0, 3.999843853973347 / 20.0);
        const double vb = std::pow (vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }

    // The numerator 1, -2, 1 sums to zero, so a constant offset in the signal adds nothing to the
    // loudness once the filter has settled.
    Biquad kWeightingHighPass (double rate)
    {
        const double k = std::tan (pi * 38.13547087602444 / rate);
        const double q = 0.5003270373238773;
        const double a0 = 1.0 + k / q + k * k;
        return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }

    // The range comes from the parameter table, so the clamped OUT stays valid if the table's
    // limits change.
    float outLimit (bool upper)
    {
        const auto& spec = getModuleTypeInfo (ModuleType::amp).params[outParam];
        return upper ? spec.maxValue : spec.minValue;
    }
} // namespace

const std::vector<int>& cabinetPickList()
{
    static const std::vector<int> list{1, 2, 3, 4, 5, 6, 18, 19, 20, 21, 22, 23, 24, 25, 26, 30, 31};
    return list;
}

const juce::AudioBuffer<float>& loudnessNoise()
{
    static const juce::AudioBuffer<float> noise = []
    {
        constexpr int length = 48000;
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();

        // The fixed seed gives the same noise in each run, which keeps measurements repeatable.
        std::uint32_t x = 10744261u;
        double y1 = 0.0, y2 = 0.0, y3 = 0.0;
        std::vector<double> samples ((size_t) length);

        for (auto& sample : samples)
        {
            x = x * 1664525u + 1013904223u;
            // The top 24 bits become a value from -1 up to just below 1: 0 gives -1 and 8388608
            // gives 0.
            const double u = (double) (x >> 8) * std::ldexp (1.0, -23) - 1.0;
            y1 += (u - y1) * 0.004;
            y2 += (u - y2) * 0.04;
            y3 += (u - y3) * 0.4;
            // A one-pole low-pass with a small coefficient a passes noise power roughly in
            // proportion to a. Dividing by sqrt (a) brings the three bands to similar power, and
            // their sum falls off with frequency.
            sample = y1 / std::sqrt (0.004) + y2 / std::sqrt (0.04) + y3 / std::sqrt (0.4);
        }

        const double power = std::inner_product (samples.begin(), samples.end(), samples.begin(), 0.0) / length;
        const double scale = power > 0.0 ? 0.1 / std::sqrt (power) : 0.0;

        for (int i = 0; i < length; ++i)
            buffer.setSample (0, i, (float) (samples[(size_t) i] * scale));

        return buffer;
    }();

    return noise;
}

int pickOther (int current, const std::vector<int>& list, juce::Random& random)
{
    if (list.empty())
        return current;

    // The draws are bounded because a list holding nothing but the current value would never yield
    // another. After 64 misses the first entry is used, or the last when the first is the current
    // value; for a list of just {current} that is current again.
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const int candidate = list[(size_t) random.nextInt ((int) list.size())];
        if (candidate != current)
            return candidate;
    }

    return list.front() != current ? list.front() : list.back();
}

// Filters each channel from sample 0 with fresh state but sums only from skip on, so the filters'
// own onset stays out of the result. The channels' energies are added, not averaged: two equal
// channels read 3 dB above one. Silence gives the floor of -200 dB.
float kWeightedLevelDb (const juce::AudioBuffer<float>& buffer, int skip, double sampleRate)
{
    const int n = buffer.getNumSamples();
    double sum = 0.0;

    for (int ch = 0; ch < std::min (2, buffer.getNumChannels()); ++ch)
    {
        auto shelf = kWeightingShelf (sampleRate);
        auto highPass = kWeightingHighPass (sampleRate);
        const float* x = buffer.getReadPointer (ch);

        for (int i = 0; i < n; ++i)
        {
            const double y = highPass.tick (shelf.tick ((double) x[i]));
            if (i >= skip)
                sum += y * y;
        }
    }

    const double meanSquare = sum / (double) std::max (n - skip, 1);
    return (float) (10.0 * std::log10 (std::max (meanSquare, 1.0e-20)));
}

float measureAmpLoudness (SlotRecord record, const juce::AudioBuffer<float>& signal, double sampleRate)
{
    // The newest behaviour of the module, whatever marks the slot and the channel carry.
    record.behaviour = slotBehaviourFor (newestSlotMarks);

    // The same figure silence gives. Both passes of a pick then return it, so their difference is
    // zero.
    if (!getModuleTypeInfo (record.typeId).isModule)
        return -200.0f;

    AmpDsp module;
    module.prepare (sampleRate, blockSize);

    const int cabinet = (int) record.params[typeParam];
    // Installs the cabinet here, before any block is rendered, unless the key shows it is already
    // in place. Cabinet 0 needs none.
    if (cabinet >= 1 && module.getCabKey() != cabinet * 4 + 2)
        module.refreshOffline (cabinet, 2);

    module.reset();

    const int n = signal.getNumSamples();
    const int warm = std::min ((int) (sampleRate * 0.25), n);
    // At 48 kHz with 48000 samples, warm is 12000 and total is 117 blocks or 59904 samples, so the
    // last 96 samples of the signal are not rendered.
    const int total = ((warm + n) / blockSize) * blockSize;

    juce::AudioBuffer<float> work (2, std::max (total, 1));
    work.clear();

    for (int ch = 0; ch < std::min (2, signal.getNumChannels()); ++ch)
    {
        const float* source = signal.getReadPointer (ch);
        float* destination = work.getWritePointer (ch);

        // The warm-up repeats the signal's end, so the module starts the measured part already settled.
        for (int i = 0; i < total; ++i)
            destination[i] = i >= warm ? source[i - warm] : source[i - warm + n];
    }

    ProcessContext ctx;
    ctx.midSide = true;

    for (int start = 0; start + blockSize <= total; start += blockSize)
    {
        // Refers to work's samples without copying, so the processed block lands in work itself.
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), 2, start, blockSize);
        processSlotWithMix (module, block, record, ctx);
    }

    encodeMidSide (work, total);
    return kWeightedLevelDb (juce::AudioBuffer<float> (work.getArrayOfWritePointers(), 2, total), warm, sampleRate);
}

LoudnessSignal chooseLoudnessSignal (const juce::AudioBuffer<float>& test, double rate)
{
    const int n = test.getNumSamples();

    if (n > 0 && (double) n >= rate * 0.5)
    {
        double sum = 0.0;
        for (int ch = 0; ch < test.getNumChannels(); ++ch)
        {
            const float* x = test.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
                sum += (double) x[i] * (double) x[i];
        }

        // The level test covers the whole buffer, with the channels' energies added, and not just
        // the part that is measured later.
        if (10.0 * std::log10 (std::max (sum / n, 1.0e-20)) > -60.0)
        {
            const int used = std::min (n, (int) (rate * loudnessSignalSeconds));
            LoudnessSignal signal;
            // No samples are copied, so the test buffer has to outlive the returned signal. The
            // cast only satisfies the signature; the measurement reads these samples and writes to
            // its own buffer.
            signal.buffer.setDataToReferTo (const_cast<float* const*> (test.getArrayOfReadPointers()),
                                            std::min (2, test.getNumChannels()), n - used, used);
            signal.sampleRate = rate;
            return signal;
        }
    }

    const auto& noise = loudnessNoise();
    LoudnessSignal signal;
    signal.buffer.setDataToReferTo (const_cast<float* const*> (noise.getArrayOfReadPointers()), 2,
                                    noise.getNumSamples());
    return signal;
}

AmpPick pickRandomAmp (const SlotRecord& record, juce::Random& random, const juce::AudioBuffer<float>& test,
                       double rate)
{
    static const std::vector<int> models = []
    {
        std::vector<int> list ((size_t) numAmpModels);
        std::iota (list.begin(), list.end(), 0);
        return list;
    }();

    AmpPick pick;
    pick.model = pickOther ((int) record.params[modelParam], models, random);
    pick.cabinet = pickOther ((int) record.params[typeParam], cabinetPickList(), random);

    const auto signal = chooseLoudnessSignal (test, rate);

    auto candidate = record;
    candidate.params[modelParam] = (float) pick.model;
    candidate.params[typeParam] = (float) pick.cabinet;

    const float loudCurrent = measureAmpLoudness (record, signal.buffer, signal.sampleRate);
    const float loudCandidate = measureAmpLoudness (candidate, signal.buffer, signal.sampleRate);
    const float lo = outLimit (false), hi = outLimit (true);

    // If the current setting measures -18 dB and the candidate -12 dB, OUT drops by 6 dB. At the
    // ends of OUT's range the clamp wins and some loudness difference remains.
    pick.out = std::clamp (record.params[outParam] + (loudCurrent - loudCandidate), lo, hi);
    pick.measurements = 2;

    // With a dry share or kept lows the level does not follow OUT one to one: a second step corrects it.
    if (record.params[mixParam] < 0.999f || record.params[lowKeepParam] >= 40.0f)
    {
        // Measures again with the first estimate in place and adds what is still missing, compared
        // with the same loudCurrent.
        candidate.params[outParam] = pick.out;
        const float loudAgain = measureAmpLoudness (candidate, signal.buffer, signal.sampleRate);
        pick.out = std::clamp (pick.out + (loudCurrent - loudAgain), lo, hi);
        ++pick.measurements;
    }

    return pick;
}

} // namespace kolvaray::ui
