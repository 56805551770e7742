/*
 * Tests a reverb core, its late network and their shared delay, allpass and mixing primitives in
 * two ways. Plain scalar copies of the network and the core run beside the real ones on equal
 * input, and the outputs are compared by float bits. Other tests render noise, silence or an
 * impulse and measure decay time, onset, brightness, stereo difference and peak. Both rely on the
 * same order of calls: prepare, then process block by block, with reset clearing stored audio in
 * between. The plain copies build on the same primitives as the real code, so those primitives
 * have tests of their own.
 */
#include "dsp/modules/ReverbEngines.h"
#include "dsp/modules/DynamicsTestTools.h"
#include "dsp/modules/ReverbTestTools.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>

namespace kolvaray
{
namespace
{
    using reverbtest::rt60Of;

    // Runs the whole buffer through the core in blocks of blockSize.
    void renderCore (ReverbCore& core, juce::AudioBuffer<float>& signal, const ReverbCoreParams& p, int blockSize = 512)
    {
        // The step is a full block, but the last block may be shorter: 9600 samples in blocks of
        // 512 give 18 full blocks and one of 384.
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, signal.getNumSamples() - start);
            // The view points into the signal's own memory, so the core overwrites the caller's
            // buffer in place and nothing has to be copied back.
            juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
            core.process (view, p);
        }
    }

    // A prepared core whose smoothers have settled on p, with its signal cleared again.
    void settle (ReverbCore& core, double rate, const ReverbCoreParams& p)
    {
        // The 0.2 s of silence outlasts the plain model's longest ramp, the 0.08 s of the
        // pre-delay. Line lengths glide more slowly: 9600 samples at 0.0004 a sample close about
        // 98% of the gap. The closing reset must drop audio but leave the smoothers where they
        // are, or the settling would be lost.
        core.prepare (rate);
        juce::AudioBuffer<float> quiet (2, (int) (0.2 * rate));
        quiet.clear();
        renderCore (core, quiet, p);
        core.reset();
    }

    // Puts a 1 on the first sample of each channel and returns what the core makes of it. The core
    // keeps its state between calls, so the caller has to settle or reset it first, or old tail
    // gets mixed into the response.
    juce::AudioBuffer<float> impulseResponse (ReverbCore& core, double rate, const ReverbCoreParams& p, double seconds,
                                              int channels = 2)
    {
        juce::AudioBuffer<float> response (channels, (int) (seconds * rate));
        response.clear();
        for (int ch = 0; ch < channels; ++ch)
            response.setSample (ch, 0, 1.0f);
        renderCore (core, response, p);
        return response;
    }

    // The late network and the core as plain per-line, per-channel loops on the shared primitives:
    // the form the lane code must match bit for bit.
    float plainOnePole (double hz, double fs)
    {
        // Step size of a one-pole low-pass with its corner at hz. It is worked out in double and
        // narrowed once at the end, since another rounding order could change the last bit. 400 Hz
        // at 48 kHz gives 1 - exp(-0.05236), about 0.051.
        return (float) (1.0 - std::exp (-6.283185307179586 * hz / fs));
    }

    // Eight delay lines in one feedback loop: read every line, damp and scale the reads, mix them
    // with hadamard8, pass two allpasses, then write back with the input added. Call prepare first
    // and configure before process; until configure runs, the loop gains are 0 and nothing is fed
    // back.
    struct PlainLateNet
    {
        static constexpr int numLines = 8;
        ReverbPrimitives::DelayLine lines[numLines];
        ReverbPrimitives::Allpass allpassA[numLines], allpassB[numLines];
        int baseA[numLines] = {}, baseB[numLines] = {};
        // Per line, s and lo are the states of the damping and the 400 Hz filter, aD and aX their
        // step sizes, and gH and gL the loop gains above and below 400 Hz. cur is the length in
        // use as it glides to tgt; ph is the modulation phase, from -1 to 1, and inc its step.
        float s[numLines] = {}, aD[numLines] = {}, lo[numLines] = {}, aX[numLines] = {}, gH[numLines] = {},
              gL[numLines] = {}, cur[numLines] = {}, tgt[numLines] = {}, ph[numLines] = {}, inc[numLines] = {};
        float modDepth = 0.0f, ratio = 1.0f;
        double sampleRate = 48000.0;

        void prepare (double fs, float maxScale)
        {
            sampleRate = fs;
            ratio = (float) (fs / 48000.0);
            for (int k = 0; k < numLines; ++k)
            {
                // Room for the longest scaled length plus 80 samples. The modulation adds at most
                // 56, the limit set in configure, so a size scale up to maxScale still fits.
                lines[k].prepare (pow2Size ((std::uint32_t) (ratio * maxScale * (float) reverbLineLength[k]) + 80u));
                inc[k] = (float) (2.0 * (0.31 * std::pow (1.6180339887, k * 0.25) / fs));
                ph[k] = 0.13f * (float) k - 1.0f;
                // Lengths start at scale 1, whatever size is configured later, so the first
                // configure with another size begins a glide from here.
                cur[k] = tgt[k] = ratio * (float) reverbLineLength[k];
                baseA[k] = (int) ((float) reverbAllpassLengthA[k] * ratio);
                allpassA[k].line.prepare (pow2Size ((std::uint32_t) baseA[k] + 14u));
                allpassA[k].delay = std::max (2, baseA[k]);
                allpassA[k].g = 0.7f;
                baseB[k] = (int) ((float) reverbAllpassLengthB[k] * ratio);
                allpassB[k].line.prepare (pow2Size ((std::uint32_t) baseB[k] + 14u));
                allpassB[k].delay = std::max (2, baseB[k]);
                allpassB[k].g = 0.7f;
                s[k] = lo[k] = 0.0f;
            }
        }

        // Clears audio and filter states but keeps the gliding lengths and modulation phases.
        // Output after a reset therefore still depends on what ran before, and a mid-run reset
        // matches only if the other form keeps them too.
        void reset()
        {
            for (int k = 0; k < numLines; ++k)
            {
                lines[k].clear();
                allpassA[k].line.clear();
                allpassB[k].line.clear();
                s[k] = lo[k] = 0.0f;
            }
        }

        void configure (float sizeScale, float rt60, float dampHz, float lowMul, float depth, float apScale)
        {
            const double fs = sampleRate;
            // The floor keeps the divisions by T and Tl below away from zero when rt60 is 0 or
            // negative.
            const float T = std::max (rt60, 0.05f);
            const float Tl = juce::jlimit (0.2f, 3.0f, lowMul) * T;
            // A scale of 1 gives 0.7, 0.5 gives 0.35, and 2 gives 1.4, which is held at 0.8. A
            // coefficient below 1 in size is what keeps the allpass recursion stable.
            const float apCoefficient = juce::jlimit (-0.85f, 0.85f, juce::jlimit (0.0f, 0.8f, 0.7f * apScale));
            for (int k = 0; k < numLines; ++k)
            {
                tgt[k] = sizeScale * (float) reverbLineLength[k] * ratio;
                // One trip round the loop takes the delay line and both allpasses, so all three
                // lengths count towards the decay. The target length is used, not the gliding one.
                const float loop =
                    ratio * (float) reverbAllpassLengthA[k] + tgt[k] + ratio * (float) reverbAllpassLengthB[k];
                // Gain per trip that reaches -60 dB after T seconds. A loop of 4800 samples at 48
                // kHz with T = 1 gives 10^-0.3, about 0.501, and ten trips in that second multiply
                // to 0.001. The 0.9995 cap keeps the loop decaying however long the requested time
                // is.
                gH[k] = (float) std::min (0.9995, std::pow (10.0, -3.0 * loop / (fs * T)));
                gL[k] = (float) std::min (0.9995, std::pow (10.0, -3.0 * loop / (fs * Tl)));
                aD[k] = plainOnePole (dampHz, fs);
                aX[k] = plainOnePole (400.0, fs);
                allpassA[k].g = allpassB[k].g = apCoefficient;
            }
            modDepth = juce::jlimit (0.0f, 56.0f, depth);
        }

        // All eight reads finish before the first write, because the mix needs every line's output
        // before any line can take its new input.
        ReverbLateNet::Output process (float inL, float inR)
        {
            float t[numLines], y[numLines];
            for (int k = 0; k < numLines; ++k)
            {
                // A fixed share of the gap per sample, a time constant of 2500 samples at any
                // sample rate. Gliding avoids the jump in the read position that a sudden size
                // change would cause.
                cur[k] += (tgt[k] - cur[k]) * 0.0004f;
                ph[k] += inc[k];
                // The wrap from 1 to -1 makes no step in the delay, as the curve used below is 0
                // at both ends.
                if (ph[k] > 1.0f)
                    ph[k] -= 2.0f;
                // 4 * ph * (1 - |ph|) is a parabola standing in for a sine: 0 at phase 0, 1 at 0.5
                // and -1 at -0.5. The delay thus swings by modDepth either way, and the floor of 2
                // holds when a short line meets a deep swing.
                const float d = std::max (2.0f, cur[k] + 4.0f * ph[k] * (1.0f - std::abs (ph[k])) * modDepth);
                t[k] = lines[k].readFrac (d);
            }
            for (int k = 0; k < numLines; ++k)
            {
                s[k] += (t[k] - s[k]) * aD[k];
                // lo follows the damped signal below 400 Hz, so s - lo is the rest. Splitting it
                // this way lets lows and highs decay at different times through gL and gH.
                lo[k] += (s[k] - lo[k]) * aX[k];
                y[k] = (s[k] - lo[k]) * gH[k] + lo[k] * gL[k];
            }
            hadamard8 (y);
            for (int k = 0; k < numLines; ++k)
                y[k] = allpassB[k].step (allpassA[k].step (y[k]));
            const float sign[2][numLines] = {{1, 0, 1, 0, -1, 0, 1, 0}, {0, -1, 0, 1, 0, 1, 0, -1}};
            for (int k = 0; k < numLines; ++k)
                lines[k].write (sign[0][k] != 0.0f ? (sign[0][k] > 0.0f ? y[k] + inL : y[k] - inL)
                                                   : (sign[1][k] > 0.0f ? y[k] + inR : y[k] - inR));
            // The outputs come from the raw line reads, before damping and mixing, and each side
            // draws on both even and odd lines. Four taps times 0.5 keep the level of unrelated
            // signals, as 0.5 is 1 / sqrt(4).
            return {(t[0] - t[2] + t[5] - t[7]) * 0.5f, (t[1] - t[3] + t[4] - t[6]) * 0.5f};
        }
    };

    // Signal path: pre-delay, then early taps and four diffusers per side in parallel; the
    // diffusers feed the late network. Early and late are summed, filtered by low cut and high
    // cut, widened, and blended with the dry input.
    struct PlainReverbCore
    {
        // The first four lengths, in samples at 48 kHz, serve the left chain and the last four the
        // right, so the two sides are smeared differently.
        static constexpr int diffuserLength[8] = {142, 107, 379, 277, 149, 113, 397, 293};
        double fs = 48000.0;
        float ratio = 1.0f;
        ReverbPrimitives::DelayLine preDelayLeft, preDelayRight, earlyLeft, earlyRight;
        ReverbPrimitives::Allpass diffusers[8];
        float tapDelay[ReverbCore::maxEarlyTaps] = {}, tapGainLeft[ReverbCore::maxEarlyTaps] = {},
              tapGainRight[ReverbCore::maxEarlyTaps] = {};
        int tapCount = 0;
        PlainLateNet late;
        float filterState[2][4] = {};
        float aLo = 1.0f, aHi = 1.0f;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> preDelay, coreMix, width, early;

        void prepare (double rate)
        {
            fs = rate;
            ratio = (float) (fs / 48000.0);
            // Holds 0.6 s plus 16 samples: at 48 kHz that is 28816, rounded up to 32768. process
            // caps the pre-delay at 0.6 s less 4 samples, so its reads stay inside.
            const auto preDelaySize = pow2Size (16u + (std::uint32_t) (0.6 * fs));
            preDelayLeft.prepare (preDelaySize);
            preDelayRight.prepare (preDelaySize);
            for (int k = 0; k < 8; ++k)
                diffusers[k].line.prepare (pow2Size (26u + (std::uint32_t) (1.4f * (float) diffuserLength[k] * ratio)));
            // Tap times are stretched by up to 1.2 at full size, so 0.18 s has room for table taps
            // up to 150 ms.
            const auto earlySize = pow2Size (16u + (std::uint32_t) (0.18 * fs));
            earlyLeft.prepare (earlySize);
            earlyRight.prepare (earlySize);
            late.prepare (fs, 1.5f);
            preDelay.reset ((int) std::floor (0.08 * fs));
            coreMix.reset ((int) std::floor (0.02 * fs));
            width.reset ((int) std::floor (0.05 * fs));
            early.reset ((int) std::floor (0.05 * fs));
            // The mix starts at 0, so a freshly prepared core begins dry and fades to its target
            // in 0.02 s, while the pre-delay slides up from 0 in 0.08 s. Tests that need steady
            // settings from the first sample must settle the core first.
            preDelay.setCurrentAndTargetValue (0.0f);
            coreMix.setCurrentAndTargetValue (0.0f);
            width.setCurrentAndTargetValue (1.0f);
            early.setCurrentAndTargetValue (1.0f);
            reset();
        }

        // Leaves the four smoothers and the tap settings alone, which is what lets settle run
        // silence, reset, and still start at the target values.
        void reset()
        {
            for (auto* line : {&preDelayLeft, &preDelayRight, &earlyLeft, &earlyRight})
                line->clear();
            for (auto& d : diffusers)
                d.line.clear();
            for (auto& channel : filterState)
                std::fill (std::begin (channel), std::end (channel), 0.0f);
            late.reset();
        }

        void process (juce::AudioBuffer<float>& block, const ReverbCoreParams& p)
        {
            // Settings are read once per block. Four of them ramp sample by sample and the line
            // lengths glide, while gains, tap positions and filter steps change at once at the
            // block start. Two cores therefore need the same block boundaries to agree when knobs
            // move.
            const int n = block.getNumSamples();
            const auto e = getReverbEngineInfo (p.engine);
            const float sz = juce::jlimit (0.0f, 1.0f, p.size);
            const float rt60 = e.rtMin + (e.rtMax - e.rtMin) * juce::jlimit (0.0f, 1.0f, p.decay);
            // Damping moves between the two cutoffs by ratio rather than by difference: with 16000
            // Hz open and 4000 Hz closed, a damp of 0.5 lands on 8000 Hz.
            const float dampHz = (float) (e.dampHzOpen * std::pow ((double) e.dampHzClosed / e.dampHzOpen,
                                                                   juce::jlimit (0.0f, 1.0f, p.damp)));
            late.configure (e.sizeMin + (e.sizeMax - e.sizeMin) * sz, rt60, dampHz, e.lowRtMultiplier,
                            juce::jlimit (0.0f, 2.0f, p.modulationScale) * e.modDepth,
                            juce::jlimit (0.0f, 2.0f, p.allpassScale));
            const float diffusion = juce::jlimit (0.0f, 2.0f, p.diffusionScale);
            tapCount = e.earlyTapCount;
            for (int k = 0; k < tapCount; ++k)
            {
                const auto& tap = e.earlyTaps[k];
                // Size stretches the tap times from 0.6 to 1.2. A 4.3 ms tap at size 0.5 becomes
                // 3.87 ms, or 185.76 samples at 48 kHz; the fraction is kept for readFrac.
                tapDelay[k] = std::max (1.0f, (float) ((0.6f * sz + 0.6f) * tap.timeMs * 0.001 * fs));
                // Equal-power panning: x runs from 0 at left to 1 at right, and the squares of
                // both gains add up to the tap gain squared. A pan of -0.45 gives x = 0.275, so
                // about 0.851 left and 0.524 right.
                const float x = (tap.pan + 1.0f) * 0.5f;
                tapGainLeft[k] = std::sqrt (1.0f - x) * tap.gain;
                tapGainRight[k] = std::sqrt (x) * tap.gain;
                // The fade grows along the taps: with diffusion 1.7 and eight taps the first keeps
                // its gain and the last gets 1.7 times as much. At diffusion 0 just the first tap
                // remains, as pow(0, 0) is 1. A single tap is skipped because the exponent would
                // divide by zero.
                if (diffusion != 1.0f && tapCount > 1)
                {
                    const float fade = std::pow (diffusion, (float) k / (float) (tapCount - 1));
                    tapGainLeft[k] *= fade;
                    tapGainRight[k] *= fade;
                }
            }
            for (int k = 0; k < 8; ++k)
            {
                diffusers[k].delay = std::max (2, (int) (e.diffuserScale * (float) diffuserLength[k] * ratio));
                diffusers[k].g = juce::jlimit (-0.85f, 0.85f, diffusion * e.diffuserCoef);
            }
            aLo = plainOnePole (juce::jlimit (20.0f, 2000.0f, p.lowCutHz), fs);
            aHi = plainOnePole (juce::jlimit (500.0f, 20000.0f, p.highCutHz), fs);

            coreMix.setTargetValue (juce::jlimit (0.0f, 1.0f, p.coreMix));
            width.setTargetValue (juce::jlimit (0.0f, 2.0f, p.width));
            early.setTargetValue (juce::jlimit (0.0f, 4.0f, p.earlyGain));
            // The engine's own pre-delay is added to the knob: 50 ms plus 10 ms is 2880 samples at
            // 48 kHz. Negative knob values count as 0, and the cap keeps the read inside the line.
            preDelay.setTargetValue ((float) juce::jlimit (
                0.0, 0.6 * fs - 4.0, (std::max (p.preDelayMs, 0.0f) + e.basePreDelayMs) * 0.001 * fs));

            const bool stereo = block.getNumChannels() > 1;
            float* left = block.getWritePointer (0);
            float* right = stereo ? block.getWritePointer (1) : nullptr;
            for (int i = 0; i < n; ++i)
            {
                // Both inputs are copied before anything is written, because the block is
                // processed in place and the dry blend at the end still needs them.
                const float xL = left[i];
                const float xR = stereo ? right[i] : xL;
                const float pd = preDelay.getNextValue();
                // Writing comes before reading, so a delay of 0 returns the current sample instead
                // of the one before it.
                preDelayLeft.write (xL);
                preDelayRight.write (xR);
                const float pL = preDelayLeft.readFrac (pd);
                const float pR = preDelayRight.readFrac (pd);
                float erL = 0.0f, erR = 0.0f;
                earlyLeft.write (pL);
                earlyRight.write (pR);
                for (int k = 0; k < tapCount; ++k)
                {
                    erL += tapGainLeft[k] * earlyLeft.readFrac (tapDelay[k]);
                    erR += tapGainRight[k] * earlyRight.readFrac (tapDelay[k]);
                }
                float dL = pL, dR = pR;
                for (int k = 0; k < 4; ++k)
                {
                    dL = diffusers[k].step (dL);
                    dR = diffusers[4 + k].step (dR);
                }
                const auto lateOut = late.process (dL, dR);
                const float g = early.getNextValue();
                // The smoothed early gain scales the tap sum alone; the late part is set by
                // lateMix and does not follow that knob.
                float w[2] = {g * e.earlyMix * erL + e.lateMix * lateOut.left,
                              g * e.earlyMix * erR + e.lateMix * lateOut.right};
                for (int ch = 0; ch < 2; ++ch)
                {
                    auto* st = filterState[ch];
                    // Subtracting the slow follower st[0] cuts the lows, and st[1] then smooths
                    // away the highs. The same pair runs again with st[2] and st[3], which doubles
                    // the slope at both ends. Each step uses the state updated just before it, so
                    // the order matters.
                    st[0] += (w[ch] - st[0]) * aLo;
                    const float h1 = w[ch] - st[0];
                    st[1] += (h1 - st[1]) * aHi;
                    st[2] += (st[1] - st[2]) * aLo;
                    const float h2 = st[1] - st[2];
                    st[3] += (h2 - st[3]) * aHi;
                    w[ch] = st[3];
                }
                const float wd = width.getNextValue();
                const float mid = (w[0] + w[1]) * 0.5f;
                // Width scales just the difference between the sides. With w = {1, 0}, width 0
                // gives 0.5 on both, width 1 gives the input back, and width 2 gives 1.5 and -0.5.
                const float side = (w[0] - w[1]) * 0.5f * wd;
                const float m = coreMix.getNextValue();
                // Width touches the wet signal alone; the dry part goes in unchanged, weighted 1 -
                // m. For a mono block the right result is dropped, so its output is exactly the
                // left side of the stereo one.
                left[i] = (mid + side) * m + (1.0f - m) * xL;
                if (stereo)
                    right[i] = (mid - side) * m + (1.0f - m) * xR;
            }
        }
    };

    // Comparing bits tells 0 from -0, which == would accept. Any two NaNs count as equal, since
    // their sign and payload bits may depend on operand order and carry no meaning here.
    bool sameFloat (float a, float b)
    {
        return (std::isnan (a) && std::isnan (b)) ||
               std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b);
    }

    // Inputs the lanes must carry exactly as the plain loops do.
    enum class Input
    {
        noise,
        impulseThenSilence,
        denormalNoise,
        hugeNoise,
        negativeConstant,
        nanInTheMiddle
    };

    juce::AudioBuffer<float> inputOf (Input kind, int channels, int samples)
    {
        auto signal = dyntest::lcgNoiseFloatBuffer (channels, samples, 21, 0.5f);
        for (int ch = 0; ch < channels; ++ch)
        {
            auto* x = signal.getWritePointer (ch);
            for (int i = 0; i < samples; ++i)
            {
                switch (kind)
                {
                    case Input::noise:
                        break;
                    case Input::impulseThenSilence:
                        x[i] = i == 0 ? 1.0f : 0.0f;
                        break;
                    case Input::denormalNoise:
                        // 1e-38 lies below the smallest normal float, about 1.18e-38, so samples
                        // of magnitude up to 1 become subnormal and any difference in how the two
                        // forms round or flush them shows.
                        x[i] *= 1e-38f;
                        break;
                    case Input::hugeNoise:
                        x[i] *= 1e8f;
                        break;
                    case Input::negativeConstant:
                        x[i] = -0.75f;
                        break;
                    case Input::nanInTheMiddle:
                        // One bad sample per channel, after the reset at a third of the run, so
                        // nothing clears it again. It stays in the recursive filters to the end,
                        // and both forms must turn to NaN at the same samples.
                        if (i == samples / 2)
                            x[i] = std::numeric_limits<float>::quiet_NaN();
                        break;
                }
            }
        }
        return signal;
    }

    struct LaneCase
    {
        double rate;
        Input input;
        int channels;
        int blockSize;
    };

    class ReverbCoreLanes : public ::testing::TestWithParam<LaneCase>
    {
    };

    // Blocks that move every knob the core reads, the modulation and the diffusion included, with a
    // reset part way; the lane form must give the plain form's output sample for sample.
    TEST_P (ReverbCoreLanes, MatchesThePlainLoopsBitForBit)
    {
        const auto c = GetParam();
        const int samples = (int) (0.6 * c.rate);
        auto lanes = inputOf (c.input, c.channels, samples);
        auto plain = lanes;

        ReverbCore core;
        PlainReverbCore reference;
        core.prepare (c.rate);
        reference.prepare (c.rate);

        int block = 0;
        for (int start = 0; start < samples; start += c.blockSize, ++block)
        {
            const int n = std::min (c.blockSize, samples - start);
            // The knobs move with the block count rather than with time, and the switches below
            // have different periods so that their combinations vary. Even a run in blocks of 512,
            // with 57 blocks at 48 kHz, reaches both settings of each switch.
            const float phase = (float) block / 37.0f;
            ReverbCoreParams p;
            p.size = 0.5f + 0.5f * std::sin (phase);
            p.decay = 0.9f;
            p.preDelayMs = 40.0f + 30.0f * std::sin (2.0f * phase);
            p.damp = 0.3f + 0.2f * std::cos (phase);
            p.lowCutHz = 80.0f;
            p.highCutHz = 12000.0f;
            p.width = 1.0f + std::sin (3.0f * phase);
            p.coreMix = block % 50 < 25 ? 0.8f : 1.0f;
            p.modulationScale = block % 40 < 20 ? 0.0f : 2.0f;
            p.diffusionScale = block % 30 < 15 ? 1.0f : 1.7f;
            p.allpassScale = block % 60 < 30 ? 1.0f : 0.5f;
            p.earlyGain = block % 20 < 10 ? 1.0f : 3.0f;

            // The window is one block wide and starts lie one block apart, so exactly one block
            // begins inside it. With 28800 samples in blocks of 512 that is the one at 9728.
            if (start >= samples / 3 && start < samples / 3 + c.blockSize)
            {
                core.reset();
                reference.reset();
            }

            juce::AudioBuffer<float> a (lanes.getArrayOfWritePointers(), c.channels, start, n);
            juce::AudioBuffer<float> b (plain.getArrayOfWritePointers(), c.channels, start, n);
            core.process (a, p);
            reference.process (b, p);
        }

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < samples; ++i)
                ASSERT_TRUE (sameFloat (lanes.getSample (ch, i), plain.getSample (ch, i)))
                    << "channel " << ch << " sample " << i << ": " << lanes.getSample (ch, i) << " vs "
                    << plain.getSample (ch, i);
    }

    // Sizes 17, 333 and 100 do not divide their run lengths, so these runs also end on a shorter
    // block. Size 1 puts a block boundary at every sample.
    INSTANTIATE_TEST_SUITE_P (
        InputsRatesAndBlocks, ReverbCoreLanes,
        ::testing::Values (LaneCase{48000.0, Input::noise, 2, 512}, LaneCase{44100.0, Input::noise, 2, 17},
                           LaneCase{96000.0, Input::noise, 2, 333}, LaneCase{48000.0, Input::noise, 1, 64},
                           LaneCase{48000.0, Input::impulseThenSilence, 2, 1},
                           LaneCase{48000.0, Input::denormalNoise, 2, 512}, LaneCase{48000.0, Input::hugeNoise, 2, 512},
                           LaneCase{22050.0, Input::negativeConstant, 2, 100},
                           LaneCase{48000.0, Input::nanInTheMiddle, 2, 512}));

    // Delay lines without storage read as 0, so the wet path stays silent and the output comes
    // down to the dry share of the input. Both forms must agree on that without touching a buffer.
    TEST (ReverbCoreLanes, UnpreparedCoreGivesWhatThePlainLoopsGive)
    {
        ReverbCore core;
        PlainReverbCore reference;
        auto lanes = dyntest::lcgNoiseFloatBuffer (2, 2000, 6, 0.5f);
        auto plain = lanes;
        ReverbCoreParams p;
        p.coreMix = 0.7f;
        core.process (lanes, p);
        reference.process (plain, p);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 2000; ++i)
                ASSERT_TRUE (sameFloat (lanes.getSample (ch, i), plain.getSample (ch, i))) << ch << " " << i;
    }

    TEST (ReverbLateNetwork, LanesMatchThePlainLoopsBitForBit)
    {
        ReverbLateNet net;
        PlainLateNet reference;
        net.prepare (48000.0, 1.5f);
        reference.prepare (48000.0, 1.5f);

        auto input = dyntest::lcgNoiseFloatBuffer (2, 120000, 4, 0.5f);
        for (int i = 0; i < 120000; ++i)
        {
            // Every 997 samples the size steps through 0.22, 0.37 and 0.52 and the depth through
            // 0, 28, 56, 14 and 42, which makes 15 pairs. In 997 samples the lengths cover just
            // about a third of the gap, so they are still gliding when the next change comes.
            if (i % 997 == 0)
            {
                const float sizeScale = 0.22f + 0.3f * (float) (i % 3) / 2.0f;
                const float depth = (float) (i % 5) * 14.0f;
                net.configure (sizeScale, 1.2f, 9000.0f, 0.85f, depth, 1.0f);
                reference.configure (sizeScale, 1.2f, 9000.0f, 0.85f, depth, 1.0f);
            }
            const auto a = net.process (input.getSample (0, i), input.getSample (1, i));
            const auto b = reference.process (input.getSample (0, i), input.getSample (1, i));
            ASSERT_TRUE (sameFloat (a.left, b.left)) << i;
            ASSERT_TRUE (sameFloat (a.right, b.right)) << i;
        }
    }

    TEST (ReverbPrimitives, DelayLineReadsBackWhatWasWritten)
    {
        ReverbPrimitives::DelayLine line;
        line.prepare (pow2Size (20));
        ASSERT_EQ (line.buffer.size(), 32u);

        // 40 writes into 32 slots wrap round once and overwrite the oldest eight, so the reads
        // below cross the buffer's end.
        for (int i = 1; i <= 40; ++i)
            line.write ((float) i);

        struct Case
        {
            float delay;
            float expected;
        };
        // Newest is 40; delays past mask - 2 = 29 read at 29.
        const Case cases[] = {{0.0f, 40.0f},  {1.0f, 39.0f},   {2.5f, 37.5f},
                              {29.0f, 11.0f}, {100.0f, 11.0f}, {-3.0f, 40.0f}};
        // A delay d reads back 40 - d. 2.5 falls between 38 and 37 and gives 37.5, and a negative
        // delay is taken as 0.
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (line.readFrac (c.delay), c.expected) << c.delay;

        line.clear();
        EXPECT_EQ (line.readFrac (0.0f), 0.0f);
        EXPECT_EQ (line.writeIndex, 0u);
    }

    TEST (ReverbPrimitives, UnpreparedLineIsSilentAndSafe)
    {
        ReverbPrimitives::Allpass allpass;
        EXPECT_EQ (allpass.step (1.0f), -0.5f); // the feed-forward part only; nothing is stored
        EXPECT_EQ (allpass.line.readFrac (3.0f), 0.0f);
    }

    TEST (ReverbPrimitives, Pow2SizeStartsAtStartAndDoubles)
    {
        EXPECT_EQ (pow2Size (0), 8u);
        EXPECT_EQ (pow2Size (8), 8u);
        EXPECT_EQ (pow2Size (9), 16u);
        // 28816 is the pre-delay request at 48 kHz: 0.6 s plus 16 samples.
        EXPECT_EQ (pow2Size (28816), 32768u);
        EXPECT_EQ (pow2Size (17, 16), 32u);
        EXPECT_EQ (pow2Size (3, 16), 16u);
    }

    TEST (ReverbPrimitives, AllpassDelaysByItsLengthAndKeepsEnergy)
    {
        ReverbPrimitives::Allpass allpass;
        allpass.line.prepare (pow2Size (2 + 14));
        allpass.delay = 2;
        allpass.g = 0.5f;

        // The impulse response of an allpass with g = 0.5 and delay 2: -g at once, nothing for one
        // step, then 1 - g squared, or 0.75, when the impulse comes out of the line.
        EXPECT_FLOAT_EQ (allpass.step (1.0f), -0.5f);
        EXPECT_FLOAT_EQ (allpass.step (0.0f), 0.0f);
        EXPECT_FLOAT_EQ (allpass.step (0.0f), 1.0f - 0.25f);

        // An allpass passes all of a noise burst's energy, only spread in time.
        for (int delay : {2, 37, 211})
        {
            ReverbPrimitives::Allpass ap;
            ap.line.prepare (pow2Size ((std::uint32_t) delay + 14));
            ap.delay = delay;
            ap.g = 0.7f;
            const auto burst = dyntest::lcgNoiseFloatBuffer (1, 2000, 7, 0.5f);
            double in = 0.0, out = 0.0;
            // 2000 samples of noise are followed by 198000 zeros, so the recirculating echoes fade
            // out and nearly all their energy is counted. Even at delay 211 that allows over 900
            // passes at a factor of 0.7.
            for (int i = 0; i < 200000; ++i)
            {
                const float x = i < 2000 ? burst.getSample (0, i) : 0.0f;
                const float y = ap.step (x);
                in += (double) x * x;
                out += (double) y * y;
            }
            EXPECT_NEAR (out / in, 1.0, 1e-3) << delay;
        }
    }

    TEST (ReverbPrimitives, HadamardSpreadsAndIsItsOwnInverse)
    {
        float v[8] = {1, 0, 0, 0, 0, 0, 0, 0};
        // One input spreads evenly over all eight outputs, each 1 / sqrt(8), so the energy still
        // sums to 1.
        hadamard8 (v);
        for (float x : v)
            EXPECT_FLOAT_EQ (x, 0.35355338f);

        float w[8] = {0.3f, -1.0f, 2.0f, 0.5f, 0.0f, -0.25f, 1.5f, -2.0f};
        float original[8];
        std::copy (std::begin (w), std::end (w), original);
        hadamard8 (w);
        const double energyIn = std::inner_product (original, original + 8, original, 0.0);
        const double energyOut = std::inner_product (w, w + 8, w, 0.0);
        // Equal energy before and after means the mix adds no gain to the feedback loop; the decay
        // is left to the loop gains.
        EXPECT_NEAR (energyOut, energyIn, 1e-5);
        hadamard8 (w);
        for (int j = 0; j < 8; ++j)
            EXPECT_NEAR (w[j], original[j], 1e-5) << j;
    }

    TEST (ReverbEngineTable, EngineOneRow)
    {
        // Pins the figures other tests count on: RT60 from 0.25 s to 1.2 s, and 10 ms of built-in
        // pre-delay. The count and pointer are asserted first, so the tap reads are not reached if
        // either is wrong.
        const auto e = getReverbEngineInfo (1);
        EXPECT_EQ (e.basePreDelayMs, 10.0f);
        EXPECT_EQ (e.rtMin, 0.25f);
        EXPECT_EQ (e.rtMax, 1.2f);
        ASSERT_EQ (e.earlyTapCount, 8);
        ASSERT_NE (e.earlyTaps, nullptr);
        EXPECT_EQ (e.earlyTaps[0].timeMs, 4.3f);
        EXPECT_EQ (e.earlyTaps[7].pan, -0.45f);
    }

    TEST (ReverbLateNetwork, FeedbackGainsNeverReachOne)
    {
        ReverbLateNet net;
        net.prepare (48000.0, 1.5f);
        for (float rt : {0.05f, 1.2f, 30.0f, 1000.0f})
        {
            // The times run from the 0.05 s floor to 1000 s, where the formula alone gets too
            // close to 1: a loop of 1000 samples would give about 0.99986, so the cap takes over.
            // The low multiplier of 3 stretches the lows further still.
            net.configure (0.22f, rt, 9000.0f, 3.0f, 16.0f, 1.0f);
            for (int k = 0; k < ReverbLateNet::numLines; ++k)
            {
                EXPECT_LE (net.highGain (k), 0.9995f) << rt;
                EXPECT_LE (net.lowGain (k), 0.9995f) << rt;
                EXPECT_GT (net.highGain (k), 0.0f) << rt;
            }
        }
    }

    // RT60 measured on the impulse's energy decay follows DECAY: 0.25 s + 0.95 s x DECAY.
    class ReverbCoreDecay : public ::testing::TestWithParam<std::tuple<double, float>>
    {
    };

    TEST_P (ReverbCoreDecay, MeasuredRt60FollowsDecay)
    {
        const auto [rate, decay] = GetParam();
        ReverbCoreParams p;
        p.decay = decay;
        // Open damping and the lowest low cut keep the filters from shaping the decay, so what is
        // measured is mostly the loop gains.
        p.damp = 0.0f;
        p.lowCutHz = 20.0f;
        ReverbCore core;
        settle (core, rate, p);

        const double expected = 0.25 + 0.95 * decay;
        // Three times the expected RT60 gives the response room to fall well past 60 dB; at decay
        // 1 that makes 3.9 s.
        const auto response = impulseResponse (core, rate, p, 3.0 * expected + 0.3);
        const double measured = rt60Of (response, rate);
        EXPECT_NEAR (measured, expected, 0.2 * expected) << "rate " << rate << " decay " << decay;
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndDecays, ReverbCoreDecay,
                              ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                                  ::testing::Values (0.0f, 0.5f, 1.0f)));

    TEST (ReverbCoreTiming, PreDelayShiftsTheOnsetByItsLength)
    {
        for (double rate : {44100.0, 96000.0})
        {
            int onsets[3] = {};
            const float preDelays[3] = {0.0f, 50.0f, 200.0f};
            for (int j = 0; j < 3; ++j)
            {
                ReverbCoreParams p;
                p.preDelayMs = preDelays[j];
                ReverbCore core;
                settle (core, rate, p);
                const auto response = impulseResponse (core, rate, p, 0.5);
                onsets[j] = reverbtest::onsetOf (response, 1e-6f);
                ASSERT_GE (onsets[j], 0);
            }
            // The built-in 10 ms comes before everything.
            EXPECT_GE (onsets[0], (int) (0.010 * rate) - 1) << rate;
            // Taking the difference of two onsets cancels the built-in pre-delay and the first
            // tap's time, leaving just the knob's share. The 1.5 samples allow for rounding to
            // whole samples.
            EXPECT_NEAR (onsets[1] - onsets[0], 0.050 * rate, 1.5) << rate;
            EXPECT_NEAR (onsets[2] - onsets[0], 0.200 * rate, 1.5) << rate;
        }
    }

    TEST (ReverbCoreTone, DampingDarkensTheTail)
    {
        const double rate = 48000.0;
        double brightness[2] = {};
        const float damps[2] = {0.0f, 1.0f};
        for (int j = 0; j < 2; ++j)
        {
            ReverbCoreParams p;
            p.damp = damps[j];
            // A decay of 0.8 means an RT60 of 0.25 + 0.95 * 0.8 = 1.01 s, so there is still a tail
            // to compare late in the response.
            p.decay = 0.8f;
            ReverbCore core;
            settle (core, rate, p);
            const auto response = impulseResponse (core, rate, p, 1.0);
            brightness[j] = reverbtest::brightnessOf (response, (int) (0.15 * rate), (int) (0.6 * rate));
        }
        EXPECT_LT (brightness[1], 0.5 * brightness[0]);
    }

    TEST (ReverbCoreStereo, WidthZeroGivesMonoWetAndWidthOneDoesNot)
    {
        const double rate = 48000.0;
        for (float width : {0.0f, 1.0f})
        {
            ReverbCoreParams p;
            p.width = width;
            ReverbCore core;
            settle (core, rate, p);
            auto signal = dyntest::lcgNoiseFloatBuffer (2, 24000, 11, 0.5f);
            renderCore (core, signal, p);

            double difference = 0.0, level = 0.0;
            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                const double l = signal.getSample (0, i), r = signal.getSample (1, i);
                difference += (l - r) * (l - r);
                level += l * l + r * r;
            }
            // Exact zero is fair here: with the side scaled by 0 both channels compute the same
            // mid. It also needs a fully wet mix, as any dry share would bring the differing
            // inputs back.
            if (width == 0.0f)
                EXPECT_EQ (difference, 0.0);
            else
                EXPECT_GT (difference, 0.1 * level);
        }
    }

    TEST (ReverbCoreStereo, MonoBlockReadsItsLeftAsBothInputs)
    {
        const double rate = 48000.0;
        ReverbCoreParams p;
        ReverbCore mono, stereo;
        settle (mono, rate, p);
        settle (stereo, rate, p);

        auto monoSignal = dyntest::lcgNoiseFloatBuffer (1, 9000, 5, 0.5f);
        juce::AudioBuffer<float> stereoSignal (2, 9000);
        stereoSignal.copyFrom (0, 0, monoSignal, 0, 0, 9000);
        stereoSignal.copyFrom (1, 0, monoSignal, 0, 0, 9000);

        renderCore (mono, monoSignal, p);
        renderCore (stereo, stereoSignal, p);
        // Compared for exact equality, since the mono block should go through the same arithmetic
        // as the left of the stereo pair.
        for (int i = 0; i < 9000; ++i)
            ASSERT_EQ (monoSignal.getSample (0, i), stereoSignal.getSample (0, i)) << i;
    }

    TEST (ReverbCoreBounds, NoiseStaysFiniteAndBoundedAtEveryRate)
    {
        for (double rate : {44100.0, 48000.0, 96000.0})
        {
            for (float decay : {0.0f, 1.0f})
            {
                ReverbCoreParams p;
                p.decay = decay;
                p.size = 1.0f;
                p.damp = 0.0f;
                p.earlyGain = 4.0f;
                p.width = 2.0f;
                ReverbCore core;
                // The core is prepared but not settled, so the bounds also cover the opening ramps
                // of mix, width and early gain.
                core.prepare (rate);
                auto signal = dyntest::lcgNoiseFloatBuffer (2, (int) (2.0 * rate), 3, 1.0f);
                renderCore (core, signal, p, 333);
                EXPECT_TRUE (reverbtest::allFinite (signal)) << rate;
                // The loudest settings: four times the early taps and double width, on full-scale noise.
                EXPECT_LT (reverbtest::peakOf (signal), 16.0f) << rate << " " << decay;
                // The lower limit catches a core that stays within bounds simply by giving no
                // sound.
                EXPECT_GT (reverbtest::peakOf (signal), 0.05f) << rate << " " << decay;
            }
        }
    }

    TEST (ReverbCoreBounds, SilenceStaysSilentAndTheTailDiesOut)
    {
        juce::ScopedNoDenormals noDenormals;
        const double rate = 48000.0;
        ReverbCoreParams p;
        p.decay = 1.0f;
        ReverbCore core;
        core.prepare (rate);

        juce::AudioBuffer<float> quiet (2, 48000);
        quiet.clear();
        // Besides showing that silence stays exactly 0, this second lets the mix ramp finish, so
        // the impulse that follows is not lost in the dry start.
        renderCore (core, quiet, p);
        EXPECT_EQ (reverbtest::peakOf (quiet), 0.0f);

        // 12 s is ten times the RT60 of 1.2 s, nominally a fall of 600 dB, which leaves a wide
        // margin under the limit of 1e-15.
        auto tail = impulseResponse (core, rate, p, 12.0);
        juce::AudioBuffer<float> last (tail.getArrayOfWritePointers(), 2, tail.getNumSamples() - 4800, 4800);
        EXPECT_LT (reverbtest::peakOf (last), 1e-15f);
    }

    TEST (ReverbCoreLifecycle, ResetClearsTheSignal)
    {
        const double rate = 48000.0;
        ReverbCoreParams p;
        ReverbCore core;
        core.prepare (rate);
        auto signal = dyntest::lcgNoiseFloatBuffer (2, 20000, 9, 0.5f);
        renderCore (core, signal, p);
        core.reset();

        juce::AudioBuffer<float> quiet (2, 20000);
        quiet.clear();
        // Any sample left in a delay line, allpass or filter state would show up in this silent
        // run, so the peak has to be exactly 0.
        renderCore (core, quiet, p);
        EXPECT_EQ (reverbtest::peakOf (quiet), 0.0f);
    }

} // namespace
} // namespace kolvaray
