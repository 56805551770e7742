/*
 * Checks the room reverb at two levels: the feedback network RoomCore and the complete ReverbTail
 * around it. For each there is a plain scalar model, PlainRoomCore and PlainRoomTail, that runs
 * beside the real class on the same input and must agree bit for bit, so the order of operations
 * in the models is part of the specification. PlainRoomTail contains a real RoomCore, which makes
 * its result depend on the network test passing. The remaining tests measure what the design
 * promises: decay time, loop gain, tone, arrival times, stereo width and bounded output.
 */
#include "dsp/modules/RoomReverb.h"
#include "dsp/modules/DynamicsTestTools.h"
#include "dsp/modules/ReverbTestTools.h"
#include "dsp/modules/RoomNetwork.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <limits>

namespace kolvaray
{
namespace
{
    // Processes the signal in place with the same room throughout, discarding the peaks that
    // process returns. The tail must have been prepared, and its state carries over between calls.
    void renderTail (ReverbTail& tail, juce::AudioBuffer<float>& signal, const RoomParams& p, int blockSize = 512)
    {
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            // The last block takes what is left: 1200 samples in blocks of 512 are rendered as
            // 512, 512 and 176.
            const int n = std::min (blockSize, signal.getNumSamples() - start);
            // A view into the signal's own memory, so the tail writes its result straight back
            // into the signal.
            juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
            tail.process (view, p);
        }
    }

    // The late reverberation alone, with flat tone shelves.
    RoomParams lateOnly (float rt60)
    {
        // At -24 dB the direct sound and the reflections have a gain of exactly 0. Ratios of 1
        // give bass and treble the same decay time as the middle, so one broadband measurement can
        // be compared with rt60.
        RoomParams p;
        p.rt60 = rt60;
        p.directDb = -24.0f;
        p.earlyDb = -24.0f;
        p.lfRatio = 1.0f;
        p.hfRatio = 1.0f;
        p.shelfDb = 0.0f;
        p.lowCutHz = 20.0f;
        return p;
    }

    // The room network as plain per-line loops on the shared primitives, taking its design from a
    // lane core: the form the lane code must match bit for bit.
    struct PlainRoomCore
    {
        static constexpr int numLines = RoomCore::numLines;
        ReverbPrimitives::DelayLine lines[numLines];
        ReverbPrimitives::Allpass allpassA[numLines], allpassB[numLines];
        // Two sections in series per line: index k holds the first and numLines + k the second,
        // the same order as the coefficient table of RoomCore.
        Biquad shelves[2 * numLines];
        // current is the delay in samples in use now and glides towards target. The phases run
        // from -1 to 1.
        float current[numLines] = {}, target[numLines] = {}, lfoIncrement[numLines] = {}, lfoPhase[numLines] = {};
        float gain[numLines] = {};
        float ratio = 1.0f, normaliser = 1.0f;

        // Sizes and rounding here decide which sample every read hits, so the float arithmetic and
        // the truncating casts have to stay as they are for the bit-exact comparison.
        void prepare (double rate)
        {
            ratio = (float) (rate / 48000.0);
            for (int k = 0; k < numLines; ++k)
            {
                // Room for the nominal length at the largest size scale, 1.5, plus the modulation
                // depth and a margin for the neighbours the cubic read needs. A length of 2000 at
                // 48 kHz asks for 12 + 3000 + 24 = 3036 samples.
                lines[k].prepare (pow2Size ((std::uint32_t) (12.0f * ratio) +
                                                (std::uint32_t) (1.5f * (float) reverbLineLength[k] * ratio) + 24u,
                                            16u));
                const int dA = (int) ((float) reverbAllpassLengthA[k] * ratio);
                allpassA[k].line.prepare (pow2Size ((std::uint32_t) dA + 14u));
                // Truncation could bring the delay down to 0 or 1 at low rates; two samples is the
                // least used.
                allpassA[k].delay = std::max (2, dA);
                allpassA[k].g = 0.6f;
                const int dB = (int) ((float) reverbAllpassLengthB[k] * ratio);
                allpassB[k].line.prepare (pow2Size ((std::uint32_t) dB + 14u));
                allpassB[k].delay = std::max (2, dB);
                allpassB[k].g = 0.6f;
                lfoIncrement[k] = (float) (2.0 * (0.29 * std::pow (1.6180339887, k * 0.25) / rate));
                lfoPhase[k] = 0.17f * (float) k - 1.0f;
                current[k] = target[k] = (float) reverbLineLength[k] * ratio;
            }
            reset();
        }

        // Empties the signal memory and ends a running glide by jumping to the target. The LFO
        // phases, gains and coefficients are left alone, and the network under test must do the
        // same or the two part after the reset in the middle of the run.
        void reset()
        {
            for (int k = 0; k < numLines; ++k)
            {
                lines[k].clear();
                allpassA[k].line.clear();
                allpassB[k].line.clear();
                shelves[k].clear();
                shelves[numLines + k].clear();
                current[k] = target[k];
            }
        }

        // Copies the result of computeRoomDecay, not the moving state: targets are taken over but
        // current is not, so this model has to work out the glide by itself. Must be called after
        // each design and before the next sample.
        void takeDesign (const RoomCore& core)
        {
            for (int k = 0; k < numLines; ++k)
            {
                target[k] = core.target[k];
                gain[k] = core.gain[k];
                allpassA[k].g = allpassB[k].g = core.allpassGain;
            }
            for (int j = 0; j < 2 * numLines; ++j)
            {
                // The design is in double precision and ordered b0, b1, b2, a1, a2; it is narrowed
                // to float because the sections run in float.
                const auto& c = core.coefficients[j];
                shelves[j].b0 = (float) c[0];
                shelves[j].b1 = (float) c[1];
                shelves[j].b2 = (float) c[2];
                shelves[j].a1 = (float) c[3];
                shelves[j].a2 = (float) c[4];
            }
            normaliser = core.normaliser;
        }

        // Four-point cubic interpolation that returns x1 for f = 0 and tends to x2 as f nears 1. A
        // delay of 100.25 reads the samples 99 to 102 back with f = 0.25. d must be at least 1, as
        // i - 1 would wrap around otherwise.
        float cubicRead (int k, float d) const
        {
            const auto& line = lines[k];
            const auto i = (std::uint32_t) d;
            const float f = d - (float) i;
            const float x0 = line.at (i - 1u);
            const float x1 = line.at (i);
            const float x2 = line.at (i + 1u);
            const float x3 = line.at (i + 2u);
            return (((x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3) + (1.5f * (x1 - x2) + 0.5f * (x3 - x0)) * f) * f +
                    0.5f * (x2 - x0)) *
                       f +
                   x1;
        }

        // One sample of the network. All lines are read before any is written, because the mixing
        // step feeds every line from all eight; writing earlier would shift the delays of the
        // lines read afterwards.
        RoomCore::Output process (float inL, float inR)
        {
            float t[numLines], o[numLines], y[numLines], modulated[numLines];
            const float depth = 12.0f * ratio;
            for (int k = 0; k < numLines; ++k)
            {
                // Glides by 0.04 % of the remaining distance per sample, a time constant of 2500
                // samples or 52 ms at 48 kHz. The factor is not scaled with the rate.
                current[k] += (target[k] - current[k]) * 0.0004f;
                lfoPhase[k] += lfoIncrement[k];
                if (lfoPhase[k] > 1.0f)
                    lfoPhase[k] -= 2.0f;
                // A parabola in place of a sine: 4 * p * (1 - |p|) is 1 at p = 0.5, -1 at p = -0.5
                // and 0 at both ends, where the phase wraps. The delay thus swings by up to 12
                // samples at 48 kHz.
                modulated[k] = current[k] + 4.0f * lfoPhase[k] * (1.0f - std::abs (lfoPhase[k])) * depth;
                // Keeps the oldest sample of the cubic read, two beyond the whole part of the
                // delay, within the buffer.
                const float top = std::max (1.0f, (float) lines[k].mask - 4.0f);
                t[k] = cubicRead (k, std::clamp (std::max (2.0f, modulated[k]), 1.0f, top));
            }
            const float off = std::max (0.0f, current[0] - (12.0f * ratio + 4.0f));
            for (int k = 0; k < numLines; ++k)
            {
                const float top = std::max (1.0f, (float) lines[k].mask - 4.0f);
                o[k] = cubicRead (k, std::clamp (std::max (1.0f, modulated[k] - off), 1.0f, top));
                // The loss of one pass: the gain sets the decay in the middle range and the two
                // shelves correct bass and treble. The output taps o do not go through it.
                y[k] = gain[k] * shelves[numLines + k].process (shelves[k].process (t[k]));
            }
            // Mixes the eight lines in place, so the allpasses that follow work on sums of all
            // lines.
            hadamard8 (y);
            for (int k = 0; k < numLines; ++k)
                y[k] = allpassB[k].step (allpassA[k].step (y[k]));
            // Left feeds the even lines and right the odd ones, with mixed signs. The signs are
            // part of the bit-exact match.
            lines[0].write (y[0] + inL);
            lines[1].write (y[1] - inR);
            lines[2].write (y[2] + inL);
            lines[3].write (y[3] + inR);
            lines[4].write (y[4] - inL);
            lines[5].write (y[5] + inR);
            lines[6].write (y[6] + inL);
            lines[7].write (y[7] - inR);
            // Left and right are taken from separate groups of four lines, 0, 2, 5, 7 and 1, 3, 4,
            // 6, so the two sides differ even for a mono input.
            return {(o[0] - o[2] + o[5] - o[7]) * normaliser * 0.5f, (o[1] - o[3] + o[4] - o[6]) * normaliser * 0.5f};
        }
    };

    // Stricter than ==, which would let +0 pass for -0, and laxer for NaN: two NaNs match whatever
    // their bits, since the payload may depend on how the arithmetic was arranged.
    bool sameFloat (float a, float b)
    {
        return (std::isnan (a) && std::isnan (b)) ||
               std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b);
    }

    enum class NetworkInput
    {
        noise,
        impulseThenSilence,
        // Noise of amplitude 0.5 times 1e-38 lies below 1.18e-38, the smallest normal float, so
        // both forms have to treat denormal values alike.
        denormalNoise,
        hugeNoise,
        // One NaN enters the feedback and stays there, so the check becomes that both forms turn
        // to NaN on the same sample and the same side.
        nanInTheMiddle
    };

    struct NetworkLaneCase
    {
        double rate;
        NetworkInput input;
        // Feeds the left input to both sides; the buffer itself has two channels in either case.
        bool mono;
        int blockSize; // samples between design changes
    };

    class RoomNetworkLanes : public ::testing::TestWithParam<NetworkLaneCase>
    {
    };

    // A design that moves with every block (size, decay, both shelves, density) and a reset part way:
    // the lane network must give the plain loops' output sample for sample.
    TEST_P (RoomNetworkLanes, MatchesThePlainLoopsBitForBit)
    {
        const auto c = GetParam();
        const int samples = (int) (0.7 * c.rate);
        auto signal = dyntest::lcgNoiseFloatBuffer (2, samples, 33, 0.5f);
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* x = signal.getWritePointer (ch);
            for (int i = 0; i < samples; ++i)
            {
                // The impulse replaces the noise on both channels, while the other inputs scale it
                // or overwrite a single sample.
                if (c.input == NetworkInput::impulseThenSilence)
                    x[i] = i == 0 ? 1.0f : 0.0f;
                else if (c.input == NetworkInput::denormalNoise)
                    x[i] *= 1e-38f;
                else if (c.input == NetworkInput::hugeNoise)
                    x[i] *= 1e8f;
                else if (c.input == NetworkInput::nanInTheMiddle && i == samples / 2)
                    x[i] = std::numeric_limits<float>::quiet_NaN();
            }
        }

        RoomCore core;
        PlainRoomCore reference;
        core.prepare (c.rate);
        reference.prepare (c.rate);

        int block = 0;
        for (int start = 0; start < samples; start += c.blockSize, ++block)
        {
            // The window is one block long, so it contains exactly one block start and the reset
            // happens once: with 33600 samples and blocks of 512, at 11264. The NaN is put in half
            // way, after the reset, and is therefore not cleared again.
            if (start >= samples / 3 && start < samples / 3 + c.blockSize)
            {
                core.reset();
                reference.reset();
            }

            const float phase = (float) block / 23.0f;
            // The size scale moves between 0.45 and 1.45 and the decay between 0.3 s and 4.3 s.
            // The ratios and the density jump after 15, 20 and 25 blocks, so the jumps mostly fall
            // on different blocks.
            computeRoomDecay (core, 0.45f + 0.5f * (1.0f + std::sin (phase)), 0.3f + 2.0f * (1.0f + std::cos (phase)),
                              200.0f + 100.0f * std::sin (2.0f * phase), block % 30 < 15 ? 1.0f : 1.6f,
                              5000.0f + 2000.0f * std::cos (phase), block % 40 < 20 ? 0.5f : 1.2f,
                              block % 50 < 25 ? 0.85f : 0.3f);
            // Has to follow the design and come before the samples of the block; otherwise the
            // model would run one block behind with its coefficients.
            reference.takeDesign (core);

            const int n = std::min (c.blockSize, samples - start);
            for (int i = start; i < start + n; ++i)
            {
                const float inL = signal.getSample (0, i);
                const float inR = c.mono ? inL : signal.getSample (1, i);
                const auto a = core.process (inL, inR);
                const auto b = reference.process (inL, inR);
                ASSERT_TRUE (sameFloat (a.left, b.left) && sameFloat (a.right, b.right))
                    << "sample " << i << ": " << a.left << ", " << a.right << " vs " << b.left << ", " << b.right;
            }
        }
    }

    // Small and odd block lengths change the design in the middle of glides: with blocks of 5 a
    // new target arrives long before the 2500-sample glide has settled.
    INSTANTIATE_TEST_SUITE_P (InputsRatesAndBlocks, RoomNetworkLanes,
                              ::testing::Values (NetworkLaneCase{48000.0, NetworkInput::noise, false, 512},
                                                 NetworkLaneCase{44100.0, NetworkInput::noise, false, 17},
                                                 NetworkLaneCase{96000.0, NetworkInput::noise, false, 333},
                                                 NetworkLaneCase{22050.0, NetworkInput::noise, true, 64},
                                                 NetworkLaneCase{48000.0, NetworkInput::impulseThenSilence, false, 5},
                                                 NetworkLaneCase{48000.0, NetworkInput::denormalNoise, false, 512},
                                                 NetworkLaneCase{48000.0, NetworkInput::hugeNoise, false, 512},
                                                 NetworkLaneCase{48000.0, NetworkInput::nanInTheMiddle, false, 512}));

    // process may be called before prepare and must then return exact zeros, although the input is
    // at full scale.
    TEST (RoomNetworkLanes, UnpreparedNetworkIsSilent)
    {
        RoomCore core;
        for (int i = 0; i < 64; ++i)
        {
            const auto out = core.process (1.0f, -1.0f);
            ASSERT_EQ (out.left, 0.0f);
            ASSERT_EQ (out.right, 0.0f);
        }
    }

    // The room reverb's early taps, pre-delay and diffusers as plain per-channel loops on the shared
    // primitives around the lane network (checked against its own plain form above).
    struct PlainRoomTail
    {
        static constexpr int numTaps = RoomTankState::numReflections;
        // Lengths in samples at 48 kHz: the first four are the left chain, the last four the right
        // one.
        static constexpr int diffuserLength[8] = {131, 97, 353, 263, 139, 103, 367, 271};

        struct Smoothed
        {
            float current, target;
        };

        double sampleRate = 48000.0;
        ReverbPrimitives::DelayLine earlyLeft, earlyRight, preDelayLeft, preDelayRight;
        ReverbPrimitives::Allpass diffusers[8];
        RoomCore core;
        Biquad absorbLeft, absorbRight, shelfLeft, shelfRight;
        float lowCutState[2][2] = {};
        float lowCutCoefficient = 1.0f;
        // The room the present targets were made from, compared with the next block's to decide
        // whether to design again.
        RoomParams designed{};
        float tapDelay[numTaps] = {}, tapGainLeft[numTaps] = {}, tapGainRight[numTaps] = {};
        float tapDelayTarget[numTaps] = {}, tapGainLeftTarget[numTaps] = {}, tapGainRightTarget[numTaps] = {};
        Smoothed preDelay{0.0f, 0.0f}, direct{1.0f, 1.0f}, late{0.0f, 0.0f}, width{1.0f, 1.0f};
        float c30 = 0.001f, c50 = 0.001f, c80 = 0.001f;
        // snap makes the next block start on its targets instead of gliding to them; isDesigned
        // false forces a design whatever the parameters are.
        bool snap = true, isDesigned = false, lowPassOn = false;
        float lowPassCoefficient = 1.0f;
        float lowPassState[2] = {};

        // Replaces the coefficients and leaves the filter history, so the tone can change while
        // sound is running.
        static void setShelf (Biquad& section, const std::array<double, 5>& c)
        {
            section.b0 = (float) c[0];
            section.b1 = (float) c[1];
            section.b2 = (float) c[2];
            section.a1 = (float) c[3];
            section.a2 = (float) c[4];
        }

        // The shelves can only cut: -6 dB gives 0.501, -18 dB and below give 0.126, and a positive
        // value is treated as 0 dB.
        static double shelfGain (float dB) { return std::pow (10.0, 0.05 * std::clamp (dB, -18.0f, 0.0f)); }

        void prepare (double fs)
        {
            sampleRate = fs;
            // The design limits taps to 318 ms, so 0.32 s and 16 samples hold the longest: 15376
            // against 15264 samples at 48 kHz. The pre-delay lines below have 0.21 s for a limit
            // of 208 ms.
            const auto earlySize = pow2Size (16u + (std::uint32_t) (0.32 * fs));
            earlyLeft.prepare (earlySize);
            earlyRight.prepare (earlySize);
            const auto preDelaySize = pow2Size (16u + (std::uint32_t) (0.21 * fs));
            preDelayLeft.prepare (preDelaySize);
            preDelayRight.prepare (preDelaySize);
            for (int j = 0; j < 8; ++j)
                diffusers[j].line.prepare (pow2Size (18u + (std::uint32_t) (diffuserLength[j] * fs / 48000.0)));
            core.prepare (fs);
            // One-pole smoothing factors for 30, 50 and 80 ms, used for gains, tap delays and the
            // pre-delay. For 30 ms at 48 kHz the factor is about 1 / 1440.
            c30 = (float) (1.0 - std::exp (-1.0 / (0.03 * fs)));
            c50 = (float) (1.0 - std::exp (-1.0 / (0.05 * fs)));
            c80 = (float) (1.0 - std::exp (-1.0 / (0.08 * fs)));
            reset();
        }

        // Afterwards the next block designs again and starts on its targets. The new design is
        // needed even for an unchanged room, because resetting the network also drops its record
        // of the last design inputs.
        void reset()
        {
            for (auto* line : {&earlyLeft, &earlyRight, &preDelayLeft, &preDelayRight})
                line->clear();
            for (auto& d : diffusers)
                d.line.clear();
            core.reset();
            for (auto* q : {&absorbLeft, &absorbRight, &shelfLeft, &shelfRight})
                q->clear();
            for (auto& channel : lowCutState)
                channel[0] = channel[1] = 0.0f;
            lowPassState[0] = lowPassState[1] = 0.0f;
            snap = true;
            isDesigned = false;
        }

        // Sets targets for everything that glides, while filter coefficients, diffuser settings
        // and the low-pass switch take effect at once. The delay lines must have been sized by
        // prepare.
        void design (const RoomParams& rp)
        {
            designed = rp;
            isDesigned = true;
            const auto tuning = computeReverbTuning (rp);
            const double fs = sampleRate;
            const float k = (float) (0.001 * fs);
            for (int j = 0; j < numTaps; ++j)
            {
                const float gain = tuning[RoomTankState::gains + j];
                // Rounded to whole samples, so a settled tap does not interpolate: 25.796 ms at 48
                // kHz is 1238.2 and becomes 1238.
                tapDelayTarget[j] = std::clamp (std::round (k * tuning[RoomTankState::times + j]), 1.0f, 318.0f * k);
                // Maps the pan from -1 .. 1 to 0 .. 1 for a constant-power law. The centre gives a
                // factor of 1 on both sides, hard right gives 0 and 1.414; the squares add up to 2
                // either way.
                const float x = (tuning[RoomTankState::pans + j] + 1.0f) * 0.5f;
                tapGainLeftTarget[j] = std::sqrt (2.0f * (1.0f - x)) * gain;
                tapGainRightTarget[j] = std::sqrt (2.0f * x) * gain;
            }
            computeRoomDecay (core, roomSizeScale (rp.volume), rp.rt60, rp.lfHz, rp.lfRatio, rp.hfHz, rp.hfRatio,
                              rp.density);
            // The earliest output tap of the network lies about this far back, 16 samples at 48
            // kHz. Taking it off the pre-delay keeps the late sound on time: 10 ms is 480 samples,
            // of which 464 are left for the line.
            const float lead = core.getRatio() * 12.0f + 4.0f;
            preDelay.target =
                std::clamp (std::round (k * tuning[RoomTankState::latePreDelayMs] - lead), 0.0f, 208.0f * k);
            direct.target = tuning[RoomTankState::directGain];
            late.target = tuning[RoomTankState::lateGain];
            width.target = std::clamp (rp.width, 0.0f, 1.5f);
            // Diffusion follows density differently per model: a density of 0.85 gives 0.6 for
            // model 1 and 0.119 for model 2. The limit of 0.75 keeps the allpass feedback well
            // below 1.
            const float cd = std::clamp (rp.model == 2 ? rp.density * 0.14f : rp.density * 0.6f / 0.85f, 0.0f, 0.75f);
            for (int j = 0; j < 8; ++j)
            {
                diffusers[j].delay = std::max (2, (int) (diffuserLength[j] * fs / 48000.0));
                diffusers[j].g = cd;
            }
            const double shelfHz = std::clamp (rp.shelfHz, 1000.0f, 16000.0f);
            // Two shelves at the same frequency but for different paths: absorb colours the early
            // reflections, shelf the signal on its way into the late network.
            const auto absorb = designRbjShelf (true, fs, shelfHz, shelfGain (rp.absorbDb));
            setShelf (absorbLeft, absorb);
            setShelf (absorbRight, absorb);
            const auto shelf = designRbjShelf (true, fs, shelfHz, shelfGain (rp.shelfDb));
            setShelf (shelfLeft, shelf);
            setShelf (shelfRight, shelf);
            // Factor of a one-pole low-pass, 1 - exp(-2 pi f / fs): 100 Hz at 48 kHz gives 0.0130.
            // process subtracts that low-pass from the signal to obtain the low cut.
            lowCutCoefficient =
                (float) (1.0 - std::exp (-6.283185307179586 * std::clamp (rp.lowCutHz, 20.0f, 1000.0f) / fs));
            lowPassOn = rp.model == 2;
            lowPassCoefficient = (float) (1.0 - std::exp (-6.283185307179586 * 13000.0 / fs));
        }

        // Works in place and returns the peak of the wet sound, 0 for an empty block. The block
        // needs at least one channel; with a single one the input feeds both sides and the right
        // output is dropped.
        float process (juce::AudioBuffer<float>& block, const RoomParams& rp)
        {
            const int n = block.getNumSamples();
            if (!isDesigned || !(rp == designed))
                design (rp);
            // Must come after the design, as it copies the targets just made. Without it the first
            // block after a reset would glide from stale values, at the very start from delays and
            // gains of 0.
            if (snap)
            {
                snap = false;
                std::copy (std::begin (tapDelayTarget), std::end (tapDelayTarget), std::begin (tapDelay));
                std::copy (std::begin (tapGainLeftTarget), std::end (tapGainLeftTarget), std::begin (tapGainLeft));
                std::copy (std::begin (tapGainRightTarget), std::end (tapGainRightTarget), std::begin (tapGainRight));
                for (auto* s : {&preDelay, &direct, &late, &width})
                    s->current = s->target;
            }

            const bool stereo = block.getNumChannels() > 1;
            float* left = block.getWritePointer (0);
            float* right = stereo ? block.getWritePointer (1) : nullptr;
            float peak = 0.0f;
            for (int i = 0; i < n; ++i)
            {
                // Both inputs are read before anything is stored, since the output overwrites the
                // same samples further down.
                const float xL = left[i];
                const float xR = stereo ? right[i] : xL;

                earlyLeft.write (xL);
                earlyRight.write (xR);
                float erL = 0.0f, erR = 0.0f;
                for (int j = 0; j < numTaps; ++j)
                {
                    // Delay and gains move a little with every sample, the delay more slowly, so a
                    // changed room does not make the taps jump.
                    tapDelay[j] += (tapDelayTarget[j] - tapDelay[j]) * c50;
                    tapGainLeft[j] += (tapGainLeftTarget[j] - tapGainLeft[j]) * c30;
                    tapGainRight[j] += (tapGainRightTarget[j] - tapGainRight[j]) * c30;
                    erL += tapGainLeft[j] * earlyLeft.readFrac (tapDelay[j]);
                    erR += tapGainRight[j] * earlyRight.readFrac (tapDelay[j]);
                }
                erL = absorbLeft.process (erL);
                erR = absorbRight.process (erR);

                preDelayLeft.write (xL);
                preDelayRight.write (xR);
                preDelay.current += (preDelay.target - preDelay.current) * c80;
                float pL = shelfLeft.process (preDelayLeft.readFrac (preDelay.current));
                float pR = shelfRight.process (preDelayRight.readFrac (preDelay.current));
                // The states advance only while model 2 is in use; they are not cleared when the
                // switch changes.
                if (lowPassOn)
                {
                    lowPassState[0] += (pL - lowPassState[0]) * lowPassCoefficient;
                    lowPassState[1] += (pR - lowPassState[1]) * lowPassCoefficient;
                    pL = lowPassState[0];
                    pR = lowPassState[1];
                }
                // Four allpasses in series per side: entries 0 to 3 for the left, 4 to 7 for the
                // right.
                for (int j = 0; j < 4; ++j)
                {
                    pL = diffusers[j].step (pL);
                    pR = diffusers[4 + j].step (pR);
                }

                const auto lateOut = core.process (pL, pR);
                late.current += (late.target - late.current) * c30;
                float w[2] = {late.current * lateOut.left + erL, late.current * lateOut.right + erR};
                for (int ch = 0; ch < 2; ++ch)
                {
                    // Two identical one-pole high-passes in series; the second works on what the
                    // first has left. Reflections and late sound both pass through them, the
                    // direct sound does not.
                    auto* st = lowCutState[ch];
                    st[0] += (w[ch] - st[0]) * lowCutCoefficient;
                    w[ch] -= st[0];
                    st[1] += (w[ch] - st[1]) * lowCutCoefficient;
                    w[ch] -= st[1];
                }
                width.current += (width.target - width.current) * c30;
                // Width scales the difference of the sides only. For 0.8 and 0.2, mid is 0.5 and
                // side 0.3; a width of 0.5 halves the side and gives 0.65 and 0.35, a width of 0
                // gives 0.5 on both.
                const float mid = (w[0] + w[1]) * 0.5f;
                const float side = (w[0] - w[1]) * 0.5f * width.current;
                const float oL = mid + side;
                const float oR = mid - side;
                // Taken before the direct sound is added. The old peak stands first in the list,
                // and as comparisons with NaN are false, a NaN sample does not replace it.
                peak = std::max ({peak, std::abs (oL), std::abs (oR)});
                direct.current += (direct.target - direct.current) * c30;
                left[i] = direct.current * xL + oL;
                if (stereo)
                    right[i] = direct.current * xR + oR;
            }
            return peak;
        }
    };

    struct TailLaneCase
    {
        double rate;
        NetworkInput input;
        // With 1 the buffer really is mono, which exercises the path where the input is doubled
        // and the right output discarded.
        int channels;
        int blockSize;
        std::int32_t model;
    };

    class RoomTailLanes : public ::testing::TestWithParam<TailLaneCase>
    {
    };

    // Blocks that move the room (size, distance, pre-delay, density, width, tone) with a reset part
    // way: the lane tail must give the plain loops' output and peak sample for sample.
    TEST_P (RoomTailLanes, MatchesThePlainLoopsBitForBit)
    {
        const auto c = GetParam();
        const int samples = (int) (0.6 * c.rate);
        auto lanes = dyntest::lcgNoiseFloatBuffer (c.channels, samples, 47, 0.5f);
        for (int ch = 0; ch < c.channels; ++ch)
        {
            auto* x = lanes.getWritePointer (ch);
            for (int i = 0; i < samples; ++i)
            {
                if (c.input == NetworkInput::impulseThenSilence)
                    x[i] = i == 0 ? 1.0f : 0.0f;
                else if (c.input == NetworkInput::denormalNoise)
                    x[i] *= 1e-38f;
                else if (c.input == NetworkInput::hugeNoise)
                    x[i] *= 1e8f;
                else if (c.input == NetworkInput::nanInTheMiddle && i == samples / 2)
                    x[i] = std::numeric_limits<float>::quiet_NaN();
            }
        }
        // A deep copy, taken after the input has been shaped, since both sides process their
        // buffer in place.
        auto plain = lanes;

        ReverbTail tail;
        PlainRoomTail reference;
        tail.prepare (c.rate);
        reference.prepare (c.rate);

        int block = 0;
        for (int start = 0; start < samples; start += c.blockSize, ++block)
        {
            if (start >= samples / 3 && start < samples / 3 + c.blockSize)
            {
                tail.reset();
                reference.reset();
            }

            RoomParams p;
            p.model = c.model;
            const int step = block / 4; // the room moves every fourth block, so the glides show
            // The fields cycle with different periods, so they change in varying combinations: the
            // volume runs from 200 to 1400 m3, the distance from 1 to 3.8 m, the width from 0 to
            // 1.5.
            p.volume = 200.0f + 150.0f * (float) (step % 9);
            p.dist = 1.0f + 0.7f * (float) (step % 5);
            p.preDelayMs = 5.0f + 10.0f * (float) (step % 3);
            p.link = step % 7 < 4 ? 1 : 0;
            p.density = step % 6 < 3 ? 0.85f : 0.4f;
            p.width = 0.5f * (float) (step % 4);
            p.hfRatio = step % 8 < 4 ? 0.5f : 1.3f;
            p.lowCutHz = step % 10 < 5 ? 100.0f : 300.0f;

            const int n = std::min (c.blockSize, samples - start);
            juce::AudioBuffer<float> a (lanes.getArrayOfWritePointers(), c.channels, start, n);
            juce::AudioBuffer<float> b (plain.getArrayOfWritePointers(), c.channels, start, n);
            const float peakA = tail.process (a, p);
            const float peakB = reference.process (b, p);
            // The peak is checked after each block, which names the block where the two first
            // part; the samples are compared once the whole signal has been rendered.
            ASSERT_TRUE (sameFloat (peakA, peakB)) << "block " << block << ": " << peakA << " vs " << peakB;
        }

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < samples; ++i)
                ASSERT_TRUE (sameFloat (lanes.getSample (ch, i), plain.getSample (ch, i)))
                    << "channel " << ch << " sample " << i << ": " << lanes.getSample (ch, i) << " vs "
                    << plain.getSample (ch, i);
    }

    // With blocks of one sample the room moves every four samples, so the targets change
    // constantly during the glides.
    INSTANTIATE_TEST_SUITE_P (InputsRatesAndBlocks, RoomTailLanes,
                              ::testing::Values (TailLaneCase{48000.0, NetworkInput::noise, 2, 512, 1},
                                                 TailLaneCase{48000.0, NetworkInput::noise, 2, 512, 2},
                                                 TailLaneCase{44100.0, NetworkInput::noise, 2, 17, 1},
                                                 TailLaneCase{96000.0, NetworkInput::noise, 2, 333, 2},
                                                 TailLaneCase{22050.0, NetworkInput::noise, 1, 64, 1},
                                                 TailLaneCase{48000.0, NetworkInput::impulseThenSilence, 2, 1, 1},
                                                 TailLaneCase{48000.0, NetworkInput::denormalNoise, 2, 512, 1},
                                                 TailLaneCase{48000.0, NetworkInput::hugeNoise, 2, 512, 2},
                                                 TailLaneCase{48000.0, NetworkInput::nanInTheMiddle, 2, 512, 1}));

    // The design measures each line's loop peak at points it makes once per rate; the response at
    // each stored point must be the response at the point measured directly, at every rate.
    TEST (RoomNetworkDesign, StoredPeakPointsGiveTheDirectResponse)
    {
        for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
        {
            RoomCore core;
            core.prepare (rate);
            computeRoomDecay (core, 1.2f, 4.0f, 300.0f, 1.6f, 4000.0f, 0.4f, 0.85f);

            int count = 0;
            for (int i = 0; i <= 40; ++i)
            {
                // 41 points evenly spaced in pitch from 10 Hz to 24 kHz, cut off at half the
                // sample rate. At 48 kHz the last one falls exactly on that limit, which leaves
                // 40; at 96 kHz all 41 are used.
                const double f = 10.0 * std::pow (2400.0, i / 40.0);
                if (f >= 0.5 * rate)
                    break;
                // Negative, so that cos and sin of w form the inverse of z, the delay by one
                // sample, as the response functions expect it.
                const double w = -6.283185307179586 * f / rate;
                // Checked before count is used as an index into the stored points.
                ASSERT_LT (count, core.probeCount) << "rate " << rate;
                for (int k = 0; k < RoomCore::numLines; ++k)
                {
                    const auto direct = RoomModel::responseAt (core, k, {std::cos (w), std::sin (w)});
                    const auto stored = RoomModel::responseAtInverse (core, k, core.probeInverse[count]);
                    // Compares bit patterns, real and imaginary parts separately, so a stored
                    // point that differs only by rounding is caught.
                    EXPECT_TRUE (
                        std::bit_cast<std::uint64_t> (direct.real()) == std::bit_cast<std::uint64_t> (stored.real()) &&
                        std::bit_cast<std::uint64_t> (direct.imag()) == std::bit_cast<std::uint64_t> (stored.imag()))
                        << "rate " << rate << " point " << i << " line " << k;
                }
                ++count;
            }
            // The loop alone would not notice surplus stored points; the counts have to agree at
            // every rate.
            EXPECT_EQ (count, core.probeCount) << "rate " << rate;
        }
    }

    TEST (RoomNetworkDesign, SizeScaleAndFlatShelf)
    {
        // 632 m3 is the reference with a scale of 0.85. The other two volumes lie beyond the range
        // and must land exactly on its ends, 1.5 and 0.45.
        EXPECT_FLOAT_EQ (roomSizeScale (632.0f), 0.85f);
        EXPECT_EQ (roomSizeScale (632.0f * 6.0f), 1.5f);
        EXPECT_EQ (roomSizeScale (632.0f * 0.14f), 0.45f);

        for (bool high : {false, true})
        {
            // With a gain of 1 the numerator equals the denominator, b1 = a1 and b2 = a2, so both
            // shelves pass the signal unchanged.
            const auto c = designRbjShelf (high, 48000.0, 3000.0, 1.0);
            EXPECT_NEAR (c[0], 1.0, 1e-12);
            EXPECT_NEAR (c[1], c[3], 1e-12);
            EXPECT_NEAR (c[2], c[4], 1e-12);
        }

        // A shelf reaches its gain at the far end and stays near 1 at the other.
        auto magnitude = [] (const std::array<double, 5>& c, double f)
        {
            // Evaluates the transfer function on the unit circle at f; z1 is a delay of one
            // sample.
            const double w = 2.0 * 3.14159265358979 * f / 48000.0;
            const std::complex<double> z1 = std::polar (1.0, -w);
            return std::abs ((c[0] + c[1] * z1 + c[2] * z1 * z1) / (1.0 + c[3] * z1 + c[4] * z1 * z1));
        };
        const auto high = designRbjShelf (true, 48000.0, 2000.0, 0.25);
        EXPECT_NEAR (magnitude (high, 20000.0), 0.25, 0.02);
        EXPECT_NEAR (magnitude (high, 30.0), 1.0, 0.01);
        const auto low = designRbjShelf (false, 48000.0, 300.0, 0.5);
        EXPECT_NEAR (magnitude (low, 10.0), 0.5, 0.02);
        EXPECT_NEAR (magnitude (low, 15000.0), 1.0, 0.01);
    }

    // A line whose loop response exceeded 1 at some frequency could make the network grow instead
    // of decay. The long decay of 12 s with both ratios at 2 asks for still longer bass and
    // treble, which forces the design to hold the peak at 0.9995.
    TEST (RoomNetworkDesign, NoLineGainsAtAnyTestFrequencyAndRedesignsOnlyOnChange)
    {
        for (double rate : {44100.0, 96000.0})
        {
            RoomCore core;
            core.prepare (rate);
            computeRoomDecay (core, 1.5f, 12.0f, 250.0f, 2.0f, 6000.0f, 2.0f, 0.85f);
            for (int k = 0; k < RoomCore::numLines; ++k)
            {
                for (int i = 0; i <= 40; ++i)
                {
                    const double f = 10.0 * std::pow (2400.0, i / 40.0);
                    if (f >= rate / 2)
                        break;
                    const double w = -2.0 * 3.14159265358979 * f / rate;
                    EXPECT_LE (std::abs (RoomModel::responseAt (core, k, {std::cos (w), std::sin (w)})), 0.9995 + 1e-9)
                        << rate << " line " << k << " at " << f;
                }
            }

            // The same inputs again change nothing; after a reset they design again.
            core.gain[0] = 0.5f;
            // The altered gain acts as a marker: it survives if the call recognises its inputs and
            // returns early, and is overwritten if it designs again.
            computeRoomDecay (core, 1.5f, 12.0f, 250.0f, 2.0f, 6000.0f, 2.0f, 0.85f);
            EXPECT_EQ (core.gain[0], 0.5f);
            // A reset makes the network forget the inputs of its last design, so the same call now
            // has to replace the marker.
            core.reset();
            computeRoomDecay (core, 1.5f, 12.0f, 250.0f, 2.0f, 6000.0f, 2.0f, 0.85f);
            EXPECT_NE (core.gain[0], 0.5f);
        }
    }

    // RT60 of the late reverberation measured on an impulse's energy decay follows the room's.
    class RoomTailDecay : public ::testing::TestWithParam<std::tuple<double, float>>
    {
    };

    TEST_P (RoomTailDecay, MeasuredRt60FollowsTheRoom)
    {
        const auto [rate, rt60] = GetParam();
        const auto p = lateOnly (rt60);
        ReverbTail tail;
        tail.prepare (rate);

        // Lasts twice the decay time and half a second more, 2.7 s for 1.1 s. The backward
        // integration thus starts far below the -35 dB point, and cutting the response there does
        // not bend the curve where it is read.
        juce::AudioBuffer<float> response (2, (int) ((2.0 * rt60 + 0.5) * rate));
        response.clear();
        response.setSample (0, 0, 1.0f);
        response.setSample (1, 0, 1.0f);
        renderTail (tail, response, p);

        const double measured = reverbtest::rt60Of (response, rate);
        // Allows 20 % either way, so 1.1 s passes between 0.88 s and 1.32 s.
        EXPECT_NEAR (measured, rt60, 0.2 * rt60) << "rate " << rate << " rt60 " << rt60;
    }

    INSTANTIATE_TEST_SUITE_P (RatesAndTimes, RoomTailDecay,
                              ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                                  ::testing::Values (0.4f, 1.1f, 3.0f)));

    // HF RATIO below 1 makes the treble die sooner than the middle.
    TEST (RoomTailTone, HighRatioDarkensTheTail)
    {
        const double rate = 48000.0;
        double brightness[2] = {};
        // The ratio of 1 is the reference; at 0.2 the treble above the 2 kHz corner should last a
        // fifth of the time.
        const float ratios[2] = {1.0f, 0.2f};
        for (int j = 0; j < 2; ++j)
        {
            auto p = lateOnly (1.5f);
            p.hfRatio = ratios[j];
            p.hfHz = 2000.0f;
            ReverbTail tail;
            tail.prepare (rate);
            juce::AudioBuffer<float> response (2, (int) rate);
            response.clear();
            response.setSample (0, 0, 1.0f);
            renderTail (tail, response, p);
            // Skips the first 0.3 s: both tails start with a similar tone, and the difference
            // appears once the treble has had time to decay.
            brightness[j] = reverbtest::brightnessOf (response, (int) (0.3 * rate), (int) rate);
        }
        EXPECT_LT (brightness[1], 0.5 * brightness[0]);
    }

    TEST (RoomTailTiming, FirstBlockStartsAtTheDesignAndReflectionsArriveOnTime)
    {
        const double rate = 48000.0;
        // Direct and late sound are off and the absorption is flat, so the first sound in the
        // response is a reflection whose time can be read directly.
        RoomParams p;
        p.directDb = -24.0f;
        p.revDb = -24.0f;
        p.absorbDb = 0.0f;
        ReverbTail tail;
        tail.prepare (rate);

        juce::AudioBuffer<float> response (2, (int) (0.4 * rate));
        response.clear();
        response.setSample (0, 0, 1.0f);
        response.setSample (1, 0, 1.0f);
        renderTail (tail, response, p);

        // No glide from zero: the earliest reflection arrives on its designed sample at full gain.
        const auto& t = tail.getTuning();
        float earliest = 1e9f;
        for (int j = 0; j < RoomTankState::numReflections; ++j)
            if (t[RoomTankState::gains + j] > 0.0f)
                earliest = std::min (earliest, t[RoomTankState::times + j]);
        // The impulse is on sample 0, so the index of the first sound is the delay itself.
        // Rounding has to match the design's, as the comparison allows no deviation.
        const int expected = (int) std::round (0.001 * rate * earliest);
        EXPECT_EQ (reverbtest::onsetOf (response, 1e-7f), expected);
    }

    TEST (RoomTailStereo, WidthZeroGivesIdenticalWetChannelsAndDirectKeepsItsImage)
    {
        const double rate = 48000.0;
        RoomParams p;
        p.width = 0.0f;
        ReverbTail tail;
        tail.prepare (rate);

        juce::AudioBuffer<float> signal (2, 24000);
        juce::Random random (3);
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            // Sound on the left only. The right output then contains no direct part and is the wet
            // signal by itself.
            signal.setSample (0, i, random.nextFloat() - 0.5f);
            signal.setSample (1, i, 0.0f);
        }
        // Kept because the rendering overwrites the signal, and the direct part has to be
        // subtracted afterwards.
        const auto input = signal;
        renderTail (tail, signal, p);

        // With DIRECT at 0 dB the direct gain is the design's; the wet part is the same on both sides.
        const float direct = tail.getTuning()[RoomTankState::directGain];
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            const float wetLeft = signal.getSample (0, i) - direct * input.getSample (0, i);
            const float wetRight = signal.getSample (1, i);
            // Subtracting the direct part rounds, hence the tolerance although the wet channels
            // themselves are equal.
            ASSERT_NEAR (wetLeft, wetRight, 1e-5f) << i;
        }
    }

    TEST (RoomTailBounds, ExtremeRoomsStayFiniteAndBounded)
    {
        for (double rate : {44100.0, 96000.0})
        {
            for (int model : {1, 2})
            {
                // Beyond what the controls reach: they end at 20000 m3 and 6 s. Together with the
                // raised levels, long bass and treble and a close listener this is meant to load
                // the feedback as heavily as possible.
                RoomParams p;
                p.model = model;
                p.volume = 30000.0f;
                p.rt60 = 12.0f;
                p.lfRatio = 2.0f;
                p.hfRatio = 2.0f;
                p.dist = 0.5f;
                p.directDb = 12.0f;
                p.earlyDb = 12.0f;
                p.revDb = 12.0f;
                p.balanceDb = 12.0f;
                p.width = 1.5f;
                p.dim = 3.99f;
                ReverbTail tail;
                tail.prepare (rate);
                juce::AudioBuffer<float> signal (2, (int) (3 * rate));
                juce::Random random (9);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < signal.getNumSamples(); ++i)
                        signal.setSample (ch, i, 2.0f * random.nextFloat() - 1.0f);
                renderTail (tail, signal, p, 300);
                EXPECT_TRUE (reverbtest::allFinite (signal)) << rate << " " << model;
                // Generous, since the direct, early and late levels are each raised by 12 dB,
                // about fourfold. It is there to catch a network that keeps growing over the three
                // seconds, not to fix a level.
                EXPECT_LT (reverbtest::peakOf (signal), 100.0f) << rate << " " << model;
            }
        }
    }

} // namespace
} // namespace kolvaray
