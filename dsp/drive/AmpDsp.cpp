/*
 * Runs an amplifier stage on blocks of one or two channels. Each chunk is copied as the dry
 * signal, optionally loses its lows, passes the voicing and the cabinet, gets the lows back, and
 * is then scaled, mixed and spread. A latched model drives the sound, so a changed parameter acts
 * only once applyStructural, or the first chunk after a reset, latches it. With latency
 * compensation on, delays bring every model, and the bypassed path, to the same total latency.
 * prepare must run first, since process returns at once without a prepared block size.
 */
#include "AmpDsp.h"
#include "dsp/base/DspMath.h"

#include "AmpDspTables.h"
#include "CabinetIrs.h"
#include "dsp/base/ModuleCreation.h"
#include "dsp/modules/SpreadCore.h"
#include "engine/model/ModuleKinds.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    // Switching the cabinet on or off fades between its input and its output over this time.
    constexpr double cabSwitchSeconds = 0.02;

    enum Param
    {
        // The values index slot.params directly, so their order is the order of the parameter
        // table; the assertion below stops the build if the two drift apart.
        typeParam = 0,
        modelParam,
        gainParam,
        bassParam,
        midParam,
        trebleParam,
        mixParam,
        outParam,
        charParam,
        spreadParam,
        spreadWidthParam,
        spreadDelayParam,
        cabOldParam,
        lowKeepParam,
        autoTrimParam
    };
    static_assert (namesEveryRow (moduleParams::amp, {{typeParam, "Type"},
                                                      {modelParam, "Model"},
                                                      {gainParam, "Gain"},
                                                      {bassParam, "Bass"},
                                                      {midParam, "Mid"},
                                                      {trebleParam, "Treble"},
                                                      {mixParam, "Mix"},
                                                      {outParam, "Out"},
                                                      {charParam, "Char"},
                                                      {spreadParam, "Spread"},
                                                      {spreadWidthParam, "SpreadW"},
                                                      {spreadDelayParam, "SpreadD"},
                                                      {cabOldParam, "CabOld"},
                                                      {lowKeepParam, "LowKeep"},
                                                      {autoTrimParam, "ATrim"}}),
                   "the positions must name the rows of the AMP's parameter table");

    int clampModel (int model) noexcept
    {
        return std::clamp (model, 0, numAmpModels - 1);
    }

    // Decibels taken off the Gain parameter for the two models that have an offset: at 30 dB,
    // model 4 is driven with 30 - 22 = 8 dB.
    float gainOffsetDb (int model, bool offsetApplies) noexcept
    {
        if (!offsetApplies)
            return 0.0f;

        return model == 3 ? 8.0f : (model == 4 ? 22.0f : 0.0f);
    }
} // namespace

AmpDsp::AmpDsp() : spread (std::make_unique<SpreadCore>())
{
    sampleRate = 96000.0;
    lastMix = -1.0f;
}

AmpDsp::~AmpDsp() = default;

std::int32_t AmpDsp::getModelLatency (int model) const noexcept
{
    return latencyByModel[(size_t) clampModel (model)];
}

void AmpDsp::prepare (double newSampleRate, int maxBlockSize)
{
    const double fs = newSampleRate > 0.0 ? newSampleRate : 96000.0;
    const int blockSize = std::max (maxBlockSize, 1);

    voicing.setRate (fs);
    resetAmpKernel (voicing.kernel);
    voicing.reset();

    autoTrim.prepare (newSampleRate);
    outGain.reset (fs, 0.015);
    cab.prepare (fs, blockSize);
    // Pole of a one-pole DC blocker with its corner near 10 Hz, about 0.9987 at 48 kHz.
    dcCoefficient = (float) std::exp (-twoPi * 10.0 / fs);

    for (auto* buffer : {&dryCopy, &cabInput})
        if (buffer->getNumChannels() != 2 || buffer->getNumSamples() != blockSize)
            buffer->setSize (2, blockSize);

    preparedBlockSize = blockSize;
    // Share of the cabinet fade covered per sample: 1/960 at 48 kHz, for 20 ms.
    cabShareStep = (float) (1.0 / std::max (1.0, cabSwitchSeconds * fs));

    lowKeep.prepare (fs, blockSize);
    spread->prepare (fs);
    tap.prepare (fs, blockSize);

    maxLatency = maxAmpModelLatency (fs);
    // The fade-in after a model change takes 40 ms, or 1920 samples at 48 kHz.
    fadeIn.step = (float) (1.0 / (0.04 * fs));

    for (int m = 0; m < numAmpModels; ++m)
        latencyByModel[(size_t) m] = latencyAtRate (getAmpModelLatencyRow (m), fs);

    // A ring handles at most its size minus its maximum delay per pass. The extra 256 keeps that
    // at 256 samples or more: a delay of 100 asks for 356, gets 512 and moves up to 412 at a time.
    const int alignDelay = std::max (maxLatency, 0);

    for (auto* pair : {&dryAlign, &wetAlign})
        for (auto& line : *pair)
            line.prepare (alignDelay, alignDelay + 256);

    lowKeepAlign.prepare (alignDelay, alignDelay + 256);

    ComponentDsp::prepare (fs, maxBlockSize);
}

// Clears the signal memory and arms the first-block rules, but keeps the sizes, coefficients and
// latencies that prepare worked out. The next chunk latches its model anew, takes the cabinet
// state and output gain without a ramp, and starts the mix at its target.
void AmpDsp::reset()
{
    voicing.reset();

    // The cabinet's engines are published before the audio thread can need them: nothing to take up.
    cab.reset();
    cabWasActive = 0;
    cabShare = 0.0f;
    snapCabShare = 1;

    spread->reset();
    lowKeep.reset();
    autoTrim.reset();

    dcIn[0] = dcIn[1] = 0.0f;
    dcOut[0] = dcOut[1] = 0.0f;
    modelLatched = 0;
    snapOutGain = 1;
    // A negative value means there is no earlier mix to ramp from.
    previousMix = -1.0f;
    // Position 1 is the end of the fade, so a reset does not start one.
    fadeIn.position = 1.0f;

    for (auto* pair : {&dryAlign, &wetAlign})
        for (auto& line : *pair)
            line.reset();

    lowKeepAlign.reset();
    lowKeepWasOn = 0;

    for (auto& f : wetFrac)
        f.reset();

    ComponentDsp::reset();
}

// Stores the model as it comes, unclamped, so that the comparisons in needsGlide and
// applyStructural stay like with like; table lookups clamp it. The voicing's state belongs to the
// old model and is cleared.
void AmpDsp::latch (const SlotRecord& slot) noexcept
{
    latchedModel = (std::int32_t) slot.params[modelParam];
    modelLatched = 1;
    voicing.reset();
}

// Asks for a glide when no model is latched or the slot names another one. It changes nothing
// itself; applyStructural does the switch.
bool AmpDsp::needsGlide (const SlotRecord& slot)
{
    return modelLatched == 0 || (std::int32_t) slot.params[modelParam] != latchedModel;
}

// The first latch after a reset skips the fade-in, as there is no earlier model to move away from.
void AmpDsp::applyStructural (const SlotRecord& slot)
{
    if (modelLatched != 0 && (std::int32_t) slot.params[modelParam] == latchedModel)
        return;

    // After a model change the chain's glide is followed by a raised-cosine fade-in.
    if (modelLatched != 0 && slot.behaviour.ampFadeInAfterModelChange)
        fadeIn.position = 0.0f;

    latch (slot);
}

void AmpDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    const int total = block.getNumSamples();

    if (preparedBlockSize <= 0 || block.getNumChannels() <= 0 || total <= 0)
        return;

    if (total <= preparedBlockSize)
    {
        processChunk (block, slot, ctx);
        return;
    }

    // Longer than prepared: run in prepared-size pieces so every scratch buffer holds.
    for (int start = 0; start < total; start += preparedBlockSize)
    {
        const int length = std::min (preparedBlockSize, total - start);
        // Refers to the caller's samples from start onwards instead of copying them, so processing
        // the piece writes straight into block.
        juce::AudioBuffer<float> piece (block.getArrayOfWritePointers(), block.getNumChannels(), start, length);
        processChunk (piece, slot, ctx);
    }
}

// Needs at most preparedBlockSize samples, the size of dryCopy and cabInput. The order of the
// steps matters: the dry copy comes before anything alters the block, and the alignment before the
// first point where dry and wet may be mixed.
void AmpDsp::processChunk (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    const int nch = std::min (2, block.getNumChannels());
    const int n = block.getNumSamples();
    const float* params = slot.params;
    const auto& behaviour = slot.behaviour;

    cab.setUseOwnEngine (behaviour.ampOwnCabinetEngine);
    tap.captureInput (block, n, ctx.midSide);

    for (int ch = 0; ch < nch; ++ch)
        dryCopy.copyFrom (ch, 0, block, ch, 0, n);

    // Covers the first chunk after a reset when applyStructural has not been called.
    if (modelLatched == 0)
        latch (slot);

    const int m = clampModel (latchedModel);
    // Models 13 and 14 take the model trim and gain offset even with the model kernels switched
    // off; controls.modelPath below carries the switch alone.
    const bool modelPath = behaviour.ampModelKernels || m == 13 || m == 14;
    const float gainDb = params[gainParam] - gainOffsetDb (m, modelPath || behaviour.ampTrimmedLowLatency);
    const bool lowKeepOn = params[lowKeepParam] >= 40.0f;

    if (lowKeepOn)
        lowKeep.split (block, nch, n, params[lowKeepParam], ctx.midSide);

    AmpControls controls;
    controls.model = latchedModel;
    controls.gainDb = gainDb;
    controls.character = params[charParam];
    controls.bass = params[bassParam];
    controls.mid = params[midParam];
    controls.treble = params[trebleParam];
    controls.modelPath = behaviour.ampModelKernels ? 1 : 0;
    voicing.process (block, nch, n, controls);

    if (modelPath)
        dcBlockAndTrim (block, nch, n, dbToGain (ampModelTrimDb[(size_t) m], -100.0f));
    else if (behaviour.ampTrimmedLowLatency)
        dcBlockAndTrim (block, nch, n, dbToGain (lowLatencyTrimDb[(size_t) m], -100.0f));

    // Must come before the mix, as dry, wet and kept lows would otherwise be added at different
    // times and comb.
    if (behaviour.latencyCompensated)
        alignModelPath (block, nch, n, m, lowKeepOn);

    const float g = dbToGain (params[outParam], -100.0f);

    // The first chunk after a reset jumps to its gain, since a ramp from a stale value would be
    // heard as a swell or a drop.
    if (snapOutGain != 0)
    {
        outGain.setCurrentAndTargetValue (g);
        snapOutGain = 0;
    }
    else
    {
        moveOutGain (g);
    }

    const float mix = params[mixParam];
    // True when dry and wet are blended ahead of the cabinet, so that the dry part goes through it
    // too; finishOutput then must not apply the mix a second time.
    const bool mixDone = behaviour.ampMixBeforeCabinet && params[cabOldParam] == 0.0f;
    MixRamp ramp;
    // Starts where the last chunk ended. When a long block is split, its first piece carries the
    // whole ramp and the later ones hold the target.
    ramp.from = behaviour.ampMixRamp && previousMix >= 0.0f ? previousMix : mix;
    ramp.to = mix;
    ramp.numSamples = n;
    previousMix = mix;

    if (mixDone && (ramp.from < 1.0f || ramp.to < 1.0f))
    {
        for (int ch = 0; ch < nch; ++ch)
        {
            float* x = block.getWritePointer (ch);
            const float* dry = dryCopy.getReadPointer (ch);

            for (int i = 0; i < n; ++i)
                x[i] = dry[i] + (x[i] - dry[i]) * ramp.at (i);
        }
    }

    // Keys begin at 4 for cabinet 1, so a key above 0 means refreshOffline has been asked for a
    // cabinet.
    const bool cabinetOn = (int) params[typeParam] > 0 && cabKey.load (std::memory_order_acquire) > 0;
    const auto blend = runCabinet (block, nch, n, cabinetOn);

    FinishSettings settings;
    settings.gain = g;
    // With the mix done before the cabinet, a low mix would still leave the dry sound coloured by
    // it. Below a mix of 1/8 the output therefore moves to the plain dry signal: a mix of 0.05
    // keeps 0.4 of the cabinet path, and 0 keeps none. The smaller end of the ramp decides whether
    // finishOutput needs that blend at all.
    settings.cabAmount = cabinetOn && mixDone ? std::min (8.0f * std::min (ramp.from, ramp.to), 1.0f) : 1.0f;
    settings.mixDone = mixDone;
    settings.smoothedOutGain = behaviour.smoothedOutGain;
    settings.autoTrimOn = params[autoTrimParam] != 0.0f;

    // The lows return after the cabinet, so they skip the voicing and the cabinet but still get
    // the output gain and trim.
    if (lowKeepOn)
        lowKeep.recombine (block, nch, n, ctx.midSide);

    finishOutput (block, nch, n, ramp, blend, settings);

    SpreadParams spreadParams;
    spreadParams.delayMs = std::clamp (params[spreadDelayParam], 1.0f, 25.0f);
    // Switched off, the spread still runs with width 0, so its state keeps following the signal.
    spreadParams.width = params[spreadParam] != 0.0f ? std::clamp (params[spreadWidthParam], 0.0f, 1.0f) : 0.0f;
    spreadParams.lowMonoHz = 150.0f;
    spreadParams.invert = false;
    spreadParams.mix = 1.0f;
    spread->process (block, spreadParams, ctx.midSide);

    // Tops the model's own latency up to the largest one: with a latency of 12 and a maximum of
    // 40, the alignment above accounts for 12 and this adds 28.
    if (behaviour.latencyCompensated)
        delayWet (block, nch, n, maxLatency - latencyByModel[(size_t) m]);

    tap.captureOutput (block, n, ctx.midSide);

    // A NaN in a recursive state such as dcOut would feed itself for ever, so silencing the block
    // is not enough and all state is cleared too.
    if (clearIfNotFinite (block, nch, n))
        reset();
}

void AmpDsp::moveOutGain (float target) noexcept
{
    // A multiplicative ramp cannot start from or end at zero.
    if (target == 0.0f || outGain.getCurrentValue() == 0.0f)
        outGain.setCurrentAndTargetValue (target);
    else
        outGain.setTargetValue (target);
}

// Each output is the input's change plus the decayed last output, which removes a constant offset.
// The state is kept before the gain, so a new trim leaves the filter undisturbed.
void AmpDsp::dcBlockAndTrim (juce::AudioBuffer<float>& block, int nch, int n, float gain) noexcept
{
    for (int ch = 0; ch < nch; ++ch)
    {
        float* x = block.getWritePointer (ch);
        float in = dcIn[ch];
        float out = dcOut[ch];

        for (int i = 0; i < n; ++i)
        {
            const float y = x[i] - in + dcCoefficient * out;
            in = x[i];
            out = y;
            x[i] = y * gain;
        }

        dcIn[ch] = in;
        dcOut[ch] = out;
    }
}

// Brings the three signals to the model's whole-sample latency. The wet path already lags by a
// fractional amount and gets only the remainder, while the dry copy and the lows get the full
// delay. If the model lags by 11.6 samples and its latency is 12, wet is delayed by 0.4 and the
// others by 12.
void AmpDsp::alignModelPath (juce::AudioBuffer<float>& block, int nch, int n, int model, bool lowKeepOn) noexcept
{
    const int latency = latencyByModel[(size_t) model];

    // The ring is not fed while the lows are off, so without this it would replay lows from the
    // last time they were on.
    if (lowKeepOn && lowKeepWasOn == 0)
        lowKeepAlign.reset();

    lowKeepWasOn = lowKeepOn ? 1 : 0;

    if (lowKeepOn)
        lowKeepAlign.process (lowKeep.getLows().getWritePointer (0), n, latency);

    const double fraction = ampModelFracLatencyAt (model, sampleRate);

    for (auto& f : wetFrac)
        f.setDelay (latency - fraction);

    if (nch == 2)
        FracDelay::processStereo (wetFrac[0], wetFrac[1], block.getWritePointer (0), block.getWritePointer (1), n);
    else
        FracDelay::processMono (wetFrac[0], block.getWritePointer (0), n);

    for (int ch = 0; ch < nch; ++ch)
        dryAlign[(size_t) ch].process (dryCopy.getWritePointer (ch), n, latency);
}

void AmpDsp::delayWet (juce::AudioBuffer<float>& block, int nch, int n, int requested) noexcept
{
    for (int ch = 0; ch < nch; ++ch)
        wetAlign[(size_t) ch].process (block.getWritePointer (ch), n, requested);
}

// Runs the cabinet in place and returns the fade it applied, which finishOutput needs to move its
// dry blend in step. cabWasActive says the engine is running, cabShare how much of it is heard;
// the two differ during a fade-out.
AmpDsp::CabBlend AmpDsp::runCabinet (juce::AudioBuffer<float>& block, int nch, int n, bool cabinetOn) noexcept
{
    CabBlend blend;

    const float target = cabinetOn ? 1.0f : 0.0f;

    // The first block after a reset takes the cabinet as it is, with no fade.
    if (snapCabShare != 0)
    {
        cabShare = target;
        snapCabShare = 0;
    }

    // Starting from idle drops the old tail. If the cabinet is switched back on during its
    // fade-out it is still active, so it keeps its state and the share climbs from where it
    // stands.
    if (cabinetOn && cabWasActive == 0)
    {
        cab.reset();
        cabWasActive = 1;
    }

    if (cabWasActive == 0)
        return blend;

    juce::dsp::AudioBlock<float> audio (block.getArrayOfWritePointers(), (size_t) nch, (size_t) n);

    // The comparison is exact, so a fade ends only when the share has landed on 0 or 1 itself.
    if (cabShare == target)
    {
        if (cabinetOn)
            cab.process (juce::dsp::ProcessContextReplacing<float> (audio));
        else
            cabWasActive = 0;

        return blend;
    }

    // Switched on or off: the cabinet's share of the signal moves linearly between its input
    // and its output, and the cabinet keeps running until it has faded out.
    for (int ch = 0; ch < nch; ++ch)
        cabInput.copyFrom (ch, 0, block, ch, 0, n);

    cab.process (juce::dsp::ProcessContextReplacing<float> (audio));

    blend.fading = true;
    blend.start = cabShare;
    blend.step = cabinetOn ? cabShareStep : -cabShareStep;

    for (int ch = 0; ch < nch; ++ch)
    {
        float* x = block.getWritePointer (ch);
        const float* in = cabInput.getReadPointer (ch);

        for (int i = 0; i < n; ++i)
            x[i] = in[i] + (x[i] - in[i]) * blend.at (i);
    }

    // The last sample's share is where the next chunk picks the fade up, so a fade can span many
    // chunks.
    cabShare = blend.at (n - 1);

    if (cabShare <= 0.0f)
        cabWasActive = 0;

    return blend;
}

// Applies gain, auto trim and fade-in to the wet signal, then blends in the dry one. The gain is
// worked out once per sample and shared by both channels, which keeps their balance and advances
// the smoothers at the right rate.
void AmpDsp::finishOutput (juce::AudioBuffer<float>& block, int nch, int n, const MixRamp& mix, const CabBlend& blend,
                           const FinishSettings& settings) noexcept
{
    // After auto trim is switched off it goes on being called until its trim reads 0 dB, so the
    // level does not jump.
    const bool trimActive = settings.autoTrimOn || autoTrim.getTrimDb() != 0.0f;
    float* x[2] = {block.getWritePointer (0), nch > 1 ? block.getWritePointer (1) : nullptr};
    const float* dry[2] = {dryCopy.getReadPointer (0), dryCopy.getReadPointer (1)};

    for (int i = 0; i < n; ++i)
    {
        float gain = settings.smoothedOutGain ? outGain.getNextValue() : settings.gain;

        if (trimActive)
        {
            const float reference[2] = {dry[0][i], dry[1][i]};
            // Auto trim measures the wet signal before the output gain, so turning Out does not
            // make it compensate.
            const float processed[2] = {x[0][i], nch > 1 ? x[1][i] : 0.0f};
            gain *= autoTrim.process (settings.autoTrimOn, reference, processed, nch);
        }

        if (fadeIn.position < 1.0f)
        {
            // Runs from 0 at position 0 through 0.5 at the halfway point to 1, with a flat slope
            // at both ends.
            gain *= 0.5f - 0.5f * std::cos (piFloat * fadeIn.position);
            fadeIn.position = std::min (fadeIn.position + fadeIn.step, 1.0f);
        }

        const float r = mix.at (i);

        for (int ch = 0; ch < nch; ++ch)
        {
            const float w = gain * x[ch][i];
            const float d = dry[ch][i];

            // Mix not yet applied: the usual blend, in which gain and trim act on the wet part
            // only.
            if (!settings.mixDone)
                x[ch][i] = d + (w - d) * r;
            else if (blend.fading)
                x[ch][i] = d + (w - d) * (1.0f + (std::min (8.0f * r, 1.0f) - 1.0f) * blend.at (i));
            else if (settings.cabAmount >= 1.0f)
                x[ch][i] = w;
            else
                x[ch][i] = d + (w - d) * std::min (8.0f * r, 1.0f);
        }
    }
}

// One bad sample silences every channel, and the return value tells the caller to reset.
bool AmpDsp::clearIfNotFinite (juce::AudioBuffer<float>& block, int nch, int n) noexcept
{
    for (int ch = 0; ch < nch; ++ch)
    {
        const float* data = block.getReadPointer (ch);

        for (int i = 0; i < n; ++i)
        {
            if (!std::isfinite (data[i]))
            {
                for (int k = 0; k < nch; ++k)
                    juce::FloatVectorOperations::clear (block.getWritePointer (k), n);

                return true;
            }
        }
    }

    return false;
}

// Uses the same delay lines as the end of processChunk, but with the full maximum latency, since
// no model adds its own here.
void AmpDsp::processBypassed (juce::AudioBuffer<float>& block, const ProcessContext&)
{
    if (!record.behaviour.latencyCompensated)
        return;

    delayWet (block, std::min (2, block.getNumChannels()), block.getNumSamples(), maxLatency);
}

void AmpDsp::refreshOffline (int cabinet, int mode)
{
    const int c = std::min (cabinet, numCabinets - 1);
    // Cabinets from 30 up have only the balanced variant, so the mode is ignored for them.
    const int variant = c < 30 ? std::clamp (mode, 0, 2) : 2;
    // The variant is 0 to 2 and so fits below the factor 4, which gives each pair its own key:
    // cabinet 5 in mode 1 is 21.
    const std::int32_t key = variant + 4 * c;

    // Cabinet 0 or below keeps the last response loaded, and an unchanged key saves building the
    // same response again.
    if (c < 1 || key == cabKey.load (std::memory_order_acquire))
        return;

    cabKey.exchange (key, std::memory_order_acq_rel);

    const auto response = variant <= 1 ? buildCabinetIr (c, variant == 1) : buildCabinetIrBalanced (c);
    cab.setImpulse (trimImpulseResponse (response), cabinetIrRate);
}

// Reports the maximum and not the latched model's latency, so changing the model leaves the
// reported latency alone.
int AmpDsp::getLatencySamples()
{
    return record.behaviour.latencyCompensated ? maxLatency : 0;
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<AmpDsp>();

} // namespace kolvaray
