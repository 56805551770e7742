/*
 * Checks the taps that reduce audio blocks to one frame of peak and gain values every 4 ms and
 * keep the frames in ring lanes. A driver per tap hides the differing endBlock arguments, so one
 * parameterized suite covers what the taps share: capture only with a reader, frame timing, a
 * second prepare, overlong blocks and a lapped reader. The later tests use a tap directly and
 * check what its lanes hold. They prepare, attach a reader, give the input to beginBlock and the
 * output to endBlock, then look at the frame counter and the lanes.
 */
#include "dsp/modules/DynamicsTaps.h"
#include "DynamicsTestTools.h"
#include "engine/runtime/LappedRingTools.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kolvaray;

namespace
{
// One kind of tap driven the way its modules drive it, so every tap can run through the same tables.
struct TapDriver
{
    // Drivers are owned through unique_ptr<TapDriver>, so deleting one has to reach the derived
    // destructor that destroys its tap.
    virtual ~TapDriver() = default;
    virtual DynamicsTapReaders& readers() = 0;
    virtual void prepare (double rate, int maxBlock) = 0;
    virtual void block (juce::AudioBuffer<float>& b, int n, bool midSide) = 0;
    virtual std::uint32_t frames() const = 0;
    virtual int laneCount() const = 0;
    // Looks straight into the ring without asking whether that frame is still there. Frame numbers
    // that agree in the masked bits share one place, so the caller has to know which frame it
    // holds.
    virtual float lane (int lane, std::uint32_t frame) const = 0;
    // Unlike lane, this can refuse: the result says whether the frame was handed over, which the
    // lapping test needs to tell a whole frame from none.
    virtual bool read (std::uint32_t frame, float* out) const = 0;
};

struct ScopeDriver final : TapDriver
{
    ScopeTap tap;
    DynamicsTapReaders& readers() override { return tap; }
    void prepare (double rate, int maxBlock) override { tap.prepare (rate, maxBlock); }
    void block (juce::AudioBuffer<float>& b, int n, bool midSide) override
    {
        // endBlock runs only after a beginBlock that returned true. Both get the same buffer with
        // nothing done in between, so the tap sees a module whose output equals its input.
        if (tap.beginBlock (b, n, midSide))
        {
            // The loop ends at capturedSamples (n) and not at n, because one test sends 384
            // samples to a tap prepared for 192. The value 2 is not zero, so a frame captured
            // without a reader would show in the lanes.
            for (int i = 0; i < tap.capturedSamples (n); ++i)
                tap.auxiliary[(size_t) i] = 2.0f;
            tap.endBlock (b, n, midSide);
        }
    }
    std::uint32_t frames() const override { return tap.framesWritten(); }
    int laneCount() const override { return ScopeTap::numLanes; }
    float lane (int l, std::uint32_t f) const override { return tap.lanes[l][f & ScopeTap::laneMask]; }
    bool read (std::uint32_t f, float* out) const override { return laptest::readInto (tap, f, out); }
};

struct DynDriver final : TapDriver
{
    DynTap tap;
    DynamicsTapReaders& readers() override { return tap; }
    void prepare (double rate, int maxBlock) override { tap.prepare (rate, maxBlock); }
    void block (juce::AudioBuffer<float>& b, int n, bool midSide) override
    {
        // The drive stays at 1 from the start to the end of the block. The last flag is false
        // here; the test that expects the reduction to be worked out from the signals passes true.
        if (tap.beginBlock (b, n, midSide))
            tap.endBlock (b, n, midSide, 1.0f, 1.0f, 3.0f, false);
    }
    std::uint32_t frames() const override { return tap.framesWritten(); }
    int laneCount() const override { return DynTap::numLanes; }
    float lane (int l, std::uint32_t f) const override { return tap.lanes[l][f & DynTap::laneMask]; }
    bool read (std::uint32_t f, float* out) const override { return laptest::readInto (tap, f, out); }
};

struct OttDriver final : TapDriver
{
    OttTap tap;
    DynamicsTapReaders& readers() override { return tap; }
    void prepare (double rate, int maxBlock) override { tap.prepare (rate, maxBlock); }
    void block (juce::AudioBuffer<float>& b, int n, bool midSide) override
    {
        const float gains[3] = {-2.0f, 1.0f, 4.0f};
        if (tap.beginBlock (b, n, midSide))
            tap.endBlock (b, n, midSide, 1.0f, 120.0f, 2500.0f, gains);
    }
    std::uint32_t frames() const override { return tap.framesWritten(); }
    int laneCount() const override { return OttTap::numLanes; }
    float lane (int l, std::uint32_t f) const override { return tap.lanes[l][f & OttTap::laneMask]; }
    bool read (std::uint32_t f, float* out) const override { return laptest::readInto (tap, f, out); }
};

enum class Kind
{
    scope,
    dyn,
    ott
};

// A new Kind needs a case here, one in kindName and an entry in the suite's value list. Without a
// case here the switch falls through to a null driver, which the tests dereference unchecked.
std::unique_ptr<TapDriver> makeDriver (Kind kind)
{
    switch (kind)
    {
        case Kind::scope:
            return std::make_unique<ScopeDriver>();
        case Kind::dyn:
            return std::make_unique<DynDriver>();
        case Kind::ott:
            return std::make_unique<OttDriver>();
    }
    return nullptr;
}

// GoogleTest appends this text to the test name, so it has to be unique for each kind and made of
// letters, digits or underscores.
std::string kindName (const testing::TestParamInfo<Kind>& info)
{
    switch (info.param)
    {
        case Kind::scope:
            return "ScopeTap";
        case Kind::dyn:
            return "DynTap";
        case Kind::ott:
            return "OttTap";
    }
    return "unknown";
}

class DynamicsTapKinds : public testing::TestWithParam<Kind>
{
};

// A tap without a card costs nothing and shows nothing, whatever passes through the module.
TEST_P (DynamicsTapKinds, WritesNothingWithoutAReader)
{
    auto tap = makeDriver (GetParam());
    tap->prepare (48000.0, 512);

    auto signal = dyntest::lcgNoiseFloatBuffer (2, 512, 11u, 0.5f);
    // 40 blocks of 512 are 20480 samples, enough for 106 frames of 192 if anything were captured.
    // The alternating flag sends both left/right and mid/side blocks through.
    for (int b = 0; b < 40; ++b)
        tap->block (signal, 512, b % 2 == 0);

    EXPECT_EQ (tap->frames(), 0u);
    for (int l = 0; l < tap->laneCount(); ++l)
        for (std::uint32_t f = 0; f < 2048; ++f)
            ASSERT_EQ (tap->lane (l, f), 0.0f) << "lane " << l << " frame " << f;

    // A reader that attached and left again changes nothing either.
    tap->readers().attachReader();
    tap->readers().detachReader();
    // These 512 samples hold two whole frames of 192, so a capture left on after the detach would
    // move the counter to 2.
    tap->block (signal, 512, false);
    EXPECT_EQ (tap->frames(), 0u);
}

struct FrameCase
{
    double rate;
    int blockSize;
    int seconds;
    // Expected whole frames: all samples divided by the frame length and rounded down, as a
    // remainder stays in the unfinished frame.
    std::uint32_t frames;
};

// 4 ms frames whatever the block size, carried across block boundaries.
TEST_P (DynamicsTapKinds, WritesOneFrameEveryFourMilliseconds)
{
    // At 44.1 kHz 4 ms is 176.4 samples but a frame takes 176, so two seconds give 501 frames and
    // not 500. At 96 kHz a frame is 384 samples: 288 blocks of 1000 make 288000 samples, or 750
    // frames. With blocks of one sample it takes 192 calls to finish a frame.
    const FrameCase cases[] = {
        {48000.0, 480, 1, 250}, // 192 samples a frame
        {48000.0, 100, 1, 250}, // frames spanning two blocks
        {44100.0, 441, 2, 501}, // 176 samples a frame: 88200 / 176
        {96000.0, 960, 1, 250}, {96000.0, 1000, 3, 750}, {48000.0, 1, 1, 250},
    };

    for (const auto& c : cases)
    {
        auto tap = makeDriver (GetParam());
        tap->prepare (c.rate, c.blockSize);
        tap->readers().attachReader();

        auto block = dyntest::lcgNoiseFloatBuffer (2, c.blockSize, 3u, 0.25f);
        // The integer division would drop a partial last block. The rows above all divide evenly,
        // such as 88200 / 441 = 200, and a new row should too, or its frame count has to allow for
        // the loss.
        const int blocks = (int) (c.rate * c.seconds) / c.blockSize;
        for (int b = 0; b < blocks; ++b)
            tap->block (block, c.blockSize, false);

        EXPECT_EQ (tap->frames(), c.frames) << c.rate << " Hz, blocks of " << c.blockSize;
        tap->readers().detachReader();
    }
}

// Capture is per block: a block without a reader throws the frame in progress away.
TEST_P (DynamicsTapKinds, ABlockWithoutReaderDiscardsTheFrameInProgress)
{
    auto tap = makeDriver (GetParam());
    tap->prepare (48000.0, 128);

    auto block = dyntest::lcgNoiseFloatBuffer (2, 128, 5u, 0.25f);
    tap->readers().attachReader();
    tap->block (block, 128, false); // 128 of 192 samples
    tap->readers().detachReader();
    // Had the first 128 samples survived this block, the next 128 would make 256 and finish a
    // frame, and the counter would read 1 where 0 is expected.
    tap->block (block, 128, false);
    tap->readers().attachReader();
    tap->block (block, 128, false); // a fresh frame: 128 of 192 again
    EXPECT_EQ (tap->frames(), 0u);
    tap->block (block, 128, false);
    EXPECT_EQ (tap->frames(), 1u);
}

// An attached reader keeps a consistent sequence across a new preparation of the module.
TEST_P (DynamicsTapKinds, PreparingAgainKeepsCounterAndRings)
{
    auto tap = makeDriver (GetParam());
    tap->prepare (48000.0, 192);
    tap->readers().attachReader();

    auto block = dyntest::lcgNoiseFloatBuffer (2, 192, 9u, 0.25f);
    for (int b = 0; b < 5; ++b)
        tap->block (block, 192, false);
    ASSERT_EQ (tap->frames(), 5u);
    // Each block is exactly one frame, so frame 4 is the newest of the five. Its value has to be
    // above zero, or a ring emptied by the second prepare could pass the comparison at the end.
    const float lane0 = tap->lane (0, 4);
    ASSERT_GT (lane0, 0.0f);

    // Rate and block size both change while the reader stays attached. A counter set back to 0
    // would leave that reader's position ahead of the writer.
    tap->prepare (96000.0, 384);
    EXPECT_EQ (tap->frames(), 5u);
    EXPECT_EQ (tap->lane (0, 4), lane0);
}

// Only the prepared maximum of a longer block is measured.
TEST_P (DynamicsTapKinds, MeasuresALongBlockOnlyUpToThePreparedSize)
{
    auto tap = makeDriver (GetParam());
    tap->prepare (48000.0, 192);
    tap->readers().attachReader();

    // 192 quiet samples, then a loud tail the tap has no room for.
    juce::AudioBuffer<float> block (2, 384);
    block.clear();
    for (int i = 0; i < 192; ++i)
        block.setSample (0, i, 0.1f);
    for (int i = 192; i < 384; ++i)
        block.setSample (0, i, 0.9f);

    // The whole block would fill two frames of 192. One frame with a peak of 0.1 shows that the
    // tail was neither counted nor mixed in; channel 1 is silent, so the peak comes from channel
    // 0.
    tap->block (block, 384, false);
    ASSERT_EQ (tap->frames(), 1u);
    EXPECT_NEAR (tap->lane (0, 0), 0.1f, 1.0e-6f);
}

// A card that lags behind the audio thread by a whole ring, or more, gets whole frames or none.
TEST_P (DynamicsTapKinds, AReaderTheWriterLapsGetsWholeFramesOrNone)
{
    // Fits a tap driver to the lapping helper: one writeFrame call gives exactly one frame, and
    // its level is derived from the frame number, which ties the content of a frame to the call
    // that wrote it.
    struct Lapped final : laptest::LappedRing
    {
        std::unique_ptr<TapDriver> tap;
        juce::AudioBuffer<float> block{2, 4};

        explicit Lapped (Kind kind) : tap (makeDriver (kind))
        {
            tap->prepare (1000.0, 4); // 4 samples a frame
            tap->readers().attachReader();
        }
        int laneCount() const override { return tap->laneCount(); }
        std::uint32_t ringSize() const override { return DynamicsTapReaders::laneSize; }
        std::uint32_t published() const override { return tap->frames(); }
        void writeFrame (std::uint32_t frame) override
        {
            const float level = laptest::levelOf (frame);
            for (int i = 0; i < 4; ++i)
            {
                block.setSample (0, i, i % 2 == 0 ? level : -level);
                block.setSample (1, i, 0.5f * level);
            }
            tap->block (block, 4, false);
        }
        bool readFrame (std::uint32_t frame, float* out) const override { return tap->read (frame, out); }
    };

    const Kind kind = GetParam();
    // The factory makes a new ring with its own tap and attached reader at each call, so no
    // counter is carried from one ring to the next.
    laptest::expectWholeFramesWhileLapped ([kind] { return std::make_unique<Lapped> (kind); },
                                           16 * DynamicsTapReaders::laneSize);
}

INSTANTIATE_TEST_SUITE_P (Taps, DynamicsTapKinds, testing::Values (Kind::scope, Kind::dyn, Kind::ott), kindName);

// A reader takes the frames on both sides of the frame counter's wrap, and none that is not there.
TEST (DynTapFrames, AReaderReadsAcrossTheCounterWrap)
{
    auto tap = std::make_unique<DynTap>();
    tap->prepare (1000.0, 4);
    tap->attachReader();
    // The counter is set two short of the wrap before the first block. The four frames get the
    // numbers 0xFFFFFFFE, 0xFFFFFFFF, 0 and 1, and the counter ends at 2.
    tap->frameCounter.store (0xFFFFFFFEu);

    juce::AudioBuffer<float> block (2, 4);
    for (std::uint32_t f = 0; f < 4; ++f)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4; ++i)
                block.setSample (ch, i, 0.125f * (float) (f + 1));
        ASSERT_TRUE (tap->beginBlock (block, 4, false));
        tap->endBlock (block, 4, false, 1.0f, 1.0f, 0.0f, false);
    }
    ASSERT_EQ (tap->framesWritten(), 2u);

    float frame[DynTap::numLanes];
    for (std::uint32_t f = 0; f < 4; ++f)
    {
        ASSERT_TRUE (tap->readFrame (0xFFFFFFFEu + f, frame)) << f;
        EXPECT_EQ (frame[DynTap::inputPeakLane], 0.125f * (float) (f + 1)) << f;
        EXPECT_EQ (frame[DynTap::outputPeakRightLane], 0.125f * (float) (f + 1)) << f;
    }
    EXPECT_FALSE (tap->readFrame (2u, frame)) << "not written yet";
    // The unsigned subtraction wraps to the number one ring length before frame 2, the next to be
    // written. Both map to the same place, so the older one must be refused although it lies only
    // just out of reach.
    EXPECT_FALSE (tap->readFrame (2u - DynTap::laneSize, frame)) << "its place is being rewritten";
}

// Every tap measures left and right, also from a mid/side block: M = S = 0.5 is left 1, right 0.
TEST (DynTapLanes, MidSideBlocksAreMeasuredAsLeftAndRight)
{
    DynTap tap;
    tap.prepare (48000.0, 192);
    tap.attachReader();

    juce::AudioBuffer<float> block (2, 192);
    for (int i = 0; i < 192; ++i)
    {
        block.setSample (0, i, 0.5f);
        block.setSample (1, i, 0.5f);
    }
    // The mid/side flag has to be the same in both calls. Otherwise input and output would be
    // measured in different forms, and equal signals could show a reduction.
    ASSERT_TRUE (tap.beginBlock (block, 192, true));
    tap.endBlock (block, 192, true, 1.0f, 1.0f, 0.0f, true);

    ASSERT_EQ (tap.framesWritten(), 1u);
    EXPECT_FLOAT_EQ (tap.lanes[DynTap::inputPeakLane][0], 1.0f);
    EXPECT_FLOAT_EQ (tap.lanes[DynTap::outputPeakLeftLane][0], 1.0f);
    EXPECT_FLOAT_EQ (tap.lanes[DynTap::outputPeakRightLane][0], 0.0f);
    EXPECT_FLOAT_EQ (tap.lanes[DynTap::gainReductionLane][0], 0.0f);
}

// The computed reduction compares the driven input with the output, and ignores differences of 0.01 %.
TEST (DynTapLanes, ComputedGainReductionComparesDrivenInputAndOutput)
{
    struct Case
    {
        float outputScale;
        float driveStart, driveEnd;
        float expectedDb;
    };
    // The reduction is 20 log10 (driven input / output). An input of 0.5 against an output of 0.25
    // gives 6.0206 dB, as does 1.0 against 0.5, and a drive that reaches 4 gives 20 log10 (4) =
    // 12.0412 dB.
    const Case cases[] = {
        {1.00005f, 1.0f, 1.0f, 0.0f},                              // within 0.01 %
        {0.99995f, 1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 6.0206f}, // halved
        {1.0f, 2.0f, 2.0f, 6.0206f},                               // driven by 2, output unchanged
        {1.0f, 1.0f, 4.0f, 12.0412f}, // a drive ramp: the frame keeps its largest reduction
    };

    for (const auto& c : cases)
    {
        DynTap tap;
        tap.prepare (48000.0, 192);
        tap.attachReader();

        juce::AudioBuffer<float> block (2, 192);
        // The alternating sign keeps the magnitude at 0.5 on every sample, so the result depends
        // on scale and drive and not on the place within the frame.
        for (int i = 0; i < 192; ++i)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, i % 2 == 0 ? 0.5f : -0.5f);
        ASSERT_TRUE (tap.beginBlock (block, 192, false));
        // This gain plays the part of the module. It has to come after beginBlock, which takes the
        // input, and before endBlock, which takes the output.
        block.applyGain (c.outputScale);
        tap.endBlock (block, 192, false, c.driveStart, c.driveEnd, 0.0f, true);

        ASSERT_EQ (tap.framesWritten(), 1u);
        EXPECT_NEAR (tap.lanes[DynTap::gainReductionLane][0], c.expectedDb, 0.01f) << c.outputScale;
        // The input peak is also taken after the drive: the ramp up to 4 gives 0.5 * 4 = 2.
        EXPECT_NEAR (tap.lanes[DynTap::inputPeakLane][0], 0.5f * std::max (c.driveStart, c.driveEnd), 0.01f);
    }
}

// A quarter-rate sine sampled 45 degrees off its crests peaks at 0.707 but its true peak is 1.
TEST (DynTapLanes, TruePeakLanesSeeInterSamplePeaks)
{
    DynTap tap;
    tap.prepare (48000.0, 1920);
    tap.attachReader();

    // 12 kHz at 48 kHz is four samples a cycle. Starting at pi / 4 they fall on 45, 135, 225 and
    // 315 degrees, so each has the magnitude 0.7071 while the wave between them reaches 1.
    auto block = dyntest::sineBuffer (2, 1920, 12000.0, 48000.0, 1.0f, dyntest::pi / 4.0);
    ASSERT_TRUE (tap.beginBlock (block, 1920, false));
    tap.endBlock (block, 1920, false, 1.0f, 1.0f, 0.0f, true);

    ASSERT_EQ (tap.framesWritten(), 10u);
    const std::uint32_t last = 9;
    EXPECT_NEAR (tap.lanes[DynTap::outputPeakLeftLane][last], 0.7071f, 0.001f);
    EXPECT_NEAR (tap.lanes[DynTap::truePeakLeftLane][last], 1.0f, 0.03f);
    EXPECT_NEAR (tap.lanes[DynTap::truePeakRightLane][last], 1.0f, 0.03f);
}

// The scope's third lane is the frame's mean of the module's per-sample values.
TEST (ScopeTapLanes, AuxiliaryLaneIsTheFrameMean)
{
    ScopeTap tap;
    tap.prepare (48000.0, 192);
    tap.attachReader();

    auto block = dyntest::sineBuffer (1, 192, 500.0, 48000.0, 0.3f);
    ASSERT_TRUE (tap.beginBlock (block, 192, false));
    // The mean is (96 * 1 + 96 * 4) / 192 = 2.5, whereas the largest and the last value are both
    // 4. The values have to be in place before endBlock.
    for (int i = 0; i < 192; ++i)
        tap.auxiliary[(size_t) i] = i < 96 ? 1.0f : 4.0f;
    block.applyGain (0.5f);
    tap.endBlock (block, 192, false);

    ASSERT_EQ (tap.framesWritten(), 1u);
    EXPECT_NEAR (tap.lanes[ScopeTap::inputPeakLane][0], 0.3f, 1.0e-3f);
    EXPECT_NEAR (tap.lanes[ScopeTap::outputPeakLane][0], 0.15f, 1.0e-3f);
    EXPECT_FLOAT_EQ (tap.lanes[ScopeTap::auxiliaryLane][0], 2.5f);
}

// A band's gain lane keeps the strongest action of the frame with its sign.
TEST (OttTapLanes, BandGainKeepsTheStrongestActionWithItsSign)
{
    struct Case
    {
        float first, second, expected;
    };
    const Case cases[] = {{-3.0f, 2.0f, -3.0f}, {4.0f, -3.0f, 4.0f}, {1.0f, -1.5f, -1.5f}, {0.0f, 0.5f, 0.5f}};

    for (const auto& c : cases)
    {
        OttTap tap;
        tap.prepare (48000.0, 96);
        tap.attachReader();
        auto block = dyntest::lcgNoiseFloatBuffer (2, 96, 2u, 0.1f);
        // Each block is half a frame, so both gains fall into one frame and compete by magnitude:
        // -1.5 beats 1 and stays negative. The third band gets the opposite sign, so each row is
        // tested in both directions.
        for (float g : {c.first, c.second})
        {
            const float gains[3] = {g, 0.0f, -g};
            ASSERT_TRUE (tap.beginBlock (block, 96, false));
            tap.endBlock (block, 96, false, 1.0f, 120.0f, 2500.0f, gains);
        }
        ASSERT_EQ (tap.framesWritten(), 1u);
        EXPECT_FLOAT_EQ (tap.lanes[OttTap::bandGainLane][0], c.expected);
        EXPECT_FLOAT_EQ (tap.lanes[OttTap::bandGainLane + 1][0], 0.0f);
        EXPECT_FLOAT_EQ (tap.lanes[OttTap::bandGainLane + 2][0], -c.expected);
    }
}

// The band peaks put a tone into its own band, before and after the module.
TEST (OttTapLanes, BandPeaksFollowTheSplits)
{
    struct Case
    {
        double frequency;
        int band;
    };
    const Case cases[] = {{40.0, 0}, {800.0, 1}, {9000.0, 2}};

    for (const auto& c : cases)
    {
        OttTap tap;
        tap.prepare (48000.0, 4800);
        tap.attachReader();

        // 4800 samples hold 4, 80 or 900 whole cycles of the three tones, so repeating the buffer
        // ten times continues each sine without a jump that would leak into other bands.
        auto block = dyntest::sineBuffer (2, 4800, c.frequency, 48000.0, 0.5f);
        const float gains[3] = {0.0f, 0.0f, 0.0f};
        for (int b = 0; b < 10; ++b)
        {
            ASSERT_TRUE (tap.beginBlock (block, 4800, false));
            // The module halved its output.
            juce::AudioBuffer<float> out (block);
            // Only the copy is scaled, because block is also the input of the next round and would
            // otherwise halve each time.
            out.applyGain (0.5f);
            tap.endBlock (out, 4800, false, 2.0f, 120.0f, 2500.0f, gains);
        }

        // The largest frame value over the last 50 ms, longer than a period of the lowest tone.
        const std::uint32_t frames = tap.framesWritten();
        auto recent = [&] (int lane)
        {
            float v = 0.0f;
            // The lanes hold atomics, and load() gives std::max two plain floats. Ten blocks make
            // 250 frames, so this covers frames 238 to 249, long after the tone began.
            for (std::uint32_t f = frames - 12; f < frames; ++f)
                v = std::max (v, tap.lanes[lane][f & OttTap::laneMask].load());
            return v;
        };
        // The input is 0.5 times the drive of 2, so 1.0. The output is halved and gets no drive,
        // so 0.25.
        EXPECT_NEAR (recent (OttTap::inputPeakLane), 1.0f, 2.0e-3f);
        EXPECT_NEAR (recent (OttTap::outputPeakLane), 0.25f, 1.0e-3f);
        for (int band = 0; band < 3; ++band)
        {
            const float in = recent (OttTap::bandInputPeakLane + band);
            const float out = recent (OttTap::bandOutputPeakLane + band);
            if (band == c.band)
            {
                // The output limits belong to a full peak of 0.25: 0.17 is 68 % of it and 0.08 is
                // 32 %, close to the 0.7 and 0.3 asked of the input.
                EXPECT_GT (in, 0.7f) << c.frequency << " Hz, band " << band;
                EXPECT_GT (out, 0.17f) << c.frequency << " Hz, band " << band;
            }
            else
            {
                EXPECT_LT (in, 0.3f) << c.frequency << " Hz, band " << band;
                EXPECT_LT (out, 0.08f) << c.frequency << " Hz, band " << band;
            }
        }
    }
}
} // namespace
