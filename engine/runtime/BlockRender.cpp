/*
 * Renders one block through an oversampled engine: up to the engine's rate, through one or both
 * scenes, down again, then past the ceiling guard. The eye's sign picks scene 0 or 1, and
 * renderScenes crossfades when the side changes, so a settled eye costs one scene. A skipped block
 * still advances the smoothers, and with no clip left to fade the engine may rest, its filters
 * standing still. wakeEngine belongs ahead of renderEngine on the block that ends a rest, because
 * renderEngine on its own restarts the filters empty.
 */
#include "engine/runtime/BlockRender.h"

#include "engine/model/SceneQueries.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    // The result refers to the given buffer's memory and owns none, so it must not outlive the
    // buffer or a resize of it. There is room for two channels.
    juce::AudioBuffer<float> viewOf (juce::AudioBuffer<float>& buffer, int channels, int offset, int samples) noexcept
    {
        float* pointers[2] = {};

        for (int ch = 0; ch < channels; ++ch)
            pointers[ch] = buffer.getWritePointer (ch, offset);

        return juce::AudioBuffer<float> (pointers, channels, samples);
    }

    bool anyMacroMoving (const RenderState& state) noexcept
    {
        for (const auto& smoother : state.macroSmoothers)
            if (smoother.isMoving())
                return true;

        return false;
    }

    void resetSceneForRestart (SceneRuntime& scene) noexcept
    {
        resetChainProcessors (scene);
        resetCoreStage (scene.coreStage);
        clearSceneFilters (scene.coreResampler);

        // The core stage keeps its dry ring through a reset, but a restarting scene must not play
        // the last samples it rendered before it stopped, however long ago that was.
        std::fill (&scene.coreStage.dryRing[0][0], &scene.coreStage.dryRing[0][0] + 2 * CoreStage::ringSize, 0.0f);

        for (auto& line : scene.sceneLines)
            line.reset();
    }

    float parameterOr (const std::atomic<float>* raw, float fallback) noexcept
    {
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : fallback;
    }

    // Per thread, so holding engines awake on one thread leaves renders on others as they were.
    thread_local bool keepEnginesAwake = false;

    // A resting engine's filters hold stale input; from a reset they at least hold none.
    void restartFilters (EngineRuntime& engine) noexcept
    {
        engine.oversampler.reset();

        for (auto& line : engine.alignLines)
            line.clear();

        engine.resting = false;
    }

    // The delay that brings the engine's total latency to whole host samples.
    void alignToHostSamples (EngineRuntime& engine, juce::AudioBuffer<float>& view, int delay) noexcept
    {
        // The delay counts engine samples: at factor 4, a delay of 3 is three quarters of a host
        // sample.
        if (delay <= 0)
            return;

        for (int ch = 0; ch < std::min (view.getNumChannels(), 2); ++ch)
        {
            float* x = view.getWritePointer (ch);
            auto& line = engine.alignLines[ch];

            for (int i = 0; i < view.getNumSamples(); ++i)
                x[i] = line.process (x[i], delay);
        }
    }
} // namespace

void advanceMacroSmoothers (RenderState& state, int hostSamples) noexcept
{
    for (int i = 0; i < kNumMacros; ++i)
    {
        state.macroSmoothers[i].skip (hostSamples);
        state.macroValues[i] = state.macroSmoothers[i].getCurrent();
    }
}

void renderScenes (RenderState& state, EngineRuntime& engine, juce::AudioBuffer<float>& view, bool resetSide,
                   const ProcessContext& context) noexcept
{
    const int c = std::min (view.getNumChannels(), 2);
    const int m = std::min (view.getNumSamples(), (int) state.morphWeights.size());
    auto& eye = state.eye;
    // Read before the loop, because next() may bring the eye to rest within this block.
    const bool eyeWasMoving = eye.position.isMoving();

    // An eye at exactly 0 names no side, so the fade heads for whichever one it is nearer to until
    // a nonzero value decides.
    float target = eye.sideValue >= 0.5f ? 1.0f : 0.0f;
    bool needD = false;
    bool needE = false;

    for (int i = 0; i < m; ++i)
    {
        const float e = eye.position.next();
        state.eyeValues[(size_t) i] = e;
        state.destroyDepth[(size_t) i] = std::min (e, 0.0f);
        state.enhanceDepth[(size_t) i] = std::max (e, 0.0f);

        if (e < 0.0f)
            target = 0.0f;
        else if (e > 0.0f)
            target = 1.0f;

        // The caller asks for this while the engine's fade stands at zero, where a jump to the new
        // side replaces the crossfade.
        if (resetSide && i == 0)
            eye.sideValue = target;

        eye.sideValue = eye.sideValue < target ? std::min (eye.sideValue + eye.sideStep, target)
                                               : std::max (eye.sideValue - eye.sideStep, target);

        const float s = eye.sideValue;
        // A smoothstep curve with no slope at either end: s = 0.25 gives 2.5 * 0.0625 = 0.156, and
        // s = 0 and 1 give exactly 0 and 1, so that a finished fade lets one scene stop.
        const float w = (3.0f - 2.0f * s) * s * s;
        state.morphWeights[(size_t) i] = w;
        needD = needD || w < 1.0f;
        needE = needE || w > 0.0f;
    }

    const bool needed[2] = {needD, needE};
    const EngineConfig& config = *state.config;

    for (int k = 0; k < 2; ++k)
    {
        if (!needed[k])
        {
            state.sceneRunning[k] = false;
            continue;
        }

        // A scene that sat out the previous block starts from cleared state rather than from what
        // an older signal left behind.
        if (!state.sceneRunning[k])
            resetSceneForRestart (engine.scenes[k]);

        state.sceneRunning[k] = true;
        auto& buffer = state.sceneBuffers[k];
        // With the last argument set, JUCE keeps the buffer's memory when it is large enough.
        buffer.setSize (c, m, false, false, true);

        for (int ch = 0; ch < c; ++ch)
            buffer.copyFrom (ch, 0, view, ch, 0, m);
    }

    const bool shortSteps = (eyeWasMoving && (anySlotTakesShortEyeSteps (config.scenes[0]) ||
                                              anySlotTakesShortEyeSteps (config.scenes[1]))) ||
                            anyMacroMoving (state);
    // Short steps are 32 host samples, or 256 engine samples at factor 8; otherwise the whole
    // block goes in one step.
    const int length = shortSteps ? engine.factor * 32 : m;

    for (int pos = 0; pos < m; pos += length)
    {
        const int len = std::min (length, m - pos);
        // Once per step and ahead of both scenes, so that they see the same macro values. The
        // division rounds up: 100 samples at factor 8 count as 13.
        advanceMacroSmoothers (state, (len + engine.factor - 1) / engine.factor);

        for (int k = 0; k < 2; ++k)
        {
            if (!needed[k])
                continue;

            auto& buffer = state.sceneBuffers[k];
            auto part = viewOf (buffer, buffer.getNumChannels(), pos, len);
            ProcessContext sceneContext = context;
            sceneContext.channelKey = k * 32;
            const float* depth = (k == 0 ? state.destroyDepth : state.enhanceDepth).data() + pos;
            processScene (engine.scenes[k], part, config.scenes[k], depth, state.macroValues, sceneContext);
        }
    }

    const auto& d = state.sceneBuffers[0];
    const auto& e = state.sceneBuffers[1];

    for (int ch = 0; ch < c; ++ch)
    {
        float* out = view.getWritePointer (ch);
        const float* dIn = needD ? d.getReadPointer (std::min (ch, d.getNumChannels() - 1)) : nullptr;
        const float* eIn = needE ? e.getReadPointer (std::min (ch, e.getNumChannels() - 1)) : nullptr;

        for (int i = 0; i < m; ++i)
        {
            const float w = state.morphWeights[(size_t) i];

            // An unneeded scene's pointer is null, and these tests keep it from being read: w < 1
            // anywhere sets needD and w > 0 sets needE.
            if (w <= 0.0f)
                out[i] = dIn[i];
            else if (w >= 1.0f)
                out[i] = eIn[i];
            else
                out[i] = dIn[i] + (eIn[i] - dIn[i]) * w;
        }
    }
}

void renderEngine (RenderState& state, EngineRuntime& engine, juce::AudioBuffer<float>& block,
                   const ProcessContext& context, bool skipScenes, bool sceneEndsInLimiter) noexcept
{
    const int c = std::min (block.getNumChannels(), 2);
    const int n = block.getNumSamples();

    if (c <= 0 || n <= 0)
        return;

    const int m = n * engine.factor;
    // The scene buffers are shaped to each block; their room is that of the per-sample vectors,
    // all sized together at prepare.
    const bool canRender = state.config != nullptr && m <= (int) state.morphWeights.size();
    const bool skip = skipScenes || !canRender;

    if (skip)
    {
        // The eye runs in engine samples and the macros in host samples, so both stay on time
        // through skipped blocks; marking the scenes stopped makes them restart when rendering
        // resumes.
        state.eye.position.skip (m);
        advanceMacroSmoothers (state, n);
        state.sceneRunning[0] = state.sceneRunning[1] = false;
    }

    // A skipped block's output is thrown away; only a clip still fading out needs the round trip.
    const bool rest =
        skip && enginesMayRest() && state.safetyClips[0].amount == 0.0f && state.safetyClips[1].amount == 0.0f;

    if (rest)
    {
        engine.resting = true;
    }
    else
    {
        if (engine.resting)
            restartFilters (engine);

        float* hostChannels[2] = {block.getWritePointer (0), c > 1 ? block.getWritePointer (1) : nullptr};
        juce::dsp::AudioBlock<float> hostBlock (hostChannels, (size_t) c, (size_t) n);

        auto up = engine.oversampler.processSamplesUp (hostBlock);
        float* engineChannels[2] = {};

        for (int ch = 0; ch < c; ++ch)
            engineChannels[ch] = up.getChannelPointer ((size_t) ch);

        juce::AudioBuffer<float> view (engineChannels, c, m);

        if (!skip)
            renderScenes (state, engine, view, state.engineFade <= 0.0f, context);

        alignToHostSamples (engine, view, alignmentDelay (engine, context.latency));

        const bool limiter = state.lookaheadLimiter;
        state.safetyClips[0].process (view, context.midSide, !skip && !sceneEndsInLimiter && !limiter);

        engine.oversampler.processSamplesDown (hostBlock);

        // Filtering down can push peaks back up after the first clip, hence a second one at the
        // host rate. It stays on when the scene ends in a limiter, unlike the first. Both are
        // called even when switched off, so that a running clip can fade out.
        state.safetyClips[1].process (block, context.midSide, !skip && !limiter);
    }

    const float ceilingDb = parameterOr (state.outCeiling, 0.0f);
    state.ceilingGuard.setCeilingDb (std::isnan (ceilingDb) ? 0.0f : ceilingDb);

    const bool ceilingOn = state.outCeilingOn == nullptr || state.outCeilingOn->load (std::memory_order_relaxed) > 0.5f;
    const bool guard = !skip && !sceneEndsInLimiter && state.ceilingGuard.armed && !state.lookaheadLimiter && ceilingOn;
    state.ceilingGuard.process (block, context.midSide, guard, state.guardGainAhead);
}

// Refills the filters by sending the recent dry input up, through the alignment delay and down
// again, without the scenes; what lands in wakeScratch is a by-product.
void wakeEngine (EngineSet& set, EngineRuntime& engine, int channels, int blockSamples,
                 const ProcessContext& context) noexcept
{
    if (!engine.resting)
        return;

    restartFilters (engine);

    const int c = std::min (channels, std::min (set.wakeScratch.getNumChannels(), 2));
    const int room = set.wakeScratch.getNumSamples();
    const int kept = (int) std::min (set.dryLines[0].memory.size(), set.dryLines[1].memory.size()) - 1;
    // The dry lines also hold the current block, which takes up part of their length: with 1000
    // kept, a block of 700 and a settling length of 512, 300 samples remain. With none, the engine
    // starts from cleared filters.
    const int history = std::min ((int) settleLength (engine.factorIndex), kept - std::max (blockSamples, 0));

    if (c <= 0 || room <= 0 || history <= 0)
        return;

    const int p = alignmentDelay (engine, context.latency);
    const bool midSide = context.midSide && c == 2;

    // Oldest first; a line's newest blockSamples are this block, the ones before them the history.
    for (int done = 0; done < history; done += room)
    {
        const int length = std::min (room, history - done);
        float* hostChannels[2] = {set.wakeScratch.getWritePointer (0),
                                  c > 1 ? set.wakeScratch.getWritePointer (1) : nullptr};

        for (int ch = 0; ch < c; ++ch)
            for (int i = 0; i < length; ++i)
                hostChannels[ch][i] = set.dryLines[ch].tap (blockSamples + history - done - i);

        // The same arithmetic as the processor's conversion ahead of the render.
        if (midSide)
        {
            for (int i = 0; i < length; ++i)
            {
                const float l = hostChannels[0][i];
                const float r = hostChannels[1][i];
                hostChannels[0][i] = (l + r) * 0.5f;
                hostChannels[1][i] = (l - r) * 0.5f;
            }
        }

        juce::dsp::AudioBlock<float> hostBlock (hostChannels, (size_t) c, (size_t) length);
        auto up = engine.oversampler.processSamplesUp (hostBlock);
        float* engineChannels[2] = {};

        for (int ch = 0; ch < c; ++ch)
            engineChannels[ch] = up.getChannelPointer ((size_t) ch);

        juce::AudioBuffer<float> view (engineChannels, c, length * engine.factor);
        alignToHostSamples (engine, view, p);
        engine.oversampler.processSamplesDown (hostBlock);
    }
}

bool enginesMayRest() noexcept
{
    return !keepEnginesAwake;
}

// Saves the earlier value so that scopes can nest: the end of an inner one leaves the outer one in
// force. Both ends must be on the same thread.
ScopedEnginesAwake::ScopedEnginesAwake() noexcept : previous (keepEnginesAwake)
{
    keepEnginesAwake = true;
}

ScopedEnginesAwake::~ScopedEnginesAwake()
{
    keepEnginesAwake = previous;
}

} // namespace kolvaray
