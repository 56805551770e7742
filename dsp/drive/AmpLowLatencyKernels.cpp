/*
 * Shapes blocks of samples in place with thirteen amp curves, one sample in and one out. Twelve of
 * the kernels hand a small lambda to runFrame, which wraps it in gain, filters and tone stack; the
 * one for model 0 has its own loop. Their coefficients come from an AmpVoicing that must be
 * designed before the call, and the memories in its channelStates carry the sound across block
 * borders. Curves with a bias subtract their value at rest, so silence does not turn into a
 * constant offset.
 */
#include "AmpLowLatencyKernels.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    // Moves a one-pole memory toward its input and returns the memory.
    inline float follow (float& memory, float input, float coefficient) noexcept
    {
        // With a coefficient of 0.25, a memory of 0 and an input of 1 give 0.25, then 0.4375. The
        // result is the low-passed signal; callers that want a high-pass subtract it from their
        // input.
        memory += (input - memory) * coefficient;
        return memory;
    }

    // The envelope of |y| that the sag and bias cores read one sample late.
    inline void followEnvelope (float& envelope, float y, const AmpVoicing& v) noexcept
    {
        // The choice compares with the envelope before it moves: a higher level uses the attack,
        // an equal or lower one the release.
        const float level = std::abs (y);
        follow (envelope, level, level > envelope ? v.envelopeAttack : v.envelopeRelease);
    }

    struct BlockShape
    {
        int channels;
        int samples;
    };

    BlockShape shapeOf (const juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
    {
        // Asking for 4 channels of a stereo buffer yields 2. A negative sample count passes
        // through, so callers must test both fields before looping.
        return {std::clamp (numChannels, 0, std::min (2, block.getNumChannels())),
                std::min (numSamples, block.getNumSamples())};
    }

    // The frame of models 1 to 12: input high-pass, gain, core, output low-pass, extra
    // bell, tone stack. The core maps u to y with this channel's memories.
    template <typename Core>
    void runFrame (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples,
                   Core&& core) noexcept
    {
        const auto shape = shapeOf (block, numChannels, numSamples);

        if (shape.channels <= 0 || shape.samples <= 0)
            return;

        const float g = v.gain;
        const float highPass = v.inputHighPass;
        const float lowPass = v.outputLowPass;
        const bool extraBell = v.extraBellOn && v.extraBell.count > 0;

        for (int ch = 0; ch < shape.channels; ++ch)
        {
            // The core changes this local copy by reference; nothing lasts until the write-back
            // after the loop. The tone cascades keep their memories in v, selected by ch.
            auto state = v.channelStates[ch];
            float* data = block.getWritePointer (ch);

            for (int i = 0; i < shape.samples; ++i)
            {
                float x = data[i];

                if (highPass > 0.0f)
                    x -= follow (state.inputHighPass, x, highPass);

                float y = core (g * x, state, ch);

                // This test is more than a saving: with a coefficient of 0, follow returns its
                // unmoved memory, which would replace the signal.
                if (lowPass > 0.0f)
                    y = follow (state.outputLowPass, y, lowPass);

                if (extraBell)
                    y = tickCascade (v.extraBell, ch, y);

                y = tickCascade (v.bass, ch, y);
                y = tickCascade (v.mid, ch, y);
                y = tickCascade (v.treble, ch, y);
                data[i] = y;
            }

            v.channelStates[ch] = state;
        }
    }

    // Cascaded stages with coupling high-passes after stages 0 and 2 and, for the high
    // gain model, smoothing low-passes after stages 1 and 3.
    inline float stackCore (const AmpVoicing& v, float u, LowLatencyChannelState& s, bool stageLowPasses) noexcept
    {
        float y = u;

        for (int k = 0; k < v.stackCount; ++k)
        {
            // stackBiasClips[k] is the clip of the bare bias, so a stage fed with 0 returns 0 and
            // hands no resting offset to the next one.
            y = cubicSoftClip (y * v.stackGains[k] + v.stackBiases[k]) - v.stackBiasClips[k];

            if (k == 0 || k == 2)
                y -= follow (s.coupling[k], y, v.coupling);
            else if (stageLowPasses && (k == 1 || k == 3))
                y = follow (s.stageLowPass[k], y, v.stageLowPass);
        }

        return y;
    }

    // The germanium transfer: a softer knee for positive input than for negative.
    inline float germaniumCurve (float z) noexcept
    {
        // Positive input enters the clip 1.3 times as large and negative input 0.6 times: 0.5 is
        // clipped as 0.65, -0.5 as -0.3. Dividing by the same factor takes the scale out again and
        // leaves the half-waves unequal.
        return z >= 0.0f ? cubicSoftClip (1.3f * z) / 1.3f : cubicSoftClip (0.6f * z) / 0.6f;
    }
} // namespace

void lowLatencyClassicTriode (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples,
                              const AmpControls& controls) noexcept
{
    const auto shape = shapeOf (block, numChannels, numSamples);

    if (shape.channels <= 0 || shape.samples <= 0)
        return;

    // process returns for model 0 before it reaches design, so the tone stack has to be built here
    // on each call.
    const auto& voice = getAmpModelVoice (0);
    redesignToneFilter (v.bass, BandType::lowShelf, voice.bass, controls.bass, 0.7f, v.rate);
    redesignToneFilter (v.mid, BandType::bell1, voice.mid, controls.mid, 0.7f, v.rate);
    redesignToneFilter (v.treble, BandType::highShelf, voice.treble, controls.treble, 0.7f, v.rate);

    const float g = controls.gainDb > -100.0f ? (float) std::pow (10.0, controls.gainDb / 20.0) : 0.0f;
    // A branch-free clamp (NaN reads as 0) gives the compiler no constant bias to fold: its
    // tanh could differ from the library's by an ulp and leave silence a hair off zero.
    const float bias = 0.3f * std::max (0.0f, std::min (controls.character, 1.0f));
    const float rest = std::tanh (bias);

    for (int ch = 0; ch < shape.channels; ++ch)
    {
        float* data = block.getWritePointer (ch);

        for (int i = 0; i < shape.samples; ++i)
        {
            // A bias of 0.3 rests at about 0.291, so the output can reach about 0.709 upward but
            // -1.291 downward.
            float y = std::tanh (g * data[i] + bias) - rest;
            y = tickCascade (v.bass, ch, y);
            y = tickCascade (v.mid, ch, y);
            y = tickCascade (v.treble, ch, y);
            data[i] = y;
        }
    }
}

// Dividing by the headroom before the first clip and multiplying after the second delays the
// clipping. With a headroom of 4, u = 1 reaches the first curve as 0.125 + 0.06, and the result is
// scaled by 3.2.
void lowLatencyCleanTwoStage (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    const float restA = cubicSoftClip (0.06f);
    const float restB = cubicSoftClip (0.04f);

    runFrame (v, block, numChannels, numSamples,
              [&] (float u, LowLatencyChannelState& s, int)
              {
                  const float a = cubicSoftClip (0.5f * u * v.inverseHeadroom + 0.06f) - restA;
                  // Under signal the lopsided clip makes a slow offset that restA cannot cancel;
                  // the high-pass removes it before it shifts the second stage's bias.
                  const float b = a - follow (s.coupling[0], a, v.coupling);
                  return (cubicSoftClip (1.6f * b + 0.04f) - restB) * v.headroom * 0.8f;
              });
}

void lowLatencyBritClassA (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (v, block, numChannels, numSamples,
              [&] (float u, LowLatencyChannelState& s, int)
              {
                  // An envelope of 0.4 raises the bias to 0.1 + 0.1 = 0.2. As it moves from sample
                  // to sample, its resting clip cannot be computed once per block as in the
                  // fixed-bias kernels.
                  const float bias = 0.1f + 0.25f * s.envelope;
                  const float y = cubicSoftClip (1.5f * u + bias) - cubicSoftClip (bias);
                  followEnvelope (s.envelope, y, v);
                  return y;
              });
}

void lowLatencyBritStack (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (v, block, numChannels, numSamples,
              [&] (float u, LowLatencyChannelState& s, int) { return stackCore (v, u, s, false); });
}

// The five table gains multiply to about 23.4, against 7.744 for the four of model 3. The flag
// adds the smoothing that dulls one clip's harmonics before the next stage multiplies them.
void lowLatencyModernHighGain (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (v, block, numChannels, numSamples,
              [&] (float u, LowLatencyChannelState& s, int) { return stackCore (v, u, s, true); });
}

void lowLatencyTweedBreakup (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    const float rest = cubicSoftClip (0.12f);

    runFrame (v, block, numChannels, numSamples,
              [&] (float u, LowLatencyChannelState& s, int)
              {
                  // Character 0.5 and an envelope of 0.4 give 1.5, which cuts the drive to two
                  // thirds. The bias is added after the division, so it does not sag and rest can
                  // stay constant.
                  const float sag = 1.0f + 2.5f * v.character * s.envelope;
                  float y = cubicSoftClip (1.8f * u / sag + 0.12f) - rest;

                  // Squeezes the positive half-wave alone: 0.5 becomes 0.4 while -0.5 stays. The
                  // test relies on rest having been subtracted first.
                  if (y > 0.0f)
                      y *= 1.0f - 0.4f * y;

                  followEnvelope (s.envelope, y, v);
                  return y;
              });
}

void lowLatencyPushPullPower (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    const float rest = cubicSoftClip (0.05f);

    runFrame (v, block, numChannels, numSamples,
              [&] (float u, LowLatencyChannelState& s, int)
              {
                  const float a = cubicSoftClip (0.8f * u + 0.05f) - rest;
                  const float b = a - follow (s.coupling[0], a, v.coupling);
                  const float sag = 1.0f + 2.5f * v.character * s.envelope;
                  // Inside the window b is doubled, beyond it only the window's width is added:
                  // with 0.04, b = 0.02 becomes 0.04 and b = 0.5 becomes 0.54. The clamp needs a
                  // window of 0 or more.
                  const float window = std::clamp (b, -v.classAWindow, v.classAWindow);
                  const float y = cubicSoftClip (1.2f * (b + window) / sag);
                  followEnvelope (s.envelope, y, v);
                  return y;
              });
}

void lowLatencyStarvedPlate (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    const float rest = cubicSoftClip (0.15f * v.inverseVoltage);

    runFrame (v, block, numChannels, numSamples,
              [&] (float u, LowLatencyChannelState& s, int)
              {
                  // Sag weakens as character rises: an envelope of 0.5 gives a divisor of 2 at
                  // character 0 and of 1 at character 1.
                  const float sag = 1.0f + 2.0f * (1.0f - v.character) * s.envelope;
                  // Scaling up before the clip and down after it lowers the ceiling with the
                  // supply. At a voltage of 0.2 the bias enters as 0.75, so rest must use the same
                  // scaling.
                  const float y = v.voltage * (cubicSoftClip ((1.5f * u / sag + 0.15f) * v.inverseVoltage) - rest);
                  followEnvelope (s.envelope, y, v);
                  return y;
              });
}

void lowLatencyBassTube (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    const float rest = cubicSoftClip (0.08f);

    runFrame (v, block, numChannels, numSamples,
              [&] (float u, LowLatencyChannelState&, int ch)
              {
                  // The bell sits between the clips so that its boost drives the second one harder
                  // around its centre. That clip has no bias and needs no rest.
                  const float a = tickCascade (v.growl, ch, cubicSoftClip (0.7f * u + 0.08f) - rest);
                  return cubicSoftClip (1.4f * a);
              });
}

void lowLatencySolidState (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (v, block, numChannels, numSamples,
              [&] (float u, LowLatencyChannelState&, int)
              {
                  // Takes the dead zone off the magnitude, then restores the sign. With a width of
                  // 0.05, 0.03 gives 0, 0.5 gives 0.54, and 0.9 reaches 1.02 and is held at 1.
                  const float beyond = std::max (std::abs (u) - v.crossoverWidth, 0.0f);
                  const float sign = u > 0.0f ? 1.0f : (u < 0.0f ? -1.0f : 0.0f);
                  return std::clamp (1.2f * sign * beyond, -1.0f, 1.0f);
              });
}

void lowLatencyGermaniumPre (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    // The thermal level rises by a fixed share per sample, at every rate.
    constexpr float heating = 0.001f;

    runFrame (v, block, numChannels, numSamples,
              [&] (float u, LowLatencyChannelState& s, int)
              {
                  const float level = std::abs (u);
                  // This level follows the input and moves before the bias is read, so it acts on
                  // the same sample, unlike the output envelopes.
                  follow (s.thermalLevel, level, level > s.thermalLevel ? heating : v.thermalRelease);
                  const float c = v.character;
                  // The cap at 1 keeps loud input from pushing the bias further. Character 0.5 at
                  // full level gives 0.075 + 0.15 + 0.05 = 0.275.
                  const float bias = 0.15f * c * std::min (s.thermalLevel, 1.0f) + 0.3f * c + 0.05f;
                  return germaniumCurve (0.9f * u + bias) - germaniumCurve (bias);
              });
}

void lowLatencyConsolePre (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    const float rest = cubicSoftClip (0.03f);

    runFrame (v, block, numChannels, numSamples,
              [&] (float u, LowLatencyChannelState& s, int)
              {
                  const float a = 2.0f * (cubicSoftClip (0.5f * u + 0.03f) - rest);
                  // The two bands add up to a, and only the low one is driven into the clip, so
                  // bass saturates while the rest passes by.
                  const float low = follow (s.ironLowBand, a, v.ironSplit);
                  return cubicSoftClip (low * v.ironDrive) * v.inverseIronDrive + (a - low);
              });
}

void lowLatencyPracticeAmp (AmpVoicing& v, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (v, block, numChannels, numSamples,
              [&] (float u, LowLatencyChannelState&, int)
              {
                  const float supply = v.voltage;
                  // At a supply of 0.25 the hard clamp is flat once |u| passes 0.125; the softer
                  // second term shrinks with the supply too.
                  return std::clamp (2.0f * u, -supply, supply) + 0.15f * supply * cubicSoftClip (3.0f * u);
              });
}

} // namespace kolvaray
