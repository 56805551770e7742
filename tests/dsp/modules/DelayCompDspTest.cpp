/*
 * Checks the delay module by rendering known signals through it and measuring what comes back:
 * echo position, repeat level, tail length, filter loss, clicks and metering. Most tests build a
 * slot, prepare a module at a sample rate, then let renderRange process a buffer in place, block
 * by block. The module keeps its delay lines and glides between calls, so a second render on the
 * same module continues from the first. Where exact echo timing matters, silence is rendered first
 * so that the time glide is over before the signal starts.
 */
#include "dsp/modules/DelayCompDsp.h"
#include "DynamicsTestTools.h"
#include "engine/model/ModuleTypes.h"
#include "engine/runtime/TailEstimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{
using kolvaray::DelayCompDsp;
namespace ModuleType = kolvaray::ModuleType;
using kolvaray::ProcessContext;
using kolvaray::SlotRecord;
using P = DelayCompDsp::Param;

constexpr int blockSize = 256;

// A DELAY slot that passes the repeats unfiltered and fully wet, unless changed.
SlotRecord delaySlot (std::initializer_list<std::pair<int, float>> changes)
{
    // Feedback 0 gives a single echo and mix 1 removes the dry signal, so a test sees nothing but
    // the wet path unless it asks for more.
    auto slot = dyntest::slotOf (
        ModuleType::delay,
        {{P::feedbackParam, 0.0f}, {P::lowCutParam, 20.0f}, {P::highCutParam, 20000.0f}, {P::mixParam, 1.0f}});
    // Applied after the defaults, so a change to the same parameter wins; if an index is listed
    // twice, the last value stays.
    for (const auto& [index, value] : changes)
        slot.params[index] = value;
    return slot;
}

// Renders [start, end) of the signal through the module in blocks, as the chain calls it.
void renderRange (DelayCompDsp& module, juce::AudioBuffer<float>& signal, const SlotRecord& slot, int start, int end,
                  double bpm = 0.0, bool midSide = false, int block = blockSize)
{
    // A bpm of 0, the default, stands for no tempo: a synced slot then uses its free time, as the
    // echo cases expect.
    ProcessContext ctx;
    ctx.midSide = midSide;
    ctx.bpm = bpm;
    for (int pos = start; pos < end; pos += block)
    {
        // The last block is cut to what is left, so lengths need not be multiples of the block. A
        // range of 9700 samples gives 37 blocks of 256 and one of 228.
        const int n = std::min (block, end - pos);
        // The view points into the signal's own memory, so the module overwrites its input. A test
        // that needs the input later must measure or copy it before rendering.
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), signal.getNumChannels(), pos, n);
        module.record = slot;
        module.process (view, slot, ctx);
    }
}

// Index of the first sample at or after start whose magnitude exceeds a tenth of the channel's peak there.
int onset (const juce::AudioBuffer<float>& b, int channel, int start)
{
    // The threshold follows the channel's own peak, so echoes of 1.0 and -0.5 are found at the
    // same index. In pure silence it is 0, nothing exceeds it and the result is -1.
    const float threshold = 0.1f * dyntest::peak (b, channel, start);
    for (int i = start; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (channel, i)) > threshold)
            return i;
    return -1;
}

// A 1 kHz tone burst under a Hann window, on every channel, starting at start.
void addBurst (juce::AudioBuffer<float>& b, int start, int length, double rate, float amplitude = 0.5f)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < length; ++i)
        {
            // The window starts at 0 and reaches 1 in the middle, where the sine crosses zero. The
            // peak therefore lies just under the amplitude: for 480 samples at 48 kHz it is about
            // 0.497 instead of 0.5. The caller must leave room for start + length samples.
            const double window = 0.5 - 0.5 * std::cos (2.0 * dyntest::pi * i / length);
            b.setSample (ch, start + i,
                         amplitude * (float) (window * std::sin (2.0 * dyntest::pi * 1000.0 * i / rate)));
        }
}

// Long enough for the time glide from its start value to settle.
int prerollOf (double rate)
{
    // 0.2 s is 9600 samples at 48 kHz. Tests place their impulse or burst at this index, with
    // silence before it.
    return (int) (0.2 * rate);
}

// One echo setting and the delay it must give. The free time counts when sync is off or no
// positive tempo is known; otherwise the division is a table index given as a float, and bpm sets
// its length.
struct EchoCase
{
    double rate;
    float timeMs;
    bool sync;
    float division;
    double bpm;
    int expectedSamples;
};

class DelayEchoTime : public ::testing::TestWithParam<EchoCase>
{
};

// An impulse comes back once, on both channels, after the free time or the synced division at the tempo.
TEST_P (DelayEchoTime, ImpulseReturnsAfterTheSetTime)
{
    const auto c = GetParam();
    DelayCompDsp module;
    module.prepare (c.rate, blockSize);

    const auto slot =
        delaySlot ({{P::timeParam, c.timeMs}, {P::syncParam, c.sync ? 1.0f : 0.0f}, {P::divisionParam, c.division}});
    const int start = prerollOf (c.rate);
    // The extra 4096 samples leave room behind the echo for the check that nothing follows it.
    juce::AudioBuffer<float> signal (2, start + c.expectedSamples + 4096);
    signal.clear();
    signal.setSample (0, start, 1.0f);
    // The right impulse has half the left one's magnitude, so swapped or summed lines would break
    // the 0.5 ratio checked below.
    signal.setSample (1, start, -0.5f);

    renderRange (module, signal, slot, 0, signal.getNumSamples(), c.bpm);

    // With the dry signal absent, the first sample over the threshold belongs to the echo, even
    // for a delay of one sample.
    EXPECT_EQ (onset (signal, 0, start) - start, c.expectedSamples);
    EXPECT_EQ (onset (signal, 1, start) - start, c.expectedSamples);
    // Each line carries its own channel, and without feedback the echo comes once.
    const float left = dyntest::peak (signal, 0, start);
    EXPECT_GT (left, 0.4f);
    EXPECT_NEAR (dyntest::peak (signal, 1, start) / left, 0.5f, 1.0e-3f);
    // The 200 samples skipped let the echo itself die away before the remainder must stay below 1%
    // of its peak.
    const int after = start + c.expectedSamples + 200;
    EXPECT_LT (std::max (dyntest::peak (signal, 0, after), dyntest::peak (signal, 1, after)), 0.01f * left);
}

// Free cases are time times rate: 250 ms at 48 kHz is 12000 samples. Synced cases are beats times
// 60 / bpm times rate: division 10 is half a beat, so 0.5 * 0.5 s * 48000 = 12000, while 17 is
// three beats, 72000 at 120 BPM and 6 s at 30 BPM. The 900 ms in the synced cases would give
// 43200, which none of them expects, so a wrong fall back to the free time shows up.
INSTANTIATE_TEST_SUITE_P (
    FreeAndSynced, DelayEchoTime,
    ::testing::Values (EchoCase{48000.0, 250.0f, false, 10.0f, 0.0, 12000},
                       EchoCase{44100.0, 500.0f, false, 10.0f, 0.0, 22050},
                       EchoCase{96000.0, 2000.0f, false, 10.0f, 0.0, 192000},
                       EchoCase{48000.0, 1.0f, false, 10.0f, 0.0, 48},
                       EchoCase{48000.0, 0.001f, false, 10.0f, 0.0, 1},       // held at one sample
                       EchoCase{48000.0, 6000.0f, false, 10.0f, 0.0, 192000}, // held at four seconds
                       EchoCase{48000.0, 900.0f, true, 10.0f, 120.0, 12000},  // 1/8 at 120 BPM
                       EchoCase{48000.0, 900.0f, true, 17.0f, 120.0, 72000},  // 1/2D
                       EchoCase{48000.0, 900.0f, true, 13.0f, 90.0, 32000},   // 1/4 at 90 BPM
                       EchoCase{48000.0, 900.0f, true, -3.0f, 120.0, 1000},   // below the table: 1/64T
                       EchoCase{48000.0, 900.0f, true, 40.0f, 120.0, 72000},  // above the table: 1/2D
                       EchoCase{48000.0, 900.0f, true, 10.9f, 120.0, 12000},  // truncated, not rounded
                       EchoCase{48000.0, 300.0f, true, 10.0f, 0.0, 14400},    // no tempo: the free time
                       EchoCase{48000.0, 300.0f, true, 10.0f, -20.0, 14400},
                       EchoCase{48000.0, 900.0f, true, 17.0f, 30.0, 192000})); // 6 s held at four seconds

// The tail estimate reads the same note values as the synced time.
TEST (DelayDivisions, MatchTheTailEstimateTable)
{
    // The beats live in two separate arrays, one for the module and one for the estimate. A
    // division changed in one must be changed in the other, or estimated tails no longer fit the
    // sound.
    for (int i = 0; i < kolvaray::kNumDelayDivisions; ++i)
        EXPECT_NEAR (kolvaray::kDelayDivisions[i].beats, kolvaray::kDelayDivisionBeats[i], 1.0e-7) << i;
}

// The pair holds the feedback set on the slot and the ratio expected between neighbouring repeats.
class DelayFeedback : public ::testing::TestWithParam<std::pair<float, float>>
{
};

// Each repeat is the previous one times the feedback, which stops at 0.95.
TEST_P (DelayFeedback, RepeatsDecayByTheFeedback)
{
    const auto [set, expected] = GetParam();
    constexpr double rate = 48000.0;
    // 100 ms at 48 kHz, so it must change together with the time parameter below.
    constexpr int period = 4800;
    DelayCompDsp module;
    module.prepare (rate, blockSize);

    const auto slot = delaySlot ({{P::timeParam, 100.0f}, {P::feedbackParam, set}});
    const int start = prerollOf (rate);
    juce::AudioBuffer<float> signal (2, start + 7 * period);
    signal.clear();
    // The burst is a tenth of the period long, so repeats do not overlap and each window holds one
    // of them.
    addBurst (signal, start, 480, rate);
    renderRange (module, signal, slot, 0, signal.getNumSamples());

    // Each window opens 200 samples before its echo is due and closes 200 before the next. The
    // first echo has not passed the feedback yet, so it is compared with the input level.
    float previous = dyntest::peak (signal, 0, start + period - 200, start + 2 * period - 200);
    EXPECT_NEAR (previous, 0.5f, 0.01f);
    for (int k = 2; k < 6; ++k)
    {
        const float echo = dyntest::peak (signal, 0, start + k * period - 200, start + (k + 1) * period - 200);
        EXPECT_NEAR (echo / previous, expected, 0.01f * expected) << "repeat " << k;
        EXPECT_NEAR (dyntest::peak (signal, 1, start + k * period - 200, start + (k + 1) * period - 200), echo, 1e-4f);
        previous = echo;
    }
}

INSTANTIATE_TEST_SUITE_P (Levels, DelayFeedback,
                          ::testing::Values (std::pair{0.2f, 0.2f}, std::pair{0.5f, 0.5f}, std::pair{0.95f, 0.95f},
                                             std::pair{2.0f, 0.95f}));

// Settings whose tail is both estimated from the slot and measured from the output.
struct TailCase
{
    float timeMs;
    float feedback;
    bool ping;
    bool sync;
    float division;
};

class DelayTail : public ::testing::TestWithParam<TailCase>
{
};

// After the input stops the repeats fall 60 dB below it within the slot's tail estimate, and not
// much earlier than its repeat count says.
TEST_P (DelayTail, MeasuredTailAgreesWithTheEstimate)
{
    const auto c = GetParam();
    constexpr double rate = 48000.0;
    constexpr int burst = 240;
    DelayCompDsp module;
    module.prepare (rate, blockSize);

    // Built without delaySlot, so the two cuts stay as slotOf leaves them.
    const auto slot = dyntest::slotOf (ModuleType::delay, {{P::timeParam, c.timeMs},
                                                           {P::feedbackParam, c.feedback},
                                                           {P::pingParam, c.ping ? 1.0f : 0.0f},
                                                           {P::syncParam, c.sync ? 1.0f : 0.0f},
                                                           {P::divisionParam, c.division},
                                                           {P::mixParam, 1.0f}});
    const double estimate = kolvaray::delayTailSeconds (slot);
    const int start = prerollOf (rate);
    // Renders 30% and half a second past the estimate, so a tail that outlasts it is still seen:
    // an estimate of 2 s gives 3.1 s.
    juce::AudioBuffer<float> signal (2, start + (int) ((estimate * 1.3 + 0.5) * rate));
    signal.clear();
    addBurst (signal, start, burst, rate);
    // Read before rendering, because the output replaces the input in the same buffer.
    const float inputPeak = dyntest::peak (signal, 0);

    // The estimate takes a synced division at 60 BPM.
    renderRange (module, signal, slot, 0, signal.getNumSamples(), 60.0);

    // Ends as the last sample on either channel above a thousandth of the input peak, which is -60
    // dB. If nothing comes back it stays at start, the measured time turns negative and the lower
    // bound fails.
    int last = start;
    for (int i = start; i < signal.getNumSamples(); ++i)
        if (std::max (std::abs (signal.getSample (0, i)), std::abs (signal.getSample (1, i))) > 1.0e-3f * inputPeak)
            last = i;

    // Counted from the end of the burst, the moment the input stops.
    const double measured = (last - (start + burst)) / rate;
    EXPECT_LE (measured, estimate);
    // The tail ends on a whole repeat, so it can stop well before the estimate; hence the loose
    // lower bound.
    EXPECT_GE (measured, 0.6 * estimate);
}

// With feedback 0.35 the seventh echo is at 0.35^6 = 0.0018 and the eighth at 0.0006, so filters
// aside the tail ends near 7 * 250 ms = 1.75 s. The synced case runs at half a beat, 500 ms at 60
// BPM, and not at its 900 ms. Feedback 0 leaves a single echo.
INSTANTIATE_TEST_SUITE_P (Settings, DelayTail,
                          ::testing::Values (TailCase{250.0f, 0.35f, false, false, 10.0f},
                                             TailCase{100.0f, 0.8f, false, false, 10.0f},
                                             TailCase{120.0f, 0.5f, true, false, 10.0f},
                                             TailCase{300.0f, 0.0f, false, false, 10.0f},
                                             TailCase{900.0f, 0.2f, false, true, 10.0f}));

struct PingCase
{
    bool midSide;
    float rightScale; // the right input is the left one times this
};

class DelayPingPong : public ::testing::TestWithParam<PingCase>
{
};

// The summed input goes left first; every repeat then changes side, with one feedback step per pair.
TEST_P (DelayPingPong, RepeatsAlternateChannels)
{
    const auto c = GetParam();
    constexpr double rate = 48000.0;
    constexpr int period = 4800;
    constexpr float fb = 0.5f;
    DelayCompDsp module;
    module.prepare (rate, blockSize);

    const auto slot = delaySlot ({{P::timeParam, 100.0f}, {P::feedbackParam, fb}, {P::pingParam, 1.0f}});
    const int start = prerollOf (rate);
    juce::AudioBuffer<float> signal (2, start + 6 * period);
    signal.clear();
    addBurst (signal, start, 480, rate);
    signal.applyGain (1, start, 480, c.rightScale);

    float sum = 0.0f;
    // Half the sum of left and right, taken while the buffer still holds left and right. A right
    // scale of 1 gives the full burst peak, 0 gives half of it and -0.5 a quarter.
    for (int i = start; i < start + 480; ++i)
        sum = std::max (sum, std::abs (0.5f * (signal.getSample (0, i) + signal.getSample (1, i))));

    // The burst is built as left and right, so it is converted to the form a mid/side block has
    // before the module sees it.
    if (c.midSide)
        kolvaray::decodeMidSide (signal, signal.getNumSamples());
    renderRange (module, signal, slot, 0, signal.getNumSamples(), 0.0, c.midSide);
    // Converted back so that the peaks below are read per side; in mid/side form a repeat on one
    // side would show in both channels.
    if (c.midSide)
        kolvaray::encodeMidSide (signal, signal.getNumSamples());

    // With feedback 0.5 the four repeats are expected at sum, sum, sum / 2 and sum / 2.
    float expected = sum;
    for (int k = 1; k <= 4; ++k)
    {
        const int from = start + k * period - 200;
        const int to = from + period;
        // Odd repeats belong to the left, even ones to the right, and the other side must stay
        // silent in the same window.
        const int loud = k % 2 == 1 ? 0 : 1;
        EXPECT_NEAR (dyntest::peak (signal, loud, from, to), expected, 0.01f * expected + 1e-4f) << "repeat " << k;
        EXPECT_LT (dyntest::peak (signal, 1 - loud, from, to), 1e-4f) << "repeat " << k;
        if (k % 2 == 0)
            expected *= fb;
    }
}

INSTANTIATE_TEST_SUITE_P (Forms, DelayPingPong,
                          ::testing::Values (PingCase{false, 1.0f}, PingCase{true, 1.0f}, PingCase{false, 0.0f},
                                             PingCase{true, -0.5f}));

// A mono block uses one line: the left input returns on the left with plain feedback, ping-pong or not.
TEST (DelayMono, OneChannelRepeatsOnItselfWhateverThePingPong)
{
    constexpr double rate = 48000.0;
    for (const float ping : {0.0f, 1.0f})
    {
        // A new module for each setting, so no repeats carry over from the previous pass.
        DelayCompDsp module;
        module.prepare (rate, blockSize);
        const auto slot = delaySlot ({{P::timeParam, 50.0f}, {P::feedbackParam, 0.5f}, {P::pingParam, ping}});
        const int start = prerollOf (rate);
        juce::AudioBuffer<float> signal (1, start + 3 * 2400 + 1000);
        signal.clear();
        signal.setSample (0, start, 1.0f);
        renderRange (module, signal, slot, 0, signal.getNumSamples());

        EXPECT_EQ (onset (signal, 0, start) - start, 2400) << ping;
        // The window from 4000 to 6000 holds the second echo, due at 4800, and leaves out those at
        // 2400 and 7200. The peak over the whole range is the first echo.
        EXPECT_NEAR (dyntest::peak (signal, 0, start + 4000, start + 6000), 0.5f * dyntest::peak (signal, 0, start),
                     0.05f)
            << ping;
    }
}

// Cuts as set on the slot, the test tone, and its expected level in dB relative to the input tone.
struct FilterCase
{
    float lowCut;
    float highCut;
    double tone;
    double expectedDb;
    double toleranceDb;
};

class DelayFilters : public ::testing::TestWithParam<FilterCase>
{
};

// A steady tone comes back through the repeat filters: -3 dB at either cut, 12 dB an octave further.
TEST_P (DelayFilters, RepeatsAreShapedByLowAndHighCut)
{
    const auto c = GetParam();
    constexpr double rate = 48000.0;
    DelayCompDsp module;
    module.prepare (rate, blockSize);

    // Feedback stays 0, so the tone passes the filters once and the level shows a single pass.
    const auto slot = delaySlot ({{P::timeParam, 20.0f}, {P::lowCutParam, c.lowCut}, {P::highCutParam, c.highCut}});
    auto signal = dyntest::sineBuffer (2, 48000, c.tone, rate, 0.5f);
    renderRange (module, signal, slot, 0, signal.getNumSamples());

    const int length = 24000;
    // Measured over the second half second, after the time glide and the filters have settled.
    // 24000 samples hold whole cycles of every tone in the cases.
    const double level = dyntest::toneLevel (signal, 0, 24000, length, c.tone, rate);
    EXPECT_NEAR (dyntest::toDb (level / 0.5), c.expectedDb, c.toleranceDb);
}

// The levels follow -10 * log10 (1 + r^4), with r the frequency ratio past the cut: 3.01 dB at r =
// 1, 12.3 at 2 and 24.1 at 4. In the last two cases the tone sits on the limit, so a cut that was
// not held there would read about -16 and -24 dB instead of -3.
INSTANTIATE_TEST_SUITE_P (Cuts, DelayFilters,
                          ::testing::Values (FilterCase{20.0f, 20000.0f, 1000.0, 0.0, 0.05},
                                             FilterCase{500.0f, 20000.0f, 500.0, -3.01, 0.1},
                                             FilterCase{20.0f, 4000.0f, 4000.0, -3.01, 0.1},
                                             FilterCase{20.0f, 2000.0f, 4000.0, -12.3, 1.0},
                                             FilterCase{1000.0f, 20000.0f, 250.0, -24.1, 1.0},
                                             FilterCase{5000.0f, 20000.0f, 2000.0, -3.01, 0.1}, // held at 2 kHz
                                             FilterCase{20.0f, 50.0f, 200.0, -3.01, 0.1}));     // held at 200 Hz

// Every repeat passes the filters again: above the high cut each repeat loses more than the one before.
TEST (DelayFilters, EachRepeatIsFilteredAgain)
{
    constexpr double rate = 48000.0;
    constexpr int period = 4800;
    DelayCompDsp module;
    module.prepare (rate, blockSize);
    const auto slot = delaySlot ({{P::timeParam, 100.0f}, {P::feedbackParam, 0.9f}, {P::highCutParam, 1000.0f}});
    const int start = prerollOf (rate);
    juce::AudioBuffer<float> signal (2, start + 5 * period);
    signal.clear();
    addBurst (signal, start, 2400, rate); // 1 kHz at the cut: about -3 dB per pass
    renderRange (module, signal, slot, 0, signal.getNumSamples());

    const float first = dyntest::peak (signal, 0, start + period - 200, start + 2 * period - 200);
    const float second = dyntest::peak (signal, 0, start + 2 * period - 200, start + 3 * period - 200);
    EXPECT_NEAR (dyntest::toDb (first / 0.5), -3.0, 0.5);
    // The second repeat takes one more filter pass and one feedback step: -3.0 - 0.9 = about -3.9
    // dB below the first.
    EXPECT_NEAR (dyntest::toDb (second / first), dyntest::toDb (0.9) - 3.0, 0.5);
}

// Parameter changes in two layers: before is laid over the test's base slot, and after over that
// result, so after lists just what steps.
struct ChangeCase
{
    const char* name;
    std::vector<std::pair<int, float>> before;
    std::vector<std::pair<int, float>> after;
};

class DelayChanges : public ::testing::TestWithParam<ChangeCase>
{
};

// A step of time, sync, feedback or mix glides: the output's largest step stays near the steady tone's.
TEST_P (DelayChanges, StepWithoutClick)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    DelayCompDsp module;
    module.prepare (rate, blockSize);

    auto before = delaySlot ({{P::feedbackParam, 0.5f}, {P::timeParam, 250.0f}});
    for (const auto& [index, value] : c.before)
        before.params[index] = value;
    auto after = before;
    for (const auto& [index, value] : c.after)
        after.params[index] = value;

    auto signal = dyntest::sineBuffer (2, 3 * 48000, 200.0, rate, 0.25f);
    // The step falls 100 samples past a whole number of 240-sample tone cycles and away from the
    // 256-sample block grid; the block before it has 228 samples.
    const int change = 48000 + 100;
    renderRange (module, signal, before, 0, change, 120.0);
    renderRange (module, signal, after, change, signal.getNumSamples(), 120.0);

    auto slice = [&] (int from, int to)
    {
        juce::AudioBuffer<float> part (2, to - from);
        for (int ch = 0; ch < 2; ++ch)
            part.copyFrom (ch, 0, signal, ch, from, to - from);
        return part;
    };
    const auto steadyBefore = slice (change - 12000, change);
    const auto steadyAfter = slice (signal.getNumSamples() - 12000, signal.getNumSamples());
    // Starts one sample early, so the jump from the last old sample to the first new one is
    // counted too.
    const auto around = slice (change - 1, change + 24000);
    for (int ch = 0; ch < 2; ++ch)
    {
        // The larger of the two steady slopes is the yardstick, since a change of mix or feedback
        // can leave the tone louder or quieter. At 200 Hz and amplitude 0.25 the input itself
        // moves at most about 0.0065 per sample, so a click stands out clearly.
        const float steady = std::max (dyntest::largestJump (steadyBefore, ch), dyntest::largestJump (steadyAfter, ch));
        EXPECT_LT (dyntest::largestJump (around, ch), 3.0f * steady) << c.name << " channel " << ch;
    }
}

// All cases run at 120 BPM. "sync on" goes from 250 ms to division 13, one beat, which is 500 ms.
INSTANTIATE_TEST_SUITE_P (
    Steps, DelayChanges,
    ::testing::Values (ChangeCase{"shorter", {}, {{P::timeParam, 175.0f}}},
                       ChangeCase{"longer", {}, {{P::timeParam, 350.0f}}},
                       ChangeCase{"sync on", {}, {{P::syncParam, 1.0f}, {P::divisionParam, 13.0f}}},
                       ChangeCase{"division", {{P::syncParam, 1.0f}}, {{P::syncParam, 1.0f}, {P::divisionParam, 8.0f}}},
                       ChangeCase{"feedback", {{P::feedbackParam, 0.2f}}, {{P::feedbackParam, 0.9f}}},
                       ChangeCase{
                           "mix in ping-pong", {{P::pingParam, 1.0f}, {P::mixParam, 0.6f}}, {{P::mixParam, 0.1f}}},
                       ChangeCase{"mix", {{P::mixParam, 0.2f}}, {{P::mixParam, 1.0f}}}));

// While the mix rests at 0 the input passes bit for bit and the lines empty, so old repeats never return.
TEST (DelayMixZero, PassesExactlyAndRestartsEmpty)
{
    constexpr double rate = 48000.0;
    DelayCompDsp module;
    module.prepare (rate, blockSize);
    auto wet = delaySlot ({{P::timeParam, 30.0f}, {P::feedbackParam, 0.9f}});
    auto silent = wet;
    silent.params[P::mixParam] = 0.0f;

    auto noise = dyntest::lcgNoiseFloatBuffer (2, prerollOf (rate) + 8 * blockSize, 5u, 0.5f);
    renderRange (module, noise, wet, 0, noise.getNumSamples());
    // Proves that there was wet signal to lose; without it the silence checked at the end would
    // mean nothing.
    ASSERT_GT (module.getMeter(), 0.0f);

    // The first block ramps the mix down; from the second on it rests at 0.
    auto quiet = dyntest::lcgNoiseFloatBuffer (2, 4 * blockSize, 9u, 0.5f);
    // A copy of the samples, taken before the render overwrites them.
    const juce::AudioBuffer<float> input (quiet);
    renderRange (module, quiet, silent, 0, quiet.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = blockSize; i < quiet.getNumSamples(); ++i)
            ASSERT_EQ (quiet.getSample (ch, i), input.getSample (ch, i));
    EXPECT_EQ (module.getMeter(), 0.0f);

    // Eight blocks are 2048 samples, longer than the 30 ms delay of 1440, so anything left in the
    // lines would come out within this buffer. The input is silent, so the output must be exactly
    // 0.
    juce::AudioBuffer<float> after (2, 8 * blockSize);
    after.clear();
    renderRange (module, after, wet, 0, after.getNumSamples());
    EXPECT_EQ (dyntest::peak (after, 0), 0.0f);
    EXPECT_EQ (dyntest::peak (after, 1), 0.0f);
}

// The parameter tells whether the observed module gets its blocks in mid/side form.
class DelayTap : public ::testing::TestWithParam<bool>
{
};

// With a card attached the tap's block level is the wet block's peak in left and right, whatever the
// module's mix, and 0 while the mix rests at 0.
TEST_P (DelayTap, BlockLevelIsTheWetPeak)
{
    const bool midSide = GetParam();
    constexpr double rate = 48000.0;
    // Both modules get the same audio and settings apart from the mix. The second runs at mix 1,
    // so its output is the wet signal the first one's tap must report.
    DelayCompDsp mixed, wetOnly;
    mixed.prepare (rate, blockSize);
    wetOnly.prepare (rate, blockSize);
    // Marks the tap as being read; the reference module has no reader.
    mixed.tap.readers.store (1);

    const auto wet = delaySlot ({{P::timeParam, 3.0f},
                                 {P::feedbackParam, 0.6f},
                                 {P::lowCutParam, 150.0f},
                                 {P::highCutParam, 6000.0f},
                                 {P::pingParam, 1.0f}});
    auto partly = wet;
    partly.params[P::mixParam] = 0.3f;

    ProcessContext ctx;
    ctx.midSide = midSide;
    ProcessContext plain;

    for (int b = 0; b < 12; ++b)
    {
        auto leftRight = dyntest::lcgNoiseFloatBuffer (2, blockSize, 100u + (unsigned) b, 0.5f);
        // A quieter right channel makes the two inputs differ, so mistaking mid/side levels for
        // left and right would change the peak.
        leftRight.applyGain (1, 0, blockSize, 0.3f);
        auto block = leftRight;
        if (midSide)
            kolvaray::decodeMidSide (block, blockSize);

        mixed.record = partly;
        kolvaray::processSlot (mixed, block, partly, ctx);
        wetOnly.process (leftRight, wet, plain);

        ASSERT_TRUE (mixed.tap.active);
        // The reference was processed in place, so leftRight now holds the wet output instead of
        // the noise.
        const float wetPeak = kolvaray::peakOfBuffer (leftRight, blockSize);
        EXPECT_NEAR (mixed.tap.blockLevel, wetPeak, 1.0e-5f * wetPeak) << "block " << b;
        EXPECT_FLOAT_EQ (mixed.getMeter(), mixed.tap.blockLevel);
    }

    auto off = partly;
    off.params[P::mixParam] = 0.0f;
    // Two blocks are needed: the first ramps the mix down and the second rests at 0, which is
    // where the level is read.
    for (int b = 0; b < 2; ++b)
    {
        auto block = dyntest::lcgNoiseFloatBuffer (2, blockSize, 300u + (unsigned) b, 0.5f);
        kolvaray::processSlot (mixed, block, off, ctx);
    }
    EXPECT_EQ (mixed.tap.blockLevel, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Forms, DelayTap, ::testing::Bool());

} // namespace
