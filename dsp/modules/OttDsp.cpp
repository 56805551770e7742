/*
 * Runs a multiband compressor as a module, cutting host blocks into pieces no longer than the
 * prepared size. Each piece takes one of two routes: the legacy one leaves the mixing to the
 * compressor, while the other drives the input, compresses it fully wet and mixes it with a dry
 * signal turned in phase to match. At zero mix both give back the input as it came, from a copy
 * taken before anything changes it. Band gains and peaks are published as atomics after each
 * piece, and the meter reads the gains from there.
 */
#include "OttDsp.h"
#include "dsp/base/DspMath.h"

#include "dsp/base/ModuleCreation.h"
#include "engine/model/ModuleKinds.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kolvaray
{
namespace
{
    // Places in the OTT's parameter table.
    enum OttParam
    {
        depthParam = 0,
        timeParam,
        upParam,
        downParam,
        mixParam,
        inParam,
        outParam,
        lowSplitParam,
        highSplitParam,
        legacyParam,
        attackParam,
        releaseParam,
        lowGainParam,
        midGainParam,
        highGainParam
    };
    // Settings are read by these positions, so a row that moves or changes its name in the table
    // stops the build here instead of feeding a wrong value.
    static_assert (namesEveryRow (moduleParams::ott, {{depthParam, "Depth"},
                                                      {timeParam, "Time"},
                                                      {upParam, "Up"},
                                                      {downParam, "Down"},
                                                      {mixParam, "Mix"},
                                                      {inParam, "In"},
                                                      {outParam, "Out"},
                                                      {lowSplitParam, "Lo"},
                                                      {highSplitParam, "Hi"},
                                                      {legacyParam, "V8"},
                                                      {attackParam, "Atk"},
                                                      {releaseParam, "Rel"},
                                                      {lowGainParam, "LoGain"},
                                                      {midGainParam, "MidGain"},
                                                      {highGainParam, "HiGain"}}),
                   "the positions must name the rows of the OTT's parameter table");

    constexpr float clipCeilingDb = 24.0f; // the core's output clip, out of reach
    constexpr float clipKnee = 0.35f;

    float driveGain (float inputDb) noexcept
    {
        // At +6 dB this gives about 1.995. The tap is told its drive through this function too, so
        // it gets the same limits as the audio.
        return std::pow (10.0f, std::clamp (inputDb, -24.0f, 24.0f) / 20.0f);
    }

    // The second-order allpass that the two outputs of a fourth-order Linkwitz-Riley split sum to.
    void designSplitAllpass (Biquad& section, float frequency, double sampleRate) noexcept
    {
        // Keeps the corner between 10 Hz and 0.45 of the sample rate, clear of the Nyquist
        // frequency where the design breaks down.
        const double f = frequency < 10.0f ? 10.0 : std::min ((double) frequency, 0.45 * sampleRate);
        const double w = 2.0 * pi * f / sampleRate;
        // This is sin(w) / (2Q) with Q = 1 / sqrt(2).
        const double alpha = std::sin (w) / std::sqrt (2.0);
        const double a2 = (1.0 - alpha) / (1.0 + alpha);
        const double a1 = -2.0 * std::cos (w) / (1.0 + alpha);
        // The numerator is the denominator in reverse order, which makes the gain exactly 1 at
        // every frequency and leaves only the phase shift.
        section.b0 = (float) a2;
        section.b1 = (float) a1;
        section.b2 = 1.0f;
        section.a1 = (float) a1;
        section.a2 = (float) a2;
    }

    void clearChannels (juce::AudioBuffer<float>& buffer, int channels, int numSamples) noexcept
    {
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (ch), numSamples);
    }
} // namespace

// Takes the values over unclamped; the limits are applied where the settings are used.
OttSettings makeOttSettings (const SlotRecord& slot) noexcept
{
    const float* p = slot.params;
    OttSettings s;
    s.input = p[inParam];
    s.output = p[outParam];
    s.depth = p[depthParam];
    s.up = p[upParam];
    s.down = p[downParam];
    s.time = p[timeParam];
    s.lowSplit = p[lowSplitParam];
    s.highSplit = p[highSplitParam];
    s.mix = p[mixParam];
    // Any value other than zero picks the legacy route.
    s.legacyVoicing = p[legacyParam] != 0.0f ? 1 : 0;
    s.attack = p[attackParam];
    s.release = p[releaseParam];
    s.lowGain = p[lowGainParam];
    s.midGain = p[midGainParam];
    s.highGain = p[highGainParam];
    return s;
}

//==============================================================================
void OttCore::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    compressor.prepare (sampleRate);
    mixer.prepare (maxBlockSize);

    const int size = std::max (1, maxBlockSize);
    // Allocates only when the size differs, so preparing again with the same block size keeps the
    // memory.
    if (dryCopy.getNumChannels() != 2 || dryCopy.getNumSamples() != size)
        dryCopy.setSize (2, size);
    dryCopy.clear();

    reset();
}

void OttCore::reset() noexcept
{
    compressor.reset();
    mixer.previousMix = -1.0f;
    // Negative means unset: the next block takes its fade and drive straight from the settings
    // without a ramp, and the dry allpasses are designed anew because no real split lies near -1.
    dryFade = lastInputGain = designedLowSplit = designedHighSplit = -1.0f;
    for (auto& section : dryAllpasses)
        section.clear();
    for (auto& gain : bandGains)
        gain.store (0.0f, std::memory_order_relaxed);
    inputPeak.store (0.0f, std::memory_order_relaxed);
    outputPeak.store (0.0f, std::memory_order_relaxed);
}

// The caller keeps numSamples within the copy's length, so nothing is allocated here.
void OttCore::copyInput (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.hasBeenCleared())
    {
        // Passes the silent state on through the buffer's cleared flag, which is tested again when
        // the copy is written out.
        dryCopy.clear();
        return;
    }

    const int channels = std::min (buffer.getNumChannels(), 2);
    for (int ch = 0; ch < channels; ++ch)
        dryCopy.copyFrom (ch, 0, buffer, ch, 0, numSamples);
}

void OttCore::applyInputGain (juce::AudioBuffer<float>& buffer, float inputDb, int numSamples) noexcept
{
    const float gain = driveGain (inputDb);
    // The first block after a reset starts at its target gain instead of ramping up from the
    // marker value.
    if (lastInputGain < 0.0f)
        lastInputGain = gain;

    // Tests both ends of the ramp, because a block that returns to unity from another gain still
    // has to glide there.
    if (gain == 1.0f && lastInputGain == 1.0f)
        return;

    // Silence needs no gain, and asking for a write pointer would drop the buffer's cleared flag.
    if (!buffer.hasBeenCleared())
    {
        const int channels = std::min (buffer.getNumChannels(), 2);
        // The ramp starts on the old gain and stops one step short of the new one, where the next
        // block begins: from 1 to 2 over four samples it runs 1, 1.25, 1.5, 1.75.
        const float step = (gain - lastInputGain) / (float) numSamples;
        for (int ch = 0; ch < channels; ++ch)
        {
            float* x = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                x[i] *= lastInputGain + (float) i * step;
        }
    }

    lastInputGain = gain;
}

CompCoreSettings OttCore::makeCoreSettings (const OttSettings& settings) const noexcept
{
    CompCoreSettings s;
    // Must come first, so that the assignments below have the last word.
    initCompCoreSettings (s);
    s.mode = CompMode::multiband;
    s.softClipOutput = 1;
    s.ceiling = clipCeilingDb;
    s.clipKnee = clipKnee;

    // TIME sets attack and release together, a decade either side of 30 and 300 ms.
    const float k = std::pow (10.0f, 2.0f * (std::clamp (settings.time, 0.0f, 1.0f) - 0.5f));
    // TIME 0 gives 3 and 30 ms, 0.5 gives 30 and 300 ms, and 1 gives 300 and 3000 ms.
    s.attack = 30.0f * k;
    s.release = 300.0f * k;

    s.depth = std::clamp (settings.depth, 0.0f, 1.0f);
    s.makeup = std::clamp (settings.output, -24.0f, 24.0f);
    // Fully wet, since the dry share is added later from the mixer's phase-matched signal; mixing
    // here as well would count it twice.
    s.mix = 1.0f;
    s.lowSplit = settings.lowSplit;
    s.highSplit = settings.highSplit;

    const float up = std::clamp (settings.up, 0.0f, 2.0f);
    const float down = std::clamp (settings.down, 0.0f, 2.0f);
    const float gains[] = {settings.lowGain, settings.midGain, settings.highGain};
    for (int b = 0; b < MultibandUpDown::numBands; ++b)
    {
        s.upAmounts[b] = up;
        s.downAmounts[b] = down;
        s.bandGains[b] = std::clamp (gains[b], -12.0f, 12.0f);
    }
    return s;
}

void OttCore::updateDryAllpasses (const OttSettings& settings) noexcept
{
    // The same glide and the same effective splits as the compressor core's bands.
    smoothedLowSplit += (std::clamp (settings.lowSplit, 30.0f, 600.0f) - smoothedLowSplit) * 0.25f;
    // Each call covers a quarter of the remaining distance, so a move from 2500 to 5000 Hz goes
    // through 3125 and 3593.75. The glide thus depends on the number of blocks, not on time.
    smoothedHighSplit += (std::clamp (settings.highSplit, 600.0f, 12000.0f) - smoothedHighSplit) * 0.25f;
    const float f1 = std::clamp (smoothedLowSplit, 30.0f, 600.0f);
    // Holds the high split at least an octave above the low one: 600 and 1000 Hz become 600 and
    // 1200.
    const float f2 =
        2.0f * f1 > smoothedHighSplit ? 2.0f * f1 : std::min (smoothedHighSplit, (float) (0.45 * sampleRate));

    // Once the glide has settled, the sines and cosines of a redesign are saved.
    if (std::abs (f1 - designedLowSplit) < 0.01f && std::abs (f2 - designedHighSplit) < 0.01f)
        return;

    designedLowSplit = f1;
    designedHighSplit = f2;
    for (int ch = 0; ch < 2; ++ch)
    {
        // Entries 0 and 1 serve the low split of the two channels, entries 2 and 3 the high split.
        designSplitAllpass (dryAllpasses[ch], f1, sampleRate);
        designSplitAllpass (dryAllpasses[2 + ch], f2, sampleRate);
    }
}

// The compressor's bands add up to the input passed through an allpass at each split. Giving the
// dry signal the same two in series keeps a partial mix from cancelling around the split
// frequencies.
void OttCore::allpassDry (int numSamples) noexcept
{
    const int channels = std::min (mixer.dry.getNumChannels(), 2);
    const int n = std::min (numSamples, mixer.dry.getNumSamples());
    for (int ch = 0; ch < channels; ++ch)
    {
        float* x = mixer.dry.getWritePointer (ch);
        auto& low = dryAllpasses[ch];
        auto& high = dryAllpasses[2 + ch];
        for (int i = 0; i < n; ++i)
            x[i] = high.process (low.process (x[i]));
    }
}

void OttCore::fadeToInput (juce::AudioBuffer<float>& buffer, float target, int numSamples) noexcept
{
    const int channels = std::min (buffer.getNumChannels(), 2);

    // Dry at both ends of the block, so the input is copied as it is, free of rounding from the
    // blend.
    if (dryFade == 1.0f && target == 1.0f)
    {
        if (dryCopy.hasBeenCleared())
            clearChannels (buffer, channels, numSamples);
        else
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, dryCopy, ch, 0, numSamples);
    }
    else
    {
        // Counting from 1 makes the last sample reach the target: from 0 to 1 over four samples
        // the input's share is 0.25, 0.5, 0.75, 1.
        const float step = (target - dryFade) / (float) numSamples;
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* d = dryCopy.getReadPointer (ch);
            float* w = buffer.getWritePointer (ch);
            for (int j = 1; j <= numSamples; ++j)
                w[j - 1] += (d[j - 1] - w[j - 1]) * (dryFade + (float) j * step);
        }
    }

    dryFade = target;
}

// Each gain is stored on its own with relaxed order, so a reader may see bands from two
// neighbouring blocks together.
void OttCore::takeResults() noexcept
{
    for (int b = 0; b < MultibandUpDown::numBands; ++b)
        bandGains[b].store (compressor.bandGains[b], std::memory_order_relaxed);
}

void OttCore::process (juce::AudioBuffer<float>& buffer, const OttSettings& settings, bool midSide) noexcept
{
    const int n = std::min (buffer.getNumSamples(), dryCopy.getNumSamples());
    if (n <= 0 || buffer.getNumChannels() <= 0)
        return;

    // At zero mix the mixer would still give the phase-shifted dry signal, so the output fades
    // over one block to the untouched input.
    const float fadeTarget = settings.mix <= 0.0f ? 1.0f : 0.0f;
    if (dryFade < 0.0f)
        dryFade = fadeTarget;
    // Also true in the block that leaves zero mix, which needs the input copy to fade away from.
    const bool fading = dryFade > 0.0f || fadeTarget > 0.0f;
    if (fading)
        copyInput (buffer, n);

    // Taken before the mid/side conversion and the drive, so the dry signal has neither; the wet
    // one is converted back before the two are mixed.
    mixer.pushDry (buffer, settings.mix, n, true);

    // The bands work on left and right.
    if (midSide)
        encodeMidSide (buffer, n);

    applyInputGain (buffer, settings.input, n);
    // Measured after the drive, so it shows the level that the compressor receives.
    inputPeak.store (peakOfBuffer (buffer, n), std::memory_order_relaxed);

    compressor.process (buffer, makeCoreSettings (settings));
    updateDryAllpasses (settings);

    if (midSide)
        decodeMidSide (buffer, n);

    // Has to run between the two mixer calls, on the dry signal that is already stored but not yet
    // mixed.
    allpassDry (n);
    mixer.mixWet (buffer, n);

    if (fading)
        fadeToInput (buffer, fadeTarget, n);

    outputPeak.store (peakOfBuffer (buffer, n), std::memory_order_relaxed);
    takeResults();
}

// Uses its own attack and release in place of TIME, fixed splits, and neither the input drive nor
// the up, down and band gain settings.
void OttCore::processLegacyV8 (juce::AudioBuffer<float>& buffer, const OttSettings& settings) noexcept
{
    const int n = std::min (buffer.getNumSamples(), dryCopy.getNumSamples());
    if (n <= 0 || buffer.getNumChannels() <= 0)
        return;

    CompCoreSettings s;
    initCompCoreSettings (s);
    s.mode = CompMode::multiband;
    s.softClipOutput = 1;
    s.threshold = 0.0f;
    s.ratio = 4.0f;
    s.ratioClass = 1;
    s.attack = settings.attack;
    s.release = settings.release;
    s.knee = 2.0f;
    s.depth = std::clamp (settings.depth, 0.0f, 1.0f);
    s.makeup = std::clamp (settings.output, -24.0f, 24.0f);
    s.mix = std::clamp (settings.mix, 0.0f, 1.0f);
    s.outputGain = 0.0f;
    s.ceiling = clipCeilingDb;
    s.clipKnee = clipKnee;
    s.lookaheadRelease = 100.0f;
    s.lowSplit = 120.0f;
    s.highSplit = 2500.0f;
    s.automaticMakeup = 0;
    s.dualRelease = 0;

    // The copy replaces the compressor's output at zero mix, switching at the block edge without a
    // fade. The compressor still runs, so its detectors and meters stay current.
    const bool dryOut = s.mix <= 0.0f;
    if (dryOut)
        copyInput (buffer, n);

    inputPeak.store (peakOfBuffer (buffer, n), std::memory_order_relaxed);
    compressor.process (buffer, s);

    if (dryOut)
    {
        const int channels = std::min (buffer.getNumChannels(), 2);
        if (dryCopy.hasBeenCleared())
            clearChannels (buffer, channels, n);
        else
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, dryCopy, ch, 0, n);
    }

    outputPeak.store (peakOfBuffer (buffer, n), std::memory_order_relaxed);
    takeResults();
}

//==============================================================================
OttDsp::~OttDsp() = default;

void OttDsp::prepare (double newSampleRate, int maxBlockSize)
{
    core.prepare (newSampleRate, maxBlockSize);
    tap.prepare (newSampleRate, maxBlockSize);
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void OttDsp::reset()
{
    core.reset();
    ComponentDsp::reset();
}

void OttDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    const int n = block.getNumSamples();
    const int chunk = core.getMaxBlockSize();
    // Without a prepared size the loop below could not advance, so the block passes unchanged.
    if (n <= 0 || block.getNumChannels() <= 0 || chunk <= 0)
        return;

    const auto settings = makeOttSettings (slot);

    if (n <= chunk)
    {
        processChunk (block, slot, settings, ctx);
        return;
    }

    // With a prepared size of 512, a block of 1200 becomes pieces of 512, 512 and 176. The slices
    // point into the block's own memory, so the work is still in place.
    for (int start = 0; start < n; start += chunk)
    {
        juce::AudioBuffer<float> slice (block.getArrayOfWritePointers(), block.getNumChannels(), start,
                                        std::min (chunk, n - start));
        processChunk (slice, slot, settings, ctx);
    }
}

void OttDsp::processChunk (juce::AudioBuffer<float>& block, const SlotRecord& slot, const OttSettings& settings,
                           const ProcessContext& ctx)
{
    const int n = block.getNumSamples();
    // Must precede the core, which overwrites the block; the matching end call follows only if
    // this one reported a capture.
    const bool captured = tap.beginBlock (block, n, ctx.midSide);
    const bool legacy = settings.legacyVoicing != 0;

    if (legacy)
        core.processLegacyV8 (block, settings);
    else
        core.process (block, settings, ctx.midSide);

    // The legacy route applies no drive, so its gain is given as 1.
    if (captured)
        tap.endBlock (block, n, ctx.midSide, legacy ? 1.0f : driveGain (settings.input), slot.params[lowSplitParam],
                      slot.params[highSplitParam], core.compressor.bandGains);
}

// Compares by size but returns the signed gain: bands at 6, -9 and 3 dB give -9. On a tie the
// lower band wins.
float OttDsp::getMeter()
{
    float strongest = 0.0f;
    for (const auto& band : core.bandGains)
        if (const float gain = band.load (std::memory_order_relaxed); std::abs (gain) > std::abs (strongest))
            strongest = gain;
    return strongest;
}

std::unique_ptr<OttDsp> makeOttDsp()
{
    return std::make_unique<OttDsp>();
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<OttDsp>();

} // namespace kolvaray
