/*
 * Runs a distortion algorithm beside or in front of a three-branch clipper, with two ShaperSets so
 * that a change of algorithm can fade from one to the other. DominantVoice::update picks the
 * algorithm and the band limits once per block, and setDestroyControls turns the eye depth into
 * drive and trim. From there refresh passes the settings to the Shapers every 32 samples,
 * processSample or processStereo makes the sound, and advance moves the fades and the split ring.
 * All of them share the sets, the crossfade gain and the ring position, so advance has to run once
 * per sample, after both channels are done.
 */
#include "DominantVoice.h"
#include "dsp/base/DspMath.h"

#include "dsp/base/SimdLanes.h"
#include "dsp/drive/Shaper.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    // Indices into the amounts arrays: drive scales the drive in dB, fuzz scales how far the
    // character is pulled toward the row's own target.
    enum Core
    {
        drive = 0,
        fuzz = 1
    };

    // Largest source key that fits under the algorithm number in DominantVoice::update, where the
    // algorithm is multiplied by 4096.
    constexpr int maxStageKey = 4095;
    // A low cut at or below this, or a high cut at or above the next one, counts as no cut and its
    // limit fades out.
    constexpr float lowCutThresholdHz = 21.0f;
    constexpr float highCutThresholdHz = 19900.0f;
    constexpr float emptySetCornerHz = 7000.0f;

    // The residue voices' output level at their drive, read between the 3 dB steps of the level table.
    float algorithmLevelAt (int algorithm, float driveDb) noexcept
    {
        // The algorithm indexes the table unchecked, so callers must rule out -1 first. With 3 dB
        // steps, 10 dB gives position 3.33, hence levels[3] plus a third of the way to levels[4].
        // Capping the index at numSteps - 2 keeps index + 1 inside the table at the top end.
        const auto& levels = AlgorithmLevel::table()[algorithm].levels;
        const float position = std::clamp (driveDb, 0.0f, 27.0f) / AlgorithmLevel::stepDb;
        const int index = std::min ((int) std::floor (position), AlgorithmLevel::numSteps - 2);
        const float fraction = position - (float) index;
        return levels[index] + (levels[index + 1] - levels[index]) * fraction;
    }
} // namespace

// Holds one Shaper per channel for each of the three rates. A row uses one of the three pairs,
// chosen by activePair.
struct ShaperSet::ShaperPairs
{
    Shaper twiceRate[2]; // pair A
    Shaper coreRate[2];  // pair B
    Shaper halfRate[2];  // pair C
};

// Constructor and destructor are defined here because the unique_ptr needs the complete
// ShaperPairs type to destroy it.
ShaperSet::ShaperSet() = default;
ShaperSet::~ShaperSet() = default;

// Allocates on the first call and reuses the pairs on later ones. The filters are not designed
// here; that waits for configure, which DominantVoice forces by forgetting its key.
void ShaperSet::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 96000.0;
    if (shapers == nullptr)
        shapers = std::make_unique<ShaperPairs>();
    for (int c = 0; c < 2; ++c)
    {
        shapers->twiceRate[c].prepare (2.0 * sampleRate);
        shapers->coreRate[c].prepare (sampleRate);
        shapers->halfRate[c].prepare (0.5 * sampleRate);
    }
    // Share of the remaining distance that update covers per call, for a 10 ms time constant at
    // one call per 32 samples. At 96 kHz this is 1 - exp(-32 / 960), about 0.033.
    smoothing = (float) (1.0 - std::exp (-32.0 / (0.01 * sampleRate)));
    row = &AlgorithmVoicing::table()[std::clamp ((int) algorithm, 0, kNumDistAlgorithms - 1)];
    reset();
}

const AlgorithmVoicing& ShaperSet::voicing() const noexcept
{
    return row != nullptr ? *row : AlgorithmVoicing::table()[0];
}

// Starts the set cold: memories are cleared and character, bias and tone jump to their values
// without a glide. Drive and trim keep their old values until setDestroyControls runs, so that
// call has to come before the set is heard.
void ShaperSet::configure (int newAlgorithm, const DominantParameters& parameters) noexcept
{
    algorithm = newAlgorithm;
    // The empty set, -1, lands on row 0 here. That row must not be taken as a sign of a voice;
    // isEmpty decides.
    row = &AlgorithmVoicing::table()[std::clamp (newAlgorithm, 0, kNumDistAlgorithms - 1)];
    reset();

    character = parameters.character;
    bias = parameters.bias;
    tone = parameters.tone;

    const auto& v = voicing();
    const bool steep = v.category == AlgorithmVoicing::residueVoice || v.steepLowPass != 0;
    // A corner of 0 in the row gets a stand-by value so that the design is valid. For a direct
    // voice a low-pass corner of 0 also makes processCategory2 skip that filter.
    lowpass.design (sampleRate, v.lowPassHz > 0.0f ? v.lowPassHz : 6000.0f, false, steep ? 2 : 1);
    highpass.design (sampleRate, v.highPassHz > 0.0f ? v.highPassHz : 150.0f, true, 2);
    lowpass4500.design (sampleRate, 4500.0, false, 1);
    fresh = 1;
}

// May run before prepare, hence the null check. Filter designs survive, and fresh makes the next
// update configure the Shapers again after their reset.
void ShaperSet::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        if (shapers != nullptr)
        {
            shapers->twiceRate[c].reset();
            shapers->coreRate[c].reset();
            shapers->halfRate[c].reset();
        }
        heldDirect[c] = 0.0f;
        heldResidue[c] = 0.0f;
        halfRateToggle[c] = 0;
    }
    mainUp.reset();
    branchUp.reset();
    lowpass.clear();
    highpass.clear();
    lowpass4500.clear();
    clipper.resetMemory();
    fresh = 1;
}

void ShaperSet::setDestroyControls (float d, const float (&amounts)[kNumCores], DestroyRecord record) noexcept
{
    if (isEmpty())
        return;

    const auto& v = voicing();
    // The depth is split in two halves: a rises over d from 0 to 0.5, b from 0.5 to 1. At d = 0.25
    // a is 0.5 and b is 0; at d = 0.75 a is 1 and b is 0.5.
    const float a = smoothStepClamped (2.0f * d);
    const float b = smoothStepClamped (2.0f * d - 1.0f);
    // Runs from 0 at d = 0 through trimHalf at d = 0.5 to trimFull at d = 1.
    postTrim = b * (v.trimFull - v.trimHalf) + a * v.trimHalf;
    secondHalfWeight = b;

    if (v.category == AlgorithmVoicing::residueVoice)
    {
        // A residue voice reaches its full drive at d = 0.5, since b does not enter.
        driveDb = a * v.driveDbHalf * amounts[drive];
        driveGain = dbToGainByQuotient (driveDb);
        // The floor keeps the division finite, while the cap of 3 already takes hold at levels
        // below a third. A level of 0.5 gives 2, a level of 0.2 gives 3 instead of 5.
        const float level = std::max (algorithmLevelAt (algorithm, driveDb), 0.05f);
        compensationGain = std::min (1.0f / level, 3.0f);
        // Takes part of the voice's drive back out of the clipper's gain, but not below 1. With 12
        // dB of drive and a clipScale of 0.5, k drops by 6 dB, about half. The record is a copy,
        // so the stage's own stays as it is.
        record.k = std::max (record.k / std::pow (10.0, driveDb * v.clipScale / 20.0), 1.0);
    }
    else
    {
        // Linear up to d = 0.5, then eased to the full value; both parts meet at driveDbHalf. With
        // 12 and 24 dB, d = 0.25 gives 6 dB and d = 0.75 gives 18 dB.
        const float shaped = d <= 0.5f ? 2.0f * d * v.driveDbHalf : v.driveDbHalf + b * (v.driveDbFull - v.driveDbHalf);
        driveDb = shaped * amounts[drive];
        driveGain = dbToGainByQuotient (driveDb);
        compensationGain = 1.0f;
    }

    clipper.configure (record);
}

// The half-rate Shapers expect a call on every second core sample, which processSample and
// processStereo arrange for a rateCode of 4.
Shaper* ShaperSet::activePair() noexcept
{
    if (shapers == nullptr)
        return nullptr;
    const auto& v = voicing();
    if (v.category == AlgorithmVoicing::residueVoice)
        return v.rateCode == 2 ? shapers->coreRate : shapers->halfRate;
    return v.coreRate != 0 ? shapers->coreRate : shapers->twiceRate;
}

void ShaperSet::update (float d, const float (&amounts)[kNumCores], const DominantParameters& parameters) noexcept
{
    if (isEmpty())
        return;

    const auto& v = voicing();
    float characterTarget = parameters.character;
    // In the second half of the depth a direct voice's character moves toward the row's target.
    // From 0.5 toward 0.9 at d = 0.75 with fuzz at 1, it aims at 0.5 + 0.5 * 0.4 = 0.7.
    if (v.category == AlgorithmVoicing::directVoice && v.characterTarget > 0.0f)
        characterTarget += smoothStepClamped (2.0f * d - 1.0f) * (v.characterTarget - parameters.character) *
                           std::min (amounts[fuzz], 1.0f);

    const float distance =
        std::abs (characterTarget - character) + std::abs (parameters.bias - bias) + std::abs (parameters.tone - tone);
    const bool moved = distance > 0.0001f;
    if (moved)
    {
        character += (characterTarget - character) * smoothing;
        bias += (parameters.bias - bias) * smoothing;
        tone += (parameters.tone - tone) * smoothing;
    }
    else if (fresh == 0 && std::abs (driveDb - lastAppliedDriveDb) < 0.05f)
    {
        // Nothing moved and the drive is within 0.05 dB of what the Shapers last received. The
        // comparison is with the applied value, so a slow drift still adds up and gets through.
        return;
    }

    Shaper* pair = activePair();
    if (pair == nullptr)
        return;
    lastAppliedDriveDb = driveDb;
    for (int c = 0; c < 2; ++c)
    {
        pair[c].setDriveDb (driveDb);
        pair[c].configure (algorithm, character, bias, tone);
    }
    // While gliding the flag stays set, so one more configuration follows after the values have
    // settled; the call after that may return early.
    fresh = moved ? 1 : 0;
}

void ShaperSet::processSample (AdaaClipper& mainClipper, int channel, const float (&inputs)[numInputs], float& out0,
                               float& out1) noexcept
{
    if (isEmpty())
    {
        out0 = mainClipper.process (channel, inputs[main0], inputs[branch0], inputs[lows0]);
        out1 = mainClipper.process (channel, inputs[main1], inputs[branch1], inputs[lows1]);
        return;
    }

    Shaper* pair = activePair();
    if (pair == nullptr)
    {
        out0 = clipper.process (channel, inputs[main0], inputs[branch0], inputs[lows0]);
        out1 = clipper.process (channel, inputs[main1], inputs[branch1], inputs[lows1]);
        return;
    }

    const auto& v = voicing();
    if (v.category != AlgorithmVoicing::residueVoice)
    {
        processCategory2 (channel, inputs, out0, out1);
        return;
    }

    // The 2x pair is averaged down to one core-rate sample. The low-pass runs on every sample,
    // even when the Shaper skips one, so its state has no gaps.
    const float low = lowpass.processSample (channel, 0.5f * (inputs[main0] + inputs[main1]));
    bool run = true;
    if (v.rateCode == 4)
    {
        run = halfRateToggle[channel] == 0;
        halfRateToggle[channel] ^= 1;
    }
    if (run)
    {
        // The residue is what the Shaper adds to its own input, so a postTrim of 0 leaves the
        // clipper alone. With low = 0.2, y = 0.3, a compensation of 2 and a trim of 0.5 it is (0.6
        // - 0.2) * 0.5 = 0.2.
        const float y = pair[channel].processSampleDirect (low * driveGain);
        heldResidue[channel] = (y * compensationGain - low) * postTrim;
    }

    const float residue = heldResidue[channel];
    // Both 2x samples get the same residue. The first must go through the clipper before the
    // second, because each step takes the difference to the input before it.
    out0 = clipper.process (channel, inputs[main0] + residue, inputs[branch0], inputs[lows0]);
    out1 = clipper.process (channel, inputs[main1] + residue, inputs[branch1], inputs[lows1]);
}

#if defined(__SSE2__)
void ShaperSet::processStereo (AdaaClipper& mainClipper, const float (&inputs)[2][numInputs], __m128& out0,
                               __m128& out1) noexcept
{
    // _mm_set_pd takes the high lane first, so this order puts channel 0 in lane 0.
    auto lanes = [&inputs] (int index) { return _mm_set_pd ((double) inputs[1][index], (double) inputs[0][index]); };

    // An empty set drives the stage's clipper; a set with an algorithm but no Shapers yet drives
    // its own. Both then pass the inputs through unvoiced.
    AdaaClipper* driven = isEmpty() ? &mainClipper : &clipper;
    Shaper* pair = isEmpty() ? nullptr : activePair();
    if (pair == nullptr)
    {
        out0 = driven->processStereo (lanes (main0), lanes (branch0), lanes (lows0));
        out1 = driven->processStereo (lanes (main1), lanes (branch1), lanes (lows1));
        return;
    }

    const auto& v = voicing();
    if (v.category != AlgorithmVoicing::residueVoice)
    {
        float o0[2], o1[2];
        for (int c = 0; c < 2; ++c)
            processCategory2 (c, inputs[c], o0[c], o1[c]);
        out0 = loadScalars (o0);
        out1 = loadScalars (o1);
        return;
    }

    // The low-pass and the clipper take both lanes; the residue runs per channel as in processSample.
    const float mains0[2] = {inputs[0][main0], inputs[1][main0]};
    const float mains1[2] = {inputs[0][main1], inputs[1][main1]};
    float lows[2];
    storePair (
        lows, lowpass.processPair (_mm_mul_ps (_mm_set1_ps (0.5f), _mm_add_ps (loadPair (mains0), loadPair (mains1)))));

    double shifted0[2], shifted1[2];
    for (int c = 0; c < 2; ++c)
    {
        const auto& in = inputs[c];
        const float low = lows[c];
        bool run = true;
        if (v.rateCode == 4)
        {
            run = halfRateToggle[c] == 0;
            halfRateToggle[c] ^= 1;
        }
        if (run)
        {
            const float y = pair[c].processSampleDirect (low * driveGain);
            heldResidue[c] = (y * compensationGain - low) * postTrim;
        }
        shifted0[c] = in[main0] + heldResidue[c];
        shifted1[c] = in[main1] + heldResidue[c];
    }

    out0 = clipper.processStereo (_mm_loadu_pd (shifted0), lanes (branch0), lanes (lows0));
    out1 = clipper.processStereo (_mm_loadu_pd (shifted1), lanes (branch1), lanes (lows1));
}
#endif

// The direct voice: the core-rate signal is filtered, raised to 2x and shaped, then blended with
// the clipper's main branch. The 4500 Hz branch is rebuilt from the same high-passed signal, while
// the lows come from the stage unchanged.
void ShaperSet::processCategory2 (int channel, const float (&inputs)[numInputs], float& out0, float& out1) noexcept
{
    Shaper* pair = activePair();
    if (pair == nullptr)
    {
        out0 = out1 = 0.0f;
        return;
    }

    const auto& v = voicing();
    const float h = highpass.processSample (channel, inputs[mainCore]);
    const float band = v.lowPassHz > 0.0f ? lowpass.processSample (channel, h) : h;
    const auto u = mainUp.upsample (channel, band);
    const auto r = branchUp.upsample (channel, lowpass4500.processSample (channel, h));

    Shaper& shaper = pair[channel];
    auto run = [&] (float x) { return v.foldPath != 0 ? shaper.processSample (x) : shaper.processSampleDirect (x); };

    float y0, y1;
    if (v.coreRate != 0)
    {
        // A core-rate row shapes the first sample of the 2x pair and holds the result for both
        // outputs.
        heldDirect[channel] = run (u.y0 * driveGain);
        y0 = y1 = heldDirect[channel];
    }
    else
    {
        y0 = run (u.y0 * driveGain);
        y1 = run (u.y1 * driveGain);
    }

    const float b = secondHalfWeight;
    // Up to d = 0.5 the clipper hears the stage's main pair, and by d = 1 this set's filtered one.
    // At b = 0.5, inputs of 0.4 and 0.2 give 0.3.
    const float m0 = inputs[main0] + (u.y0 - inputs[main0]) * b;
    const float m1 = inputs[main1] + (u.y1 - inputs[main1]) * b;
    out0 = clipper.processBlend (channel, y0, postTrim, m0, r.y0, inputs[lows0]);
    out1 = clipper.processBlend (channel, y1, postTrim, m1, r.y1, inputs[lows1]);
}

void resetBandLimits (BandLimitBlock& block) noexcept
{
    auto clearLimit = [] (BandLimit& limit, std::uint8_t type)
    {
        limit.type = type;
        limit.enabled = 0;
        limit.active = 0;
        limit.frequency = 0.0f;
        limit.target = 0.0f;
        limit.glidePosition = 0.0f;
        limit.mix = 0.0f;
        limit.filter = RepeatedBiquad{};
        limit.filter.b0 = 0.0;
    };
    clearLimit (block.lowCut, 1);
    clearLimit (block.highCut, 0);
    for (auto& channel : block.splitRing)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    block.splitPosition = 0;
}

// Keeps a pointer to stageClipper, which has to stay in place for as long as this voice is used.
void DominantVoice::prepare (double coreRate, AdaaClipper& stageClipper)
{
    const double rate = coreRate > 0.0 ? coreRate : 96000.0;
    mainClipper = &stageClipper;
    for (auto& set : sets)
        set.prepare (rate);
    bands.sampleRate = rate;
    // Full travel in 10 ms: 1/960 per sample at 96 kHz. The set crossfade uses the same step.
    bands.glideStep = (float) (1.0 / (0.01 * rate));
    crossfadeStep = bands.glideStep;
    reset();
}

void DominantVoice::reset() noexcept
{
    for (auto& set : sets)
        set.reset();
    resetBandLimits (bands);
    crossfading = 0;
    t = 1.0f;
    gain = 1.0f;
    // Makes the next update configure the current set at once, without a crossfade.
    key = neverConfigured;
}

void DominantVoice::designLimit (BandLimit& limit) const noexcept
{
    limit.filter.design (bands.sampleRate, limit.frequency, limit.type == 1, 2);
}

void DominantVoice::want (BandLimit& limit, float frequency) noexcept
{
    // The glide divides by the frequency; a band edge is never below 20 Hz, so this only keeps it finite.
    frequency = std::max (frequency, 1.0f);
    limit.target = frequency;
    limit.enabled = 1;
    // A running limit just gets a new target for refresh to glide to; one that was fading out
    // turns back from its present mix. An idle limit starts right at its frequency, with cleared
    // state and a mix of 0.
    if (limit.active != 0)
        return;
    limit.active = 1;
    limit.frequency = frequency;
    limit.glidePosition = 0.0f;
    limit.mix = 0.0f;
    limit.filter.clear();
    designLimit (limit);
}

bool DominantVoice::update (const DominantShaperRecord& newRecord, const DominantParameters& liveParameters) noexcept
{
    record = newRecord;
    if (liveParameters.found)
        parameters = liveParameters;
    else
        parameters = {newRecord.found, newRecord.drive, newRecord.character, newRecord.bias, newRecord.tone};

    int algorithm = record.algorithm;
    // The sign test has to stand before the table lookup, as the record may hold -1.
    const bool eligible = record.currentVoicing && algorithm >= 0 &&
                          AlgorithmVoicing::table()[algorithm].category != AlgorithmVoicing::neverVoice;
    std::int32_t newKey = noVoice;
    // Packs algorithm and source slot into one number, so that moving the same algorithm to
    // another slot also counts as a change. Algorithm 3 with source key 10 gives 12298.
    if (eligible)
        newKey = algorithm * 4096 + (record.sourceKey < 0 ? 0 : std::min ((int) record.sourceKey, maxStageKey));
    else
        algorithm = -1;

    if (eligible && record.multiband)
    {
        if (record.lowCutHz > lowCutThresholdHz)
            want (bands.lowCut, record.lowCutHz);
        else
            bands.lowCut.enabled = 0;

        if (record.highCutHz < highCutThresholdHz)
            want (bands.highCut, record.highCutHz);
        else
            bands.highCut.enabled = 0;
    }

    // A change that arrives during a crossfade is not stored in key, so the first update after the
    // fade sees it again and acts then.
    if (newKey == key || crossfading != 0)
        return false;

    const std::int32_t oldKey = key;
    key = newKey;
    if (oldKey == neverConfigured)
    {
        currentSet().configure (algorithm, parameters);
        changed = 1;
        return true;
    }

    // No crossfade runs at this point, so the other set is idle and can be configured while the
    // old one plays on.
    previous = current;
    current = 1 - current;
    currentSet().configure (algorithm, parameters);
    // The set being left holds an algorithm, since two empty sets would share the key noVoice. The
    // main clipper has therefore stood still, and its old input must not enter the first
    // difference.
    if (currentSet().isEmpty() && mainClipper != nullptr)
        mainClipper->resetMemory();
    crossfading = 1;
    changed = 1;
    t = 0.0f;
    gain = 0.0f;
    return true;
}

float DominantVoice::postCorner() const noexcept
{
    auto cornerOf = [] (const ShaperSet& set) { return set.isEmpty() ? emptySetCornerHz : set.voicing().postCornerHz; };

    const float now = cornerOf (currentSet());
    if (crossfading == 0)
        return now;
    const float before = cornerOf (previousSet());
    // Going from 7000 Hz to 4000 Hz at a gain of 0.25 gives 6250 Hz.
    return before + (now - before) * gain;
}

void DominantVoice::refresh (int sampleIndex, float d, const float (&amounts)[kNumCores]) noexcept
{
    if (!isVoicing() || (sampleIndex % 32 != 0 && changed == 0))
        return;

    changed = 0;
    for (auto* limit : {&bands.lowCut, &bands.highCut})
    {
        if (limit->active == 0 || limit->enabled == 0)
            continue;
        const float before = limit->frequency;
        // Covers 5 % of the distance on a logarithmic scale, so each step is an equal share of the
        // remaining interval. From 200 Hz toward 2000 Hz the first step reaches about 224 Hz.
        limit->frequency = before * std::pow (limit->target / before, 0.05f);
        if (std::abs (limit->frequency - before) > 0.01f)
            designLimit (*limit);
    }

    currentSet().update (d, amounts, parameters);
    if (crossfading != 0)
        previousSet().update (d, amounts, parameters);
}

// Each active limit fades between its input and its filtered output. The remainder is formed by
// subtraction, so band and remainder add up to x whatever the filters do to the phase.
float DominantVoice::splitBand (int channel, float x, float& delayedRemainder) noexcept
{
    float v = x;
    for (auto* limit : {&bands.lowCut, &bands.highCut})
        if (limit->active != 0)
            v += (limit->filter.processSample (channel, v) - v) * limit->mix;

    const int position = bands.splitPosition;
    bands.splitRing[channel][position] = x - v;
    // In a ring of 16 the slot 4 ahead was written 12 samples ago. The position stays put here, so
    // both channels use the same slot until advance.
    delayedRemainder = bands.splitRing[channel][(position + 4) % BandLimitBlock::ringSize];
    return v;
}

#if defined(__SSE2__)
void DominantVoice::splitBandStereo (const float (&x)[2], float (&band)[2], float (&delayedRemainder)[2]) noexcept
{
    const __m128 input = loadPair (x);
    __m128 v = input;
    for (auto* limit : {&bands.lowCut, &bands.highCut})
        if (limit->active != 0)
            v = _mm_add_ps (v, _mm_mul_ps (_mm_sub_ps (limit->filter.processPair (v), v), _mm_set1_ps (limit->mix)));

    float remainder[2];
    storePair (remainder, _mm_sub_ps (input, v));
    storePair (band, v);
    const int position = bands.splitPosition;
    for (int c = 0; c < 2; ++c)
    {
        bands.splitRing[c][position] = remainder[c];
        delayedRemainder[c] = bands.splitRing[c][(position + 4) % BandLimitBlock::ringSize];
    }
}
#endif

void DominantVoice::advance (bool splitting) noexcept
{
    if (crossfading == 0 && currentSet().isEmpty() && !splitting)
        return;

    bands.splitPosition = (bands.splitPosition + 1) % BandLimitBlock::ringSize;

    for (auto* limit : {&bands.lowCut, &bands.highCut})
    {
        if (limit->active == 0)
            continue;
        const float step = limit->enabled != 0 ? bands.glideStep : -bands.glideStep;
        limit->glidePosition = std::clamp (limit->glidePosition + step, 0.0f, 1.0f);
        limit->mix = smoothStepClamped (limit->glidePosition);
        // Once faded out the limit is idle: splitBand skips it and want may start it afresh at
        // another frequency.
        if (limit->enabled == 0 && limit->glidePosition <= 0.0f)
            limit->active = 0;
    }

    if (crossfading != 0)
    {
        t += crossfadeStep;
        if (t < 1.0f)
        {
            // A raised cosine: t = 0.25 gives a gain of about 0.146, t = 0.5 gives 0.5.
            gain = (float) (0.5 - 0.5 * std::cos (pi * t));
        }
        else
        {
            t = 1.0f;
            gain = 1.0f;
            crossfading = 0;
        }
    }
}

float DominantVoice::emptySetWeight() const noexcept
{
    // The current set counts with gain and the previous one with the rest. Fading from an empty
    // set to a voice, a gain of 0.3 gives 0.7.
    float weight = currentSet().isEmpty() ? gain : 0.0f;
    if (crossfading != 0 && previousSet().isEmpty())
        weight += 1.0f - gain;
    return weight;
}

} // namespace kolvaray
