/*
 * Takes a host block through clean-up and splitting into sub-blocks no longer than the prepared
 * size, then renders them in place on the audio thread. A sub-block first takes up new parameter
 * targets, configuration, limiter mode and oversampling, then passes through input gain, the dry
 * delay, the engine in mid/side, the dry/wet blend and the ceiling. The bypassed path keeps the
 * dry delay and the limiter but leaves out the engine and the gains. The preparation must come
 * first: it sizes the scratch buffers and publishes the engines that both paths use. The stages
 * share the render state, the smoothers and the dry delay lines, so their order within a sub-block
 * matters.
 */
#include "processor/KolvaRayProcessor.h"

#include "engine/runtime/BlockRender.h"

#include <algorithm>
#include <cmath>

namespace
{
// The input limit bounds what enters the delay lines and the engine. The output limit applies only
// where the output gain follows the limiter, and the silence floor is compared with the peak of a
// whole host block.
constexpr float inputLimit = 10000.0f;
constexpr float outputLimit = 1000.0f;
constexpr float silenceFloor = 1.0e-15f;

// Decibels to gain with -100 dB and below as silence; not finite counts as 0 dB.
float gainFromDb (float dB) noexcept
{
    if (!std::isfinite (dB))
        return 1.0f;

    // 20 dB gives 10 and -20 dB gives 0.1. At -100 dB the formula would still give 0.00001, so the
    // lower end is cut to a true zero.
    return dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f);
}

// Rounds down to whole samples: 0.03 s at 22050 Hz is 661.5 and gives 661 steps.
int rampSteps (double seconds, double rate) noexcept
{
    return (int) std::floor (seconds * rate);
}
} // namespace

void KolvaRayProcessor::raisePeak (std::atomic<float>& peak, float candidate) noexcept
{
    auto current = peak.load (std::memory_order_relaxed);

    // A failed exchange reloads the current peak, so the loop ends as soon as another thread has
    // stored a value at least as high. A candidate that is not a number fails the comparison and
    // is dropped.
    while (candidate > current &&
           !peak.compare_exchange_weak (current, candidate, std::memory_order_release, std::memory_order_relaxed))
    {
    }
}

void KolvaRayProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    const double fs = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    // At least 1, because the sub-block loops advance by this size.
    const int blockSize = std::max (maximumExpectedSamplesPerBlock, 1);

    outputScope.prepare();
    loadMeasurer.reset (fs, blockSize);

    switchWaiting = switchFading = engineResetRequested = processedOnce = false;
    preparedBlockSize = blockSize;
    // Requests made before this point count as honoured, so playback does not start with a fade
    // for an old switch.
    honouredSwitchGeneration = requestedSwitchGeneration.load (std::memory_order_acquire);

    // From here on prepareToPlay shares the engine pool, the rate and the reported latency with the
    // engine sync, which JUCE's message thread may be running at the same time.
    const MessageSideScope scope (*this);

    const int index = getOversamplingIndex();
    kolvaray::prepareEngines (engines, fs, blockSize, index);

    // Published only after the pool is prepared, so the audio thread cannot reach a new engine
    // through its slot before it is ready. A factor without an engine gets null.
    for (int k = 0; k < kolvaray::kNumOversamplingFactors; ++k)
        engineSlots[k].store (engines.engines[k].get(), std::memory_order_release);

    activeOversamplingIndex.store (index, std::memory_order_release);

    // Scratch of the render for eight times the block, so that no factor reallocates while playing.
    renderState.prepare (fs, blockSize);

    if (auto* engine = activeEngine())
        setRampRates (*engine);

    // The eye starts at its target and the wet fade at zero, so playback opens on the dry sound
    // and fades the engine in without gliding from an old position.
    const float eye = kolvaray::EyeSmoother::targetFromReactor (rawValue (reactorValue, 0.0f));
    renderState.eye.position.setCurrentAndTarget (eye);
    renderState.eye.placeSideAtTarget();
    renderState.engineFade = 0.0f;

    // Fade change per sample: a full fade lasts 5 ms normally and 10 ms around a configuration
    // switch. At 48000 Hz that is 240 and 480 samples.
    switchFadeStepIdle = (float) (1.0 / (0.005 * fs));
    switchFadeStepSwitching = (float) (1.0 / (0.01 * fs));
    switchFadeStep = switchFadeStepIdle;

    renderState.ceilingGuard.setCeilingDb (rawValue (outCeilingValue, 0.0f));

    const bool currentOutput = stateUsesV144Output();
    gainAfterLimiter.store (currentOutput, std::memory_order_release);
    // With the gain after the limiter, the limiter works at 0 dB and the user's ceiling is not
    // used by it. The same choice is made again per sub-block in ceilingStage.
    ceilingLimiter.setCeilingDb (currentOutput ? 0.0f : rawValue (outCeilingValue, 0.0f));
    sampleRate = fs;
    ceilingLimiter.prepare (sampleRate);
    limiterModeActive = stateUsesV13Limiter();
    renderState.lookaheadLimiter = limiterModeActive;
    ceilingLimiter.reset (limiterModeActive);
    // Leaves one more reset to the first sub-block that runs the limiter, since only there is it
    // known whether the ceiling is on or the plug-in is bypassed.
    limiterResetPending = true;

    loudnessMeter.prepare (fs);

    // Sized once here: a sub-block never exceeds the prepared size and never has more than two channels.
    dryBuffer.setSize (2, blockSize);
    dryBuffer.clear();
    meanScratch.assign ((size_t) blockSize, 0.0f);

    mixSmoother.setRampLength (rampSteps (0.03, fs));
    inGainSmoother.setRampLength (rampSteps (0.03, fs));
    outGainSmoother.setRampLength (rampSteps (0.03, fs));
    // Current value and target are set together, so the first block does not ramp from values of
    // an earlier run. The mix parameter is in percent, and 100 becomes 1.
    mixSmoother.setCurrentAndTarget (rawValue (mixValue, 100.0f) / 100.0f);
    inGainSmoother.setCurrentAndTarget (gainFromDb (rawValue (inGainValue, 0.0f)));
    outGainSmoother.setCurrentAndTarget (gainFromDb (rawValue (outGainValue, 0.0f)));

    // The target has to be set first, because the current value and the value given to the render
    // are both taken from it.
    for (int i = 0; i < kolvaray::kNumHostMacros; ++i)
    {
        renderState.setMacroTarget (i, rawValue (macroValues[i], 0.0f));
        auto& smoother = renderState.macroSmoothers[i];
        smoother.setCurrentAndTarget (smoother.getTarget());
        renderState.macroValues[i] = smoother.getCurrent();
    }

    // No real latency is -1, so the figure from an earlier preparation cannot pass for the current
    // one. The sync comes last because it builds on the engines and the rate set above, and it may
    // take the message-side lock again because that lock is recursive.
    reportedLatency = -1;
    syncEngine (false);
}

void KolvaRayProcessor::setRampRates (kolvaray::EngineRuntime& engine) noexcept
{
    renderState.setEngineRate (engine.engineRate);
}

// Sets targets only; the smoothers move towards them sample by sample. It runs once per sub-block,
// so a parameter change takes effect from the next sub-block on.
void KolvaRayProcessor::fetchParameters() noexcept
{
    renderState.eye.setTargetFromReactor (rawValue (reactorValue, 0.0f));
    mixSmoother.setTarget (rawValue (mixValue, 100.0f) / 100.0f);
    inGainSmoother.setTarget (gainFromDb (rawValue (inGainValue, 0.0f)));
    outGainSmoother.setTarget (gainFromDb (rawValue (outGainValue, 0.0f)));

    for (int i = 0; i < kolvaray::kNumHostMacros; ++i)
        renderState.setMacroTarget (i, rawValue (macroValues[i], 0.0f));
}

void KolvaRayProcessor::sanitiseBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        float* x = buffer.getWritePointer (c);

        for (int i = 0; i < numSamples; ++i)
        {
            // The finite test comes first: an infinite sample becomes 0 rather than the limit, and
            // one that is not a number would slip through the magnitude test. A finite -25000
            // becomes -10000.
            if (!std::isfinite (x[i]))
                x[i] = 0.0f;
            else if (std::abs (x[i]) > inputLimit)
                x[i] = std::copysign (inputLimit, x[i]);
        }
    }
}

// Works in place and leaves mono alone. The halving sits in the forward direction only, so the way
// back needs no scaling: 0.8 and 0.2 become mid 0.5 and side 0.3, and their sum and difference
// give 0.8 and 0.2 again.
void KolvaRayProcessor::convertMidSide (juce::AudioBuffer<float>& block, bool toMidSide) noexcept
{
    if (block.getNumChannels() < 2)
        return;

    float* a = block.getWritePointer (0);
    float* b = block.getWritePointer (1);

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const float l = a[i];
        const float r = b[i];

        if (toMidSide)
        {
            a[i] = (l + r) * 0.5f;
            b[i] = (l - r) * 0.5f;
        }
        else
        {
            a[i] = l + r;
            b[i] = l - r;
        }
    }
}

// Returns false for an empty buffer or before the first preparation; the callers then leave the
// buffer as it is. The channel count is written only when it returns true and is never above 2, so
// further channels stay untouched.
bool KolvaRayProcessor::prepareBlock (juce::AudioBuffer<float>& buffer, int& numChannels) noexcept
{
    if (buffer.getNumSamples() <= 0 || buffer.getNumChannels() <= 0 || preparedBlockSize <= 0)
        return false;

    // With a mono input the second channel carries no input of its own, so it gets a copy. This
    // comes before the clean-up so that both channels are checked.
    if (getTotalNumInputChannels() == 1 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

    numChannels = std::min (buffer.getNumChannels(), 2);
    sanitiseBuffer (buffer, numChannels, buffer.getNumSamples());
    return true;
}

void KolvaRayProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    int numChannels = 0;

    if (!prepareBlock (buffer, numChannels))
        return;

    const int total = buffer.getNumSamples();

    // The host may send more samples than it announced, while the scratch buffers hold only the
    // prepared size. With 512 prepared, a block of 1000 runs as 512 and 488. The sub-buffer points
    // into the host's memory, so results land there directly.
    for (int start = 0; start < total; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> sub (buffer.getArrayOfWritePointers(), numChannels, start,
                                      std::min (preparedBlockSize, total - start));
        processBlockInternal (sub);
    }

    float peak = 0.0f;

    for (int c = 0; c < numChannels; ++c)
        peak = std::max (peak, buffer.getMagnitude (c, 0, total));

    // The test spans both channels and the whole host block: a channel is cleared only when the
    // other is silent too, so a tail too small to matter ends in exact zeros.
    if (peak < silenceFloor)
        for (int c = 0; c < numChannels; ++c)
            buffer.clear (c, 0, total);
}

// Uses the same checks and splitting as processBlock, so the delay and limiter keep running and
// the sound stays aligned with the reported latency while bypassed.
void KolvaRayProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    int numChannels = 0;

    if (!prepareBlock (buffer, numChannels))
        return;

    const int total = buffer.getNumSamples();

    for (int start = 0; start < total; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> sub (buffer.getArrayOfWritePointers(), numChannels, start,
                                      std::min (preparedBlockSize, total - start));
        processBypassedSubBlock (sub);
    }
}

// Sets the dry delay to the engine's latency, or 0 without an engine. A change starts a crossfade
// from the old tap, except on the first call after a preparation, when there is no earlier sound
// to fade from. With requireSwitch set, a change without a configuration switch takes effect at
// once.
void KolvaRayProcessor::updateDryLatency (bool switched, bool requireSwitch) noexcept
{
    const auto* engine = activeEngine();
    const int latency = engine != nullptr ? kolvaray::engineLatency (*engine, activeConfigLatency (*engine)) : 0;

    if ((switched || !requireSwitch) && processedOnce && latency != engines.dryLatency)
    {
        engines.previousDryLatency = engines.dryLatency;
        engines.dryCrossfade = 1.0f;
    }

    engines.dryLatency = latency;
    processedOnce = true;
}

void KolvaRayProcessor::runDryDelay (juce::AudioBuffer<float>& block, float* destination[2], bool withInputGain,
                                     float& inputPeakCandidate) noexcept
{
    const int n = std::min (block.getNumChannels(), 2);
    const int numSamples = block.getNumSamples();
    float* channels[2] = {block.getWritePointer (0), n > 1 ? block.getWritePointer (1) : nullptr};

    for (int i = 0; i < numSamples; ++i)
    {
        // Taken once per frame, outside the channel loop, so both channels get the same gain and
        // the ramp keeps its length in stereo.
        const float g = withInputGain ? inGainSmoother.next() : 1.0f;
        const float fade = engines.dryCrossfade;

        for (int c = 0; c < n; ++c)
        {
            const float x = withInputGain ? channels[c][i] * g : channels[c][i];

            // The gained sample goes back into the block, so the engine and the dry path receive
            // the same signal.
            if (withInputGain)
                channels[c][i] = x;

            inputPeakCandidate = std::max (inputPeakCandidate, std::abs (x));

            auto& line = engines.dryLines[c];
            // The sample is written before the tap is read and the line advances only after both
            // taps. The input is read before the destination is written, so bypass can pass the
            // block itself as destination.
            line.write (x);
            float delayed = line.tap (engines.dryLatency);

            // The fade runs from 1, the old tap alone, to 0, the new one alone. At 0.25 the result
            // is three quarters new and one quarter old.
            if (fade != 0.0f)
                delayed = delayed + (line.tap (engines.previousDryLatency) - delayed) * fade;

            line.advance();
            destination[c][i] = delayed;
        }

        engines.dryCrossfade = std::max (fade - engines.dryCrossfadeStep, 0.0f);
    }
}

void KolvaRayProcessor::pushMeanTo (kolvaray::AnalysisFifo& fifo, const juce::AudioBuffer<float>& block) noexcept
{
    const int n = std::min (block.getNumChannels(), 2);
    // Limited to the scratch size; samples beyond it would be left out rather than written past
    // its end.
    const int numSamples = std::min (block.getNumSamples(), (int) meanScratch.size());
    const float* a = block.getReadPointer (0);
    const float* b = n > 1 ? block.getReadPointer (1) : a;

    for (int i = 0; i < numSamples; ++i)
        meanScratch[(size_t) i] = n > 1 ? (a[i] + b[i]) * 0.5f : a[i];

    fifo.push (meanScratch.data(), numSamples);
}

void KolvaRayProcessor::writeScope (const juce::AudioBuffer<float>& block) noexcept
{
    const float* left = block.getReadPointer (0);
    const float* right = block.getNumChannels() > 1 ? block.getReadPointer (1) : left;
    outputScope.write (left, right, block.getNumSamples());
}

void KolvaRayProcessor::processBlockInternal (juce::AudioBuffer<float>& block) noexcept
{
    const auto startTicks = juce::Time::getHighResolutionTicks();
    const int numSamples = block.getNumSamples();
    const int n = std::min (block.getNumChannels(), 2);

    // The engine pointer and the configuration are read only after these steps, since they may
    // change which ones are active.
    fetchParameters();
    const bool switched = pickUpEngineConfig (numSamples);
    applyPendingLimiterMode();
    applyPendingOversampling();

    // Bypassed sub-blocks request this, so the engine does not resume with sound from before the
    // bypass. Marking both scenes as not running also arms the fade hold further down.
    if (engineResetRequested)
    {
        kolvaray::resetActiveEngine (engines);
        renderState.sceneRunning[0] = renderState.sceneRunning[1] = false;
        engineResetRequested = false;
    }

    switchFadeStep = switchWaiting || switchFading ? switchFadeStepSwitching : switchFadeStepIdle;

    auto* engine = activeEngine();

    // Without an engine the block leaves as it came in, before any gain or delay has touched it.
    if (engine == nullptr)
        return;

    kolvaray::ProcessContext context;
    // Matches convertMidSide, which leaves a mono block unconverted.
    context.midSide = n == 2;
    context.latency = activeConfigLatency (*engine);

    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm())
                context.bpm = *bpm;

    updateDryLatency (switched, true);

    float* dry[2] = {dryBuffer.getWritePointer (0), dryBuffer.getWritePointer (1)};
    float inputPeakCandidate = 0.0f;
    runDryDelay (block, dry, true, inputPeakCandidate);
    raisePeak (inputPeak, inputPeakCandidate);
    pushMeanTo (inputFifo, block);

    const auto* config = activeConfig.get();
    // The side is chosen by the target, not the current position: a negative eye picks scene 0,
    // anything else scene 1. At exactly 0 scene 1 is picked, but the engine is not needed once the
    // eye rests there.
    const float eye = renderState.eye.position.getTarget();
    const auto* scene = config != nullptr ? &config->scenes[eye < 0.0f ? 0 : 1] : nullptr;
    const bool transparent = scene != nullptr && eye != 0.0f && scene->transparent;
    // False while another oversampling factor is wanted, the engine is settling or a switch is
    // waiting, which makes the wet signal fade out. Otherwise the engine is needed while the eye
    // moves, or rests away from 0 on a scene that is not transparent.
    const bool engineNeeded = (oversamplingWord.load (std::memory_order_acquire) & 3) ==
                                  engines.activeIndex.load (std::memory_order_relaxed) &&
                              engines.settleSamples < 1 && !switchWaiting &&
                              (renderState.eye.position.isMoving() || (eye != 0.0f && !transparent));
    // An engine no longer needed goes on rendering until its fade reaches 0, so the fade-out still
    // has a wet signal to work on.
    const bool engineIdle = config == nullptr || (renderState.engineFade <= 0.0f && !engineNeeded);
    // The product is negative while the eye is still on the other side of 0: moving from -0.3 to
    // 0.5 gives -0.15, and the flag stays off until the crossing.
    const bool finalLimiter = scene != nullptr && eye != 0.0f && renderState.eye.position.getCurrent() * eye >= 0.0f &&
                              scene->masterEndsInLimiter;
    renderState.setSceneGuards (scene != nullptr && scene->master.safetyClipCorrection,
                                scene != nullptr && scene->master.ceilingGuard);

    renderState.config = config;
    renderState.lookaheadLimiter = limiterModeActive;
    // The larger end of the gain ramp: on the way from 0.5 to 2 the render is told 2 from the
    // start.
    renderState.guardGainAhead = std::max (outGainSmoother.getCurrent(), outGainSmoother.getTarget());

    // An engine that rested through idle blocks catches up on the input it skipped before it renders.
    if (!engineIdle)
        kolvaray::wakeEngine (engines, *engine, n, numSamples, context);

    // Scenes that start from a reset render silence until their delay lines have filled; the wet
    // fade waits for that instead of mixing it against the dry sound.
    if (!engineIdle && renderState.engineFade <= 0.0f && !renderState.sceneRunning[0] && !renderState.sceneRunning[1])
        engines.fadeHoldSamples = kolvaray::engineLatency (*engine, context.latency);

    // The dry copy was taken before this and stays left/right, so the block must be converted back
    // before outputStage blends the two.
    convertMidSide (block, true);
    kolvaray::renderEngine (renderState, *engine, block, context, engineIdle, finalLimiter);
    engines.settleSamples = std::max (engines.settleSamples - numSamples, 0);
    convertMidSide (block, false);

    outputStage (block, n, numSamples, engineIdle, engineNeeded);
    const float peak = ceilingStage (block, n, numSamples);

    // A switch ends when the wet signal is fully back. If the engine is not needed the fade would
    // never reach 1, so that ends it too.
    if (switchFading && !switchWaiting && (renderState.engineFade >= 1.0f || !engineNeeded))
        switchFading = false;

    raisePeak (outputPeak, peak);
    pushMeanTo (outputFifo, block);
    writeScope (block);

    const double elapsedMs =
        juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks) * 1000.0;
    loadMeasurer.registerRenderTime (elapsedMs, numSamples);
}

void KolvaRayProcessor::outputStage (juce::AudioBuffer<float>& block, int n, int numSamples, bool engineIdle,
                                     bool engineNeeded) noexcept
{
    // Read once per sub-block and used by ceilingStage as well. This keeps both stages on the same
    // order and lets exactly one of them advance the output gain ramp.
    gainAfterLimiterActive = gainAfterLimiter.load (std::memory_order_acquire);

    const bool levelMatchOn = rawValue (levelMatchValue, 0.0f) > 0.5f;

    if (!levelMatchOn && loudnessMeter.hasMeasured())
        loudnessMeter.fullReset();

    // The idle branch of the loop does not advance the mix ramp, so it is moved on here to keep
    // its timing.
    if (engineIdle)
        mixSmoother.skip (numSamples);

    float* out[2] = {block.getWritePointer (0), n > 1 ? block.getWritePointer (1) : nullptr};
    const float* dry[2] = {dryBuffer.getReadPointer (0), dryBuffer.getReadPointer (1)};
    float& fade = renderState.engineFade;
    // The fade may not rise during these first frames. With 700 samples to hold and blocks of 512,
    // the first block is held entirely and the second rises from frame 188.
    const int hold = engineIdle ? 0 : std::min (engines.fadeHoldSamples, numSamples);
    engines.fadeHoldSamples = std::max (engines.fadeHoldSamples - numSamples, 0);

    for (int i = 0; i < numSamples; ++i)
    {
        float frame[2] = {};
        const float dryFrame[2] = {dry[0][i], dry[1][i]};

        if (engineIdle)
        {
            for (int c = 0; c < n; ++c)
                frame[c] = dryFrame[c];
        }
        else
        {
            const bool rise = engineNeeded && i >= hold;
            fade = std::clamp (rise ? fade + switchFadeStep : fade - switchFadeStep, 0.0f, 1.0f);
            const float m = mixSmoother.next();
            // During a switch the linear fade is bent into an S-curve with a soft start and end:
            // 0.25 becomes about 0.156. The stored fade itself stays linear.
            const float x = switchFading ? fade * fade * (3.0f - 2.0f * fade) : fade;

            for (int c = 0; c < n; ++c)
            {
                const float d = dryFrame[c];
                // The fade moves from dry to wet first, then the mix weighs that against dry. With
                // dry 0.2, wet 0.6, a full fade and a mix of 0.5 the result is 0.4.
                frame[c] = d * (1.0f - m) + m * (d + (out[c][i] - d) * x);
            }
        }

        const float o = gainAfterLimiterActive ? 1.0f : outGainSmoother.next();
        // Compares the dry frame with the blended one before the output gain, so the user's gain
        // is not evened out by the level match.
        const float g = levelMatchOn ? loudnessMeter.measure (dryFrame, frame, n) : 1.0f;

        for (int c = 0; c < n; ++c)
            out[c][i] = frame[c] * g * o;
    }
}

float KolvaRayProcessor::ceilingStage (juce::AudioBuffer<float>& block, int n, int numSamples) noexcept
{
    ceilingLimiter.setCeilingDb (gainAfterLimiterActive ? 0.0f : rawValue (outCeilingValue, 0.0f));
    // A parameter that was not found counts as switched on.
    const bool on = outCeilingOnValue == nullptr || outCeilingOnValue->load (std::memory_order_relaxed) > 0.5f;

    if (!limiterModeActive)
    {
        ceilingLimiter.keepDelayFilled (block);
    }
    else
    {
        if (limiterResetPending)
        {
            limiterResetPending = false;

            if (gainAfterLimiterActive)
                ceilingLimiter.reset (on);
        }

        ceilingLimiter.process (block, on, false);
    }

    float* x[2] = {block.getWritePointer (0), n > 1 ? block.getWritePointer (1) : nullptr};
    float peak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        // After the limiter the gain may lift the signal above 0 dB again: a sample of 1 at +20 dB
        // leaves as 10. The clamp below bounds this case only.
        const float o = gainAfterLimiterActive ? outGainSmoother.next() : 1.0f;

        for (int c = 0; c < n; ++c)
        {
            // Nothing that is not finite leaves, whichever output stage the state uses.
            float y = gainAfterLimiterActive ? x[c][i] * o : x[c][i];
            y = std::isfinite (y) ? y : 0.0f;

            if (gainAfterLimiterActive)
                y = std::clamp (y, -outputLimit, outputLimit);

            x[c][i] = y;
            peak = std::max (peak, std::abs (y));
        }
    }

    return peak;
}

void KolvaRayProcessor::processBypassedSubBlock (juce::AudioBuffer<float>& block) noexcept
{
    const int numSamples = block.getNumSamples();

    // Set on each bypassed sub-block, so that processing resumes from the dry sound with a reset
    // engine and fades the wet signal in.
    renderState.engineFade = 0.0f;
    engineResetRequested = true;
    fetchParameters();
    pickUpEngineConfig (numSamples);
    applyPendingLimiterMode();
    applyPendingOversampling();
    // Any change of latency is crossfaded here, with or without a configuration switch.
    updateDryLatency (false, false);

    float* channels[2] = {block.getWritePointer (0), block.getNumChannels() > 1 ? block.getWritePointer (1) : nullptr};
    float ignoredPeak = 0.0f;
    // Delays the block in place without the input gain; the measured peak is thrown away, so the
    // input meter does not move in bypass.
    runDryDelay (block, channels, false, ignoredPeak);

    const bool on = outCeilingOnValue == nullptr || outCeilingOnValue->load (std::memory_order_relaxed) > 0.5f;

    if (!limiterModeActive)
    {
        ceilingLimiter.keepDelayFilled (block);
    }
    else
    {
        if (limiterResetPending)
        {
            limiterResetPending = false;

            if (gainAfterLimiter.load (std::memory_order_acquire))
                ceilingLimiter.reset (false);
        }

        ceilingLimiter.process (block, on, true);
    }

    const auto* engine = activeEngine();
    // The eye advances at the engine's rate, so the skip is scaled by the oversampling factor: 512
    // samples at factor 4 count as 2048.
    renderState.eye.position.skip (numSamples * (engine != nullptr ? engine->factor : 1));
    // The ramps jump to their targets, so leaving bypass does not play out a parameter change made
    // during it.
    for (auto* smoother : {&mixSmoother, &inGainSmoother, &outGainSmoother})
        smoother->setCurrentAndTarget (smoother->getTarget());

    kolvaray::advanceMacroSmoothers (renderState, numSamples);
    renderState.sceneRunning[0] = renderState.sceneRunning[1] = false;

    writeScope (block);
}
