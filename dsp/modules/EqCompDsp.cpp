/*
 * Runs the equaliser: each block is captured, filtered and captured again, either by eight bands
 * in series or by one broadband tone filter. The first block after a reset adopts the style from
 * the slot; later changes of style or lane come in through applyStructural and
 * applyStructuralIfSilent, not through process. For each band, current holds the running
 * coefficients and memories, while bandStates records whether it was fresh, silent or sounding,
 * which decides how its next filter is brought in. Smoothed bands glide between coefficients and,
 * where a glide is not enough, fade in from the dry signal.
 */
#include "EqCompDsp.h"

#include "dsp/base/ModuleCreation.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    // Clears the memories of both channels in every section and leaves coefficients and count
    // alone.
    void clearStates (BiquadCascade& cascade) noexcept
    {
        for (auto& s : cascade.sections)
            s.s1[0] = s.s1[1] = s.s2[0] = s.s2[1] = 0.0f;
    }

    // Compares exactly, without a tolerance, and ignores the memories. Sections past the count do
    // not matter.
    bool sameCoefficients (const BiquadCascade& a, const BiquadCascade& b) noexcept
    {
        if (a.count != b.count)
            return false;
        for (int i = 0; i < std::clamp ((int) a.count, 0, BiquadCascade::maxSections); ++i)
        {
            const auto& x = a.sections[i];
            const auto& y = b.sections[i];
            if (x.b0 != y.b0 || x.b1 != y.b1 || x.b2 != y.b2 || x.a1 != y.a1 || x.a2 != y.a2)
                return false;
        }
        return true;
    }

    // d may be the same section as from or to, because each field is read before it is written and
    // no field depends on another.
    void setCoefficients (BiquadSection& d, const BiquadSection& from, const BiquadSection& to, float t) noexcept
    {
        d.b0 = from.b0 + (to.b0 - from.b0) * t;
        d.b1 = from.b1 + (to.b1 - from.b1) * t;
        d.b2 = from.b2 + (to.b2 - from.b2) * t;
        d.a1 = from.a1 + (to.a1 - from.a1) * t;
        d.a2 = from.a2 + (to.a2 - from.a2) * t;
    }

    int sectionCount (const BiquadCascade& c) noexcept
    {
        return std::clamp ((int) c.count, 0, BiquadCascade::maxSections);
    }
} // namespace

EqCompDsp::EqCompDsp()
{
    toneStage.sampleRate = 96000.0;
    // The marker is far above any glide length in use, so the test against interpolationLength
    // reads it as no glide running.
    std::fill (std::begin (interpolation), std::end (interpolation), noInterpolation);
}

EqCompDsp::~EqCompDsp() = default;

CascadeRequest EqCompDsp::bandSettings (const SlotRecord& slot, int band) noexcept
{
    const float* p = slot.params + 5 * band;
    CascadeRequest s;
    s.frequency = p[freqField];
    s.gainDb = p[gainField];
    s.q = p[qField];
    s.slope = (std::int32_t) p[slopeField];
    s.extraA = -30.0f;
    s.extraB = 0.0f;
    return s;
}

bool EqCompDsp::isBandSilent (const SlotRecord& slot, int band) noexcept
{
    const float* p = slot.params + 5 * band;
    if (band == BandType::lowCut)
        return p[freqField] <= 20.5f;
    if (band == BandType::highCut)
        return p[freqField] >= 19999.5f;
    return std::abs (p[gainField]) < 0.05f;
}

int EqCompDsp::bandLane (const SlotRecord& slot, int band) noexcept
{
    return (int) slot.params[5 * band + laneField];
}

void EqCompDsp::prepare (double newSampleRate, int maxBlockSize)
{
    viewSampleRate.store ((float) newSampleRate, std::memory_order_relaxed);
    preTap.prepare (newSampleRate);
    postTap.prepare (newSampleRate);
    toneStage.sampleRate = newSampleRate;
    toneStage.clear();
    dynamics.sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    dynamics.reset();

    // Rounds up to a multiple of four: 510 becomes 512 and 513 becomes 516. A negative block size
    // counts as zero.
    const int scratchLength = (std::max (0, maxBlockSize) + 3) / 4 * 4;
    if (dryScratch.getNumChannels() != 2 || dryScratch.getNumSamples() != scratchLength)
        dryScratch.setSize (2, scratchLength, false, true, false);

    // 5 ms and 43 ms in samples, about 240 and 2064 at 48000 Hz. The minimum of 1 matters because
    // both are divisors later.
    fadeLength = std::max (1, (int) (0.005 * newSampleRate));
    interpolationLength = std::max (1, (int) (0.043 * newSampleRate));

    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void EqCompDsp::clearBand (int band) noexcept
{
    clearStates (current[band]);
    // A fresh band takes its first design at once, with neither glide nor fade, as there is no
    // earlier sound to connect to.
    bandStates[band] = fresh;
    fadeCountdown[band] = 0;
    interpolation[band] = noInterpolation;
}

void EqCompDsp::reset()
{
    for (int b = 0; b < numBands; ++b)
    {
        clearBand (b);
        lanes[b] = EqLane::stereo;
    }
    toneStage.clear();
    // No style is in force now, so the next process call adopts the slot's and needsGlide does not
    // ask for a glide on account of it.
    style = -1;
    toneLinked = false;
    toneArmed = false;
    dynamics.reset();
    ComponentDsp::reset();
}

void EqCompDsp::applyStyle (const SlotRecord& slot) noexcept
{
    style = (std::int32_t) slot.params[styleParam];
    toneStage.clear();
    toneLinked = false;
    toneArmed = false;
    dynamics.reset();
    for (int b = 0; b < numBands; ++b)
        clearBand (b);
}

bool EqCompDsp::needsGlide (const SlotRecord& slot)
{
    if (style != -1 && (std::int32_t) slot.params[styleParam] != style)
        return true;

    // A lane change on a silent band cannot be heard, so it needs no glide;
    // applyStructuralIfSilent can take it over directly.
    for (int b = 0; b < numBands; ++b)
        if (bandLane (slot, b) != lanes[b] && !isBandSilent (slot, b))
            return true;

    return false;
}

void EqCompDsp::applyStructural (const SlotRecord& slot)
{
    if ((std::int32_t) slot.params[styleParam] != style)
        applyStyle (slot);

    for (int b = 0; b < numBands; ++b)
    {
        const int lane = bandLane (slot, b);
        if (lane == lanes[b])
            continue;
        // The memory pairs mean different signals on different lanes: the first belongs to left on
        // Stereo but to mid on Mid. Keeping it would feed one signal's history into another.
        clearStates (current[b]);
        dynamics.resetBand (b);
        lanes[b] = lane;
    }
}

void EqCompDsp::applyStructuralIfSilent (const SlotRecord& slot)
{
    for (int b = 0; b < numBands; ++b)
    {
        const int lane = bandLane (slot, b);
        // A band that can be heard keeps its old lane here and waits for applyStructural.
        if (lane == lanes[b] || !isBandSilent (slot, b))
            continue;
        clearStates (current[b]);
        lanes[b] = lane;
    }
}

void EqCompDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    const int n = block.getNumSamples();
    const int channels = std::min (2, block.getNumChannels());
    if (n <= 0 || channels <= 0)
        return;

    // Must come before the style is tested below, since -1 would otherwise be taken for a
    // broadband style.
    if (style == -1)
        applyStyle (slot);

    preTap.push (block, n, ctx.midSide);

    if (style == 0)
    {
        // The bands run in series, each one filtering what the previous one left in the block.
        for (int b = 0; b < numBands; ++b)
            processBand (b, block, slot, channels, n, ctx.midSide);
    }
    else
    {
        processStyle (block, slot, n);
    }

    postTap.push (block, n, ctx.midSide);
}

void EqCompDsp::processBand (int band, juce::AudioBuffer<float>& block, const SlotRecord& slot, int channels, int n,
                             bool ms) noexcept
{
    const auto settings = bandSettings (slot, band);
    const float* dyn = slot.params + 47 + 5 * band;
    // Bands 1 to 6 can be dynamic. Band 1 has its dynamic rows from position 52 on, band 6 from
    // 77. A dynamic amount within 0.05 of zero counts as off.
    const bool dynamicRequested = band >= 1 && band <= 6 && dyn[0] != 0.0f && std::abs (dyn[2]) >= 0.05f;

    // Checked before silence, because a band without static gain can still move dynamically. An
    // active band stays on this path even after the request ends, until the dynamics report it
    // inactive.
    if (dynamics.isActive (band) || dynamicRequested)
    {
        dynamics.processBand (band, slot, settings, current[band], lanes[band], bandStates[band] == sounding, block,
                              channels, n, ms);
        // Leaves the band as sounding with no glide or fade pending, so the static path carries on
        // from current instead of starting from neutral.
        bandStates[band] = sounding;
        interpolation[band] = noInterpolation;
        fadeCountdown[band] = 0;
        return;
    }

    if (isBandSilent (slot, band))
    {
        bandStates[band] = silent;
        fadeCountdown[band] = 0;
        return;
    }

    if (slot.behaviour.eqSmoothedStaticBands)
    {
        processBandSmoothed (band, settings, block, channels, n, ms);
        return;
    }

    // Without smoothing, the new coefficients apply from the first sample of the block, while the
    // memories carry on so the filter does not restart.
    BiquadCascade design;
    designCascade (design, band, settings, sampleRate);
    copyCascadeKeepingState (current[band], design);
    processCascadeLane (block, current[band], lanes[band], ms, channels, 0, n);
    bandStates[band] = sounding;
}

void EqCompDsp::processBandSmoothed (int band, const CascadeRequest& settings, juce::AudioBuffer<float>& block,
                                     int channels, int n, bool ms) noexcept
{
    BiquadCascade target;
    designCascade (target, band, settings, sampleRate);
    auto& cur = current[band];

    if (bandStates[band] == sounding)
    {
        // A different section count cannot be interpolated section by section. The new design
        // replaces the old, memories included, and the fade from dry covers the jump.
        if (target.count != cur.count)
        {
            cur = target;
            interpolation[band] = noInterpolation;
            fadeCountdown[band] = fadeLength;
        }
    }
    else if (bandStates[band] == fresh)
    {
        cur = target;
        interpolation[band] = noInterpolation;
    }
    else
    {
        // Coming back from silence: start from the band's neutral form so the change glides in.
        CascadeRequest neutral = settings;
        if (band == BandType::lowCut)
            neutral.frequency = 20.0f;
        else if (band == BandType::highCut)
            neutral.frequency = 20000.0f;
        else
            neutral.gainDb = 0.0f;

        BiquadCascade z;
        designCascade (z, band, neutral, sampleRate);
        // Neutral and target can be blended only if their sections pair up; otherwise the target
        // starts directly.
        if (z.count == target.count)
        {
            cur = z;
            start[band] = z;
            interpolation[band] = 0;
        }
        else
        {
            cur = target;
            start[band] = cur;
            interpolation[band] = noInterpolation;
        }

        // The product of the b0 values is the factor on the very first sample when the memories
        // are zero. If it is more than 0.01 away from 1, the filtered signal would not join on to
        // the dry one, so a fade is added.
        float gain = 1.0f;
        for (int i = 0; i < sectionCount (cur); ++i)
            gain *= cur.sections[i].b0;
        if (std::abs (gain - 1.0f) > 0.01f)
            fadeCountdown[band] = fadeLength;
    }

    bandStates[band] = sounding;

    if (interpolation[band] < interpolationLength)
    {
        // Advances to the value due at the end of this block: with 2064 samples in all, a first
        // block of 512 gives t of about 0.25. The target is designed anew each block, so a control
        // moved during the glide is still followed.
        interpolation[band] = std::min (interpolation[band] + n, interpolationLength);
        const float t = (float) interpolation[band] / (float) interpolationLength;
        for (int i = 0; i < sectionCount (target); ++i)
            setCoefficients (target.sections[i], start[band].sections[i], target.sections[i], t);
    }

    // The dry copy has to fit the scratch buffer. A longer block goes without the fade, though its
    // countdown still runs down.
    const bool fading = fadeCountdown[band] >= 1 && n <= dryScratch.getNumSamples();
    if (fading)
    {
        // Has to happen before filtering, which overwrites the block. Dry here means this band's
        // input, with earlier bands already applied.
        for (int c = 0; c < channels; ++c)
        {
            if (block.hasBeenCleared())
                dryScratch.clear (c, 0, n);
            else
                dryScratch.copyFrom (c, 0, block, c, 0, n);
        }
    }

    if (sameCoefficients (cur, target))
        processCascadeLane (block, cur, lanes[band], ms, channels, 0, n);
    else
        rampBandCoefficients (band, target, block, channels, n, ms);

    if (fading)
    {
        const int countdown = fadeCountdown[band];
        const float length = (float) fadeLength;
        for (int c = 0; c < channels; ++c)
        {
            float* wet = block.getWritePointer (c);
            const float* dryIn = dryScratch.getReadPointer (c);
            for (int i = 0; i < n; ++i)
            {
                // With countdown and length both 240, the weight is 0 at the first sample, 0.5 at
                // sample 120 and 1 from sample 240 on. A later block resumes from the reduced
                // countdown.
                const float w = 1.0f - (float) std::max (countdown - i, 0) / length;
                wet[i] = dryIn[i] + (wet[i] - dryIn[i]) * w;
            }
        }
    }

    fadeCountdown[band] = std::max (fadeCountdown[band] - n, 0);
}

void EqCompDsp::rampBandCoefficients (int band, const BiquadCascade& target, juce::AudioBuffer<float>& block,
                                      int channels, int n, bool ms) noexcept
{
    auto& cur = current[band];
    if (cur.count != target.count)
        copyCascadeKeepingState (cur, target);

    // A fixed starting point, as cur is rewritten for each piece while its memories keep running.
    const BiquadCascade from = cur;
    const int sections = sectionCount (cur);

    float d = 0.0f;
    for (int i = 0; i < sections; ++i)
    {
        const auto& a = from.sections[i];
        const auto& b = target.sections[i];
        d = std::max ({d, std::abs (b.b0 - a.b0), std::abs (b.b1 - a.b1), std::abs (b.b2 - a.b2),
                       std::abs (b.a1 - a.a1), std::abs (b.a2 - a.a2)});
    }

    // The largest coefficient change sets the piece length: above 1e-4 each sample gets its own
    // coefficients, above 1e-5 every 8, otherwise every 32. With 100 samples and step 8 there are
    // 13 pieces, the last of 4 samples.
    const int step = sections == 0 ? 32 : d > 1.0e-4f ? 1 : d > 1.0e-5f ? 8 : 32;
    const int chunks = (n + step - 1) / step;

    for (int i = 1; i <= chunks; ++i)
    {
        for (int k = 0; k < sections; ++k)
        {
            // The last piece takes the target exactly, free of rounding, so an unchanged target
            // compares equal in the next block and the ramp is skipped.
            if (i == chunks)
                setCoefficients (cur.sections[k], target.sections[k], target.sections[k], 0.0f);
            else
                setCoefficients (cur.sections[k], from.sections[k], target.sections[k], (float) i / (float) chunks);
        }

        const int offset = (i - 1) * step;
        processCascadeLane (block, cur, lanes[band], ms, channels, offset, std::min (step, n - offset));
    }
}

void EqCompDsp::processStyle (juce::AudioBuffer<float>& block, const SlotRecord& slot, int n) noexcept
{
    EqStyleSettings settings;
    settings.type = style;
    settings.tilt = slot.params[tiltParam];
    settings.pivot = slot.params[pivotParam];
    settings.bass = slot.params[bassParam];
    settings.treble = slot.params[trebleParam];

    // The filter moves from the previous block's settings to the new ones. The first block after a
    // clear has no previous settings, so it starts and ends on the same values.
    toneStage.from = toneStage.valid ? toneStage.lastTarget : settings;
    toneStage.target = settings;
    toneStage.lastTarget = settings;
    toneStage.blockLength = n;
    toneStage.valid = true;
    toneStage.armed = true;

    toneStage.process (block, false);

    // Left for the chain: whether the inverse is wanted, and that a forward pass has just run
    // which it can undo.
    toneLinked = slot.params[linkParam] != 0.0f;
    toneArmed = true;
}

void EqCompDsp::processToneInverse (juce::AudioBuffer<float>& block) noexcept
{
    // Disarmed before the inverse runs, so one forward pass is matched by one inverse; the next
    // processStyle arms it again.
    toneStage.armed = false;
    toneArmed = false;
    toneStage.process (block, true);
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<EqCompDsp>();

} // namespace kolvaray
