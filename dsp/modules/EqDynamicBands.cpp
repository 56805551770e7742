/*
 * Moves an EQ band's gain with the level found in its own range and filters the audio with the
 * result. A block is cut into chunks of up to 32 samples; each is measured through a band-pass
 * detector, its peak power becomes a target gain, and the smoothed gain goes into the cascade that
 * then filters the same chunk in place. Detector memory, smoothed gain and last design sit in the
 * band's record and carry over between blocks. A record starts afresh on activation and goes
 * inactive once its dynamics are off and its gain is back at zero.
 */
#include "EqDynamicBands.h"
#include "dsp/base/DspMath.h"

#include "EqCascadeLane.h"
#include "engine/model/ModuleKinds.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    constexpr int dynFirstParam = 47;

    enum DynField : int
    {
        dynOnField = 0,
        thresholdField,
        rangeField,
        attackField,
        releaseField
    };
    static_assert (dynFirstParam == moduleParams::firstEqDynParam &&
                       namesEveryRow (moduleParams::eqDynFields, {{dynOnField, "DynOn"},
                                                                  {thresholdField, "DynThr"},
                                                                  {rangeField, "DynRange"},
                                                                  {attackField, "DynAtk"},
                                                                  {releaseField, "DynRel"}}),
                   "the fields must name the EQ's dynamic rows of each band, after its own controls");

    float dynParam (const SlotRecord& slot, int band, int field) noexcept
    {
        // Rows lie band by band, five fields each: the range of band 2 is at 47 + 5 * 2 + 2 = 59.
        // The order of DynField is part of this layout.
        return slot.params[dynFirstParam + 5 * band + field];
    }

    // Transposed direct form II without a b1 term, as the detector's band-pass has a zero middle
    // coefficient. s1 must take the old s2 before s2 is overwritten.
    inline double tick (const EqDetector& d, double& s1, double& s2, double x) noexcept
    {
        const double y = d.b0 * x + s1;
        s1 = s2 - d.a1 * y;
        s2 = d.b2 * x - d.a2 * y;
        return y;
    }

    // Squared amplitude of a sine from three successive outputs. For A sin(wn), y0 - y2 is 2A
    // cos(w(n - 1)) sin(w), which the scale 0.5 / sin(w) turns into A cos(w(n - 1)); y1 is A
    // sin(w(n - 1)), so the squares add up to A * A.
    inline double power (double y0, double y1, double y2, double scale) noexcept
    {
        const double q = (y0 - y2) * scale;
        return q * q + y1 * y1;
    }

    // Writes coefficients only, so a detector retuned while running keeps its filter memory.
    void designDetector (EqDetector& d, double f, double q, double fs) noexcept
    {
        // The upper limit keeps w below pi and the lower one above 0, so sin(w) stays clear of
        // zero where the scale divides by it.
        const double w = 2.0 * pi * std::clamp (f, 10.0, 0.45 * fs) / fs;
        const double qq = std::clamp (q, 0.1, 18.0);
        const double a = std::sin (w) / (2.0 * qq);
        d.b0 = a / (1.0 + a);
        d.b2 = -a / (1.0 + a);
        d.a1 = -2.0 * std::cos (w) / (1.0 + a);
        d.a2 = (1.0 - a) / (1.0 + a);
        d.scale = 0.5 / std::sin (w);
    }

    // The comparison is exact: while the gain still moves, each chunk brings a new design, and
    // once it rests the old one is kept.
    bool sameDesign (const CascadeRequest& a, const CascadeRequest& b) noexcept
    {
        return a.frequency == b.frequency && a.gainDb == b.gainDb && a.q == b.q && a.slope == b.slope;
    }
} // namespace

// Lane 1 is mid and lane 2 is side; other lanes cover both channels. With ms set, the two channels
// already hold mid and side, so they can be read directly. A mono block has no side signal, hence
// nothing to detect there.
int eqDetectMode (int channels, int lane, bool ms) noexcept
{
    const bool mid = lane == 1;
    const bool side = lane == 2;

    if (channels < 2)
        return side ? EqDetectMode::nothing : EqDetectMode::channel0;
    if (mid)
        return ms ? EqDetectMode::channel0 : EqDetectMode::midOfLeftRight;
    if (side)
        return ms ? EqDetectMode::channel1 : EqDetectMode::sideOfLeftRight;
    return ms ? EqDetectMode::leftRightOfMidSide : EqDetectMode::largerChannel;
}

double detectBandPower (EqDetector& d, int mode, const float* in0, const float* in1, int length) noexcept
{
    double largest = 0.0;

    // Returns before the inputs are touched, so they may be null in this mode.
    if (mode == EqDetectMode::nothing)
        return 0.0;

    // The filter is linear, so the sum and difference of the two filtered lanes equal the filtered
    // left and right. Two filters therefore serve both modes, and the histories may be added and
    // subtracted in the same way.
    if (mode == EqDetectMode::leftRightOfMidSide || mode == EqDetectMode::largerChannel)
    {
        for (int i = 0; i < length; ++i)
        {
            const double a = tick (d, d.s1A, d.s2A, in0[i]);
            const double b = tick (d, d.s1B, d.s2B, in1[i]);
            double p;
            if (mode == EqDetectMode::largerChannel)
                p = std::max (power (a, d.y1A, d.y2A, d.scale), power (b, d.y1B, d.y2B, d.scale));
            else
                p = std::max (power (a + b, d.y1A + d.y1B, d.y2A + d.y2B, d.scale),
                              power (a - b, d.y1A - d.y1B, d.y2A - d.y2B, d.scale));
            largest = std::max (largest, p);
            // The history moves only after the power is taken, which needs the two earlier
            // outputs, and y2 must be filled before y1 is replaced.
            d.y2A = d.y1A;
            d.y1A = a;
            d.y2B = d.y1B;
            d.y1B = b;
        }
        return largest;
    }

    for (int i = 0; i < length; ++i)
    {
        double x;
        switch (mode)
        {
            case EqDetectMode::channel1:
                x = in1[i];
                break;
            case EqDetectMode::midOfLeftRight:
                x = ((double) in0[i] + in1[i]) * 0.5;
                break;
            case EqDetectMode::sideOfLeftRight:
                x = ((double) in0[i] - in1[i]) * 0.5;
                break;
            default:
                x = in0[i];
                break;
        }
        const double y = tick (d, d.s1A, d.s2A, x);
        largest = std::max (largest, power (y, d.y1A, d.y2A, d.scale));
        d.y2A = d.y1A;
        d.y1A = y;
    }
    return largest;
}

void EqDynBand::reset() noexcept
{
    detector = EqDetector{};
    // A negative frequency matches no real setting, so the next processBand designs the detector;
    // designedValid does the same for the cascade.
    detectorFrequency = -1.0f;
    detectorQ = -1.0f;
    gain = 0.0f;
    designed = CascadeRequest{1000.0f, 0.0f, 1.0f, 3, -30.0f, 0.0f};
    active.store (false, std::memory_order_relaxed);
    designedValid = false;
}

EqDynamics::EqDynamics() noexcept
{
    reset();
}

void EqDynamics::reset() noexcept
{
    for (int b = 0; b < numBands; ++b)
        resetBand (b);
}

void EqDynamics::resetBand (int band) noexcept
{
    if (band < 0 || band >= numBands)
        return;
    bands[band].reset();
    liveGain[band].store (0.0f, std::memory_order_relaxed);
    liveLevel[band].store (-120.0f, std::memory_order_relaxed);
}

bool EqDynamics::isActive (int band) const noexcept
{
    return band >= 0 && band < numBands && bands[band].active.load (std::memory_order_relaxed);
}

void EqDynamics::processBand (int band, const SlotRecord& slot, const CascadeRequest& settings, BiquadCascade& cascade,
                              int lane, bool wasSounding, juce::AudioBuffer<float>& block, int channels, int length,
                              bool ms) noexcept
{
    if (band < 0 || band >= numBands)
        return;

    auto& rec = bands[band];
    const double fs = sampleRate;
    const float range = dynParam (slot, band, rangeField);
    const float threshold = dynParam (slot, band, thresholdField);
    // The outer bands 0 and 7 have no dynamics, and a range under 0.05 dB counts as off. When this
    // is false the band still runs, with a target of zero, until its gain has released.
    const bool dynOn = band >= 1 && band <= 6 && dynParam (slot, band, dynOnField) != 0.0f && std::abs (range) >= 0.05f;

    if (!rec.active.load (std::memory_order_relaxed))
    {
        rec.reset();
        rec.active.store (true, std::memory_order_relaxed);
        // A band that was already sounding keeps its cascade memory, so going dynamic does not
        // interrupt the signal; otherwise stale memory is dropped.
        if (!wasSounding)
            for (auto& s : cascade.sections)
                s.s1[0] = s.s1[1] = s.s2[0] = s.s2[1] = 0.0f;
    }

    const float qd = band == 1 || band == 6 ? 0.7071f : settings.q;
    if (settings.frequency != rec.detectorFrequency || qd != rec.detectorQ)
    {
        rec.detectorFrequency = settings.frequency;
        rec.detectorQ = qd;
        designDetector (rec.detector, settings.frequency, qd, fs);
    }

    // Smoothing factor for one step per 32 samples, so the 32 must follow chunkLength. 10 ms at 48
    // kHz is 480 samples, giving exp(-32 / 480), about 0.935.
    const auto factor = [fs] (float ms)
    { return (float) std::exp (-32.0 / ((double) std::max (ms, 0.05f) * 0.001 * fs)); };
    const float ca = factor (dynParam (slot, band, attackField));
    const float cr = factor (dynParam (slot, band, releaseField));

    channels = std::min ({channels, 2, block.getNumChannels()});
    length = std::min (length, block.getNumSamples());
    const int mode = channels <= 0 ? EqDetectMode::nothing : eqDetectMode (channels, lane, ms);
    const float* in0 = channels >= 1 ? block.getReadPointer (0) : nullptr;
    const float* in1 = channels >= 2 ? block.getReadPointer (1) : nullptr;

    double blockPeak = 0.0;
    float g = rec.gain;

    for (int o = 0; o < length; o += chunkLength)
    {
        const int n = std::min (chunkLength, length - o);
        const double p = detectBandPower (rec.detector, mode, in0 + o, in1 != nullptr ? in1 + o : nullptr, n);
        blockPeak = std::max (blockPeak, p);

        float targetGain = 0.0f;
        if (dynOn)
        {
            // The gain grows over the 12 dB above the threshold. With a threshold of -30 dB, a
            // level of -24 dB and a range of -8 dB, over is 0.5 and the target -4 dB. The floor on
            // p keeps the logarithm finite in silence.
            const double over = (10.0 * std::log10 (std::max (p, 1.0e-12)) - threshold) / 12.0;
            targetGain = range * (float) std::clamp (over, 0.0, 1.0);
        }
        // Magnitudes are compared, so moving away from 0 dB is attack and returning is release,
        // for boosts and cuts alike.
        g = targetGain + (g - targetGain) * (std::abs (targetGain) > std::abs (g) ? ca : cr);
        // The exponential release would approach zero very slowly; the snap lets the exact test
        // after the loop switch the band off.
        if (!dynOn && std::abs (g) < 0.001f)
            g = 0.0f;

        CascadeRequest effective = settings;
        effective.gainDb = std::clamp (g + settings.gainDb, -30.0f, 30.0f);
        if (!rec.designedValid || !sameDesign (effective, rec.designed))
        {
            rec.designed = effective;
            rec.designedValid = true;
            BiquadCascade design;
            designCascade (design, band, effective, fs);
            copyCascadeKeepingState (cascade, design);
        }

        // Filtering comes after detection because it overwrites the chunk: the detector must hear
        // the band's input, not its output.
        processCascadeLane (block, cascade, lane, ms, channels, o, n);
    }

    rec.gain = g;
    if (!dynOn && g == 0.0f)
        rec.active.store (false, std::memory_order_relaxed);

    liveGain[band].store (g, std::memory_order_relaxed);
    // The published level is the block's raw peak, unsmoothed, and shares the -120 dB floor with
    // resetBand.
    liveLevel[band].store (blockPeak > 1.0e-12 ? (float) (10.0 * std::log10 (blockPeak)) : -120.0f,
                           std::memory_order_relaxed);
}

} // namespace kolvaray
