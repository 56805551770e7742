/*
 * Runs a feedback delay on a block in place and blends the result with the dry signal. For each
 * block the slot's values become DelayParams, the mixer is handed the dry block, the core
 * overwrites it with echoes, and the mixer then blends the two. Inside the core each sample is
 * read from the line and filtered before it is written back with the input, so every trip round
 * the loop is filtered again. prepare has to come before process because it sizes the line. While
 * the mix rests at 0 the core is skipped.
 */
#include "DelayCompDsp.h"

#include "dsp/base/ModuleCreation.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

void DelayCore::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;

    const juce::dsp::ProcessSpec spec{sampleRate, (juce::uint32) std::max (1, maxBlockSize), 2};
    // The few samples beyond four seconds leave room for linear interpolation, which also reads
    // the neighbour of the requested position.
    line.setMaximumDelayInSamples (4 + (int) (maxSeconds * sampleRate));
    line.prepare (spec);

    highCut.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowCut.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highCut.prepare (spec);
    lowCut.prepare (spec);

    delaySamples.reset ((int) std::floor (0.15 * sampleRate));
    // The glide starts at 375 ms, so the first block after prepare slides from there to its own
    // time. reset leaves all three glides where they are.
    delaySamples.setCurrentAndTargetValue ((float) (0.375 * sampleRate));
    wetLevel.reset ((int) std::floor (0.02 * sampleRate));
    feedback.reset ((int) std::floor (0.05 * sampleRate));

    reset();
}

void DelayCore::reset() noexcept
{
    line.reset();
    highCut.reset();
    lowCut.reset();
}

// Division 10 is half a beat: at 120 BPM that is 0.5 * 60000 / 120 = 250 ms, or 12000 samples at
// 48 kHz.
double DelayCore::targetDelaySamples (const DelayParams& params, double bpm) const noexcept
{
    double ms = params.timeMs;

    if (params.sync && bpm > 0.0)
        ms = (double) kDelayDivisions[std::clamp ((int) params.division, 0, kNumDelayDivisions - 1)].beats * 60000.0 /
             bpm;

    const double samples = ms * 0.001 * sampleRate;

    // Written so that a value that is not a number lands on one sample too.
    if (!(samples >= 1.0))
        return 1.0;

    // Three beats at 40 BPM ask for 4.5 s and are held to the 4 s the line was sized for.
    return std::min (samples, maxSeconds * sampleRate);
}

void DelayCore::process (juce::AudioBuffer<float>& block, const DelayParams& params, double bpm) noexcept
{
    const int n = block.getNumSamples();

    if (n < 1 || block.getNumChannels() < 1)
        return;

    // The line takes in sound again, so the next rest at mix 0 has to clear it once more.
    idle = false;

    const auto longest = (float) (maxSeconds * sampleRate);
    delaySamples.setTargetValue ((float) targetDelaySamples (params, bpm));
    wetLevel.setTargetValue (std::clamp (params.wetLevel, 0.0f, 1.0f));
    // Staying below 1 makes the loop lose level on each pass, so the echoes die away.
    feedback.setTargetValue (std::clamp (params.feedback, 0.0f, 0.95f));

    // Above 0.49 fs the filter's prewarp would turn unstable at low host rates.
    const auto nyquistGuard = (float) (0.49 * sampleRate);
    highCut.setCutoffFrequency (std::min (std::clamp (params.highCutHz, 200.0f, 20000.0f), nyquistGuard));
    lowCut.setCutoffFrequency (std::min (std::clamp (params.lowCutHz, 20.0f, 2000.0f), nyquistGuard));

    const bool stereo = block.getNumChannels() >= 2;
    const bool ping = params.pingPong && stereo;
    float* left = block.getWritePointer (0);
    float* right = stereo ? block.getWritePointer (1) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        const float t = delaySamples.getNextValue();
        const float w = wetLevel.getNextValue();
        const float f = feedback.getNextValue();

        const float xL = left[i];
        const float xR = stereo ? right[i] : 0.0f;
        // The line is read before this sample is pushed, so one sample is the shortest delay that
        // finds something already written.
        const float d = std::clamp (t, 1.0f, longest);

        const float yL = lowCut.processSample (0, highCut.processSample (0, line.popSample (0, d)));
        const float yR = stereo ? lowCut.processSample (1, highCut.processSample (1, line.popSample (1, d))) : 0.0f;

        if (ping)
        {
            // Only the left line takes the input, as a mono sum, and the right line repeats the
            // left. An input of 1 on the left alone gives 0.5 left after one delay, 0.5 right
            // after two and 0.5 * f left after three, so feedback applies once per left-right
            // pair.
            line.pushSample (0, 0.5f * (xL + xR) + f * yR);
            line.pushSample (1, yL);
        }
        else
        {
            line.pushSample (0, xL + f * yL);

            if (stereo)
                line.pushSample (1, xR + f * yR);
        }

        left[i] = w * yL + (1.0f - w) * xL;

        if (stereo)
            right[i] = w * yR + (1.0f - w) * xR;
    }
}

DelayCompDsp::DelayCompDsp()
{
    mixer.previousMix = -1.0f;
    mixer.targetMix = 1.0f;
}

void DelayCompDsp::prepare (double newSampleRate, int maxBlockSize)
{
    core.prepare (newSampleRate, maxBlockSize);
    mixer.prepare (maxBlockSize);
    core.reset();
    mixer.previousMix = -1.0f;
    meter.store (0.0f, std::memory_order_relaxed);
    tap.prepare (newSampleRate, maxBlockSize);
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void DelayCompDsp::reset()
{
    core.reset();
    mixer.previousMix = -1.0f;
    meter.store (0.0f, std::memory_order_relaxed);
    ComponentDsp::reset();
}

DelayParams DelayCompDsp::paramsFrom (const SlotRecord& slot) noexcept
{
    DelayParams p;
    p.timeMs = slot.params[timeParam];
    p.sync = slot.params[syncParam] != 0.0f;
    p.feedback = slot.params[feedbackParam];
    p.lowCutHz = slot.params[lowCutParam];
    p.highCutHz = slot.params[highCutParam];
    p.pingPong = slot.params[pingParam] != 0.0f;
    // Fully wet, because the blend with the dry signal belongs to the mixer; a lower level here
    // would let dry signal through twice.
    p.wetLevel = 1.0f;

    // Truncation toward zero, then the core clamps; a value beyond int's range lands at an end.
    const float division = slot.params[divisionParam];
    // 10.9 gives 10, and 5000 gives 1000, which the core takes as the last division. A value that
    // is not a number fails both comparisons and ends at the first.
    p.division = division >= 1000.0f ? 1000 : (division > -1000.0f ? (std::int32_t) division : -1000);
    return p;
}

void DelayCompDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    const auto params = paramsFrom (slot);
    const float mix = slot.params[mixParam];
    const int n = block.getNumSamples();

    if (n > 0)
    {
        // Has to come before the core, which overwrites the block.
        mixer.pushDry (block, mix, n);

        if (mixer.previousMix == 0.0f && mixer.targetMix == 0.0f)
        {
            if (!core.idle)
                core.reset();

            core.idle = true;
            meter.store (0.0f, std::memory_order_relaxed);
        }
        else
        {
            // Only the wet path is encoded, and it is decoded again before mixWet, so both sides
            // of the blend are left and right.
            if (ctx.midSide)
                encodeMidSide (block, n);

            core.process (block, params, ctx.bpm);
            meter.store (peakOfBuffer (block, n), std::memory_order_relaxed);

            if (ctx.midSide)
                decodeMidSide (block, n);

            mixer.mixWet (block, n);
        }
    }

    if (tap.active)
        tap.blockLevel = meter.load (std::memory_order_relaxed);
}

float DelayCompDsp::getMeter()
{
    return meter.load (std::memory_order_relaxed);
}

StereoTap* DelayCompDsp::getTap()
{
    return &tap;
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<DelayCompDsp>();

} // namespace kolvaray
