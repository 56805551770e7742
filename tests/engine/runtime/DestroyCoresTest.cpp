#include "CoreStageHarness.h"

#include <gtest/gtest.h>

namespace kolvaray
{
namespace
{
    using namespace corestagetest;

    constexpr int driveCore = 0, foldCore = 2, ottCore = 3;

    class DestroyControls : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ScopedRateFactor scope (1.0);
            prepareCoreStage (*stage, 96000.0);
        }

        void set (int core, float amount, float fizz = 0.0f, bool currentVoicing = false)
        {
            float amounts[kNumCores] = {};
            if (core >= 0)
                amounts[core] = amount;
            setCoreStageInputs (*stage, 1.0f, amounts, 0.0f, fizz, currentVoicing);
        }

        std::unique_ptr<CoreStage> stage = std::make_unique<CoreStage>();
    };

    TEST_F (DestroyControls, AnchorsOfTheDepthCurves)
    {
        // DRIVE 0 leaves the drive at 0 dB over the whole travel.
        for (float d : {0.0f, 0.5f, 1.0f})
        {
            set (driveCore, 0.0f);
            updateDestroyControls (*stage, d);
            EXPECT_DOUBLE_EQ (stage->destroy.record.k, 1.0) << "depth " << d;
        }

        // Up to 0.3 of depth no lows are split off and the lows branch is silent.
        set (driveCore, 1.0f);
        updateDestroyControls (*stage, 0.3f);
        EXPECT_EQ (stage->destroy.lowsKeep, 0.0f);
        EXPECT_EQ (stage->destroy.clipper.lowsMix, 0.0);
        updateDestroyControls (*stage, 0.6f);
        EXPECT_EQ (stage->destroy.lowsKeep, 1.0f);

        // Full depth: the drive curve reaches 37 dB, fizz 1 a gain of 2, OTT 1 an amount of 0.3.
        set (ottCore, 1.0f, 1.0f);
        stage->coreAmounts[driveCore] = 1.0f;
        updateDestroyControls (*stage, 1.0f);
        EXPECT_NEAR (20.0 * std::log10 (stage->destroy.record.k), 37.0, 1e-4);
        EXPECT_FLOAT_EQ (stage->destroy.fizz.gain, 2.0f);
        EXPECT_FLOAT_EQ (stage->destroy.ottAmount, 0.3f);

        // Fizz 0 gives no fizz at any depth.
        set (driveCore, 1.0f, 0.0f);
        for (float d : {0.2f, 1.0f})
        {
            updateDestroyControls (*stage, d);
            EXPECT_EQ (stage->destroy.fizz.gain, 0.0f);
        }
    }

    TEST_F (DestroyControls, AnEmptyVoiceSetReshapesTheCores)
    {
        // The current voicing without a dominant algorithm: drive at least unity, FOLD deeper, OTT a tenth.
        set (ottCore, 1.0f, 0.0f, true);
        stage->coreAmounts[foldCore] = 1.0f;
        updateDestroyControls (*stage, 1.0f);
        const double legacyFold = 0.2, emptySetFold = 0.8;
        EXPECT_NEAR (stage->destroy.record.foldMix, emptySetFold, 1e-6);
        EXPECT_NEAR (stage->destroy.ottAmount, 0.03f, 1e-6f);

        set (ottCore, 1.0f, 0.0f, false);
        stage->coreAmounts[foldCore] = 1.0f;
        updateDestroyControls (*stage, 1.0f);
        EXPECT_NEAR (stage->destroy.record.foldMix, legacyFold, 1e-6);
        EXPECT_NEAR (stage->destroy.ottAmount, 0.3f, 1e-6f);
    }

    TEST_F (DestroyControls, ThePathDelaysByTwelveSamples)
    {
        // A small impulse through the near-linear path (no drive, shallow depth): its response peaks where the dry
        // ring reads, so that the wet and the dry of the stage line up.
        set (driveCore, 0.0f);
        designCoreFilters (*stage, -0.05f);
        updateDestroyControls (*stage, 0.05f);

        int peakAt = -1;
        float largest = 0.0f;
        for (int n = 0; n < 64; ++n)
        {
            const float x[2] = {n == 0 ? 0.01f : 0.0f, 0.0f};
            float y[2] = {};
            processDestroyCores (*stage, x, y, 1);
            ASSERT_TRUE (std::isfinite (y[0]));
            if (std::abs (y[0]) > largest)
            {
                largest = std::abs (y[0]);
                peakAt = n;
            }
        }
        EXPECT_EQ (peakAt, CoreStage::latencySamples);
    }

    TEST (DestroyStereo, EachChannelIsDrivenOnItsOwn)
    {
        // A silent right channel stays silent beside a driven left one, and a mono block leaves channel 1 alone.
        StageRig rig (2);
        StageInputs inputs;
        for (int core = driveCore; core <= ottCore; ++core)
            inputs.amounts[core] = 1.0f;
        inputs.fizz = 1.0f;
        rig.set (inputs);

        const int length = 9600;
        std::vector<Signal> stereo{sine (length, 300.0, 96000.0, 0.5), Signal ((size_t) length, 0.0f)};
        rig.run (stereo, -1.0f);
        EXPECT_LT (peak (stereo[1]), 1e-6);
        EXPECT_GT (rms (stereo[0], length / 2, length), 0.1);

        StageRig monoRig (2);
        monoRig.set (inputs);
        const auto mono = monoRig.runMono (sine (length, 300.0, 96000.0, 0.5), -1.0f);
        ASSERT_TRUE (allFinite (mono));
        EXPECT_NEAR (toDb (rms (mono, length / 2, length)), toDb (rms (stereo[0], length / 2, length)), 0.5);
    }

} // namespace
} // namespace kolvaray
