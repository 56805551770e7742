#include "ui/cards/LiveSnapshot.h"

#include "dsp/modules/ClipDsp.h"
#include "dsp/modules/DelayCompDsp.h"
#include "dsp/modules/LimiterDsp.h"
#include "dsp/modules/OttDsp.h"
#include "dsp/modules/RoomDsp.h"
#include "engine/model/ModuleTypes.h"
#include "engine/runtime/ModuleFactory.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <limits>
#include <memory>

namespace kolvaray
{
namespace
{
    class LiveSnapshot : public ::testing::Test
    {
    protected:
        juce::dsp::ConvolutionMessageQueue queue;

        std::unique_ptr<ComponentDsp> make (int kind) { return createDsp (kind, queue); }

        static bool untouched (const ui::Live& live)
        {
            const ui::Live fresh;
            return live.meter == fresh.meter && live.inputDb == fresh.inputDb && live.outputDb == fresh.outputDb &&
                   live.wetDb == fresh.wetDb && live.bandDb == fresh.bandDb && !live.valid;
        }
    };

    TEST_F (LiveSnapshot, LevelsAreDecibelsFlooredAtMinusNinety)
    {
        EXPECT_FLOAT_EQ (ui::levelDb (1.0f), 0.0f);
        EXPECT_NEAR (ui::levelDb (0.5f), -6.0206f, 1.0e-3f);
        EXPECT_NEAR (ui::levelDb (2.0f), 6.0206f, 1.0e-3f);
        EXPECT_FLOAT_EQ (ui::levelDb (1.0e-6f), -90.0f);
        EXPECT_FLOAT_EQ (ui::levelDb (0.0f), -90.0f);
        EXPECT_FLOAT_EQ (ui::levelDb (-1.0f), -90.0f);
        EXPECT_FLOAT_EQ (ui::levelDb (std::numeric_limits<float>::quiet_NaN()), -90.0f);
    }

    TEST_F (LiveSnapshot, FillsTheFiveMeteredKindsFromTheirModules)
    {
        auto clip = make (ModuleType::clip);
        auto& c = dynamic_cast<ClipDsp&> (*clip);
        c.inputPeak = 2.0f;
        c.outputPeak = 1.0f;
        c.clipReduction = 6.0f;
        ui::Live live;
        ui::fillLiveFromDsp (clip.get(), ModuleType::clip, live);
        EXPECT_TRUE (live.valid);
        EXPECT_FLOAT_EQ (live.meter, 6.0f);
        EXPECT_NEAR (live.inputDb, 6.0206f, 1.0e-3f);
        EXPECT_NEAR (live.outputDb, 0.0f, 1.0e-5f);
        EXPECT_FLOAT_EQ (live.wetDb, -90.0f) << "fields of other kinds are left alone";

        auto limiter = make (ModuleType::limiter);
        auto& l = dynamic_cast<LimiterDsp&> (*limiter);
        l.core.largestReduction = 3.5f;
        l.core.inputPeak = 0.0f;
        l.core.outputPeak = 0.25f;
        live = {};
        ui::fillLiveFromDsp (limiter.get(), ModuleType::limiter, live);
        EXPECT_TRUE (live.valid);
        EXPECT_FLOAT_EQ (live.meter, 3.5f);
        EXPECT_FLOAT_EQ (live.inputDb, -90.0f);
        EXPECT_NEAR (live.outputDb, -12.041f, 1.0e-3f);

        auto ott = make (ModuleType::ott);
        auto& o = dynamic_cast<OttDsp&> (*ott);
        o.core.inputPeak = 0.5f;
        o.core.outputPeak = 1.0f;
        o.core.bandGains[0] = -3.0f;
        o.core.bandGains[2] = 4.5f;
        live = {};
        live.meter = 7.0f;
        ui::fillLiveFromDsp (ott.get(), ModuleType::ott, live);
        EXPECT_TRUE (live.valid);
        EXPECT_FLOAT_EQ (live.meter, 7.0f) << "the OTT leaves the meter as it was";
        EXPECT_NEAR (live.inputDb, -6.0206f, 1.0e-3f);
        EXPECT_EQ (live.bandDb, (std::array<float, 3>{-3.0f, 0.0f, 4.5f}));

        auto delay = make (ModuleType::delay);
        dynamic_cast<DelayCompDsp&> (*delay).meter = 0.1f;
        live = {};
        ui::fillLiveFromDsp (delay.get(), ModuleType::delay, live);
        EXPECT_TRUE (live.valid);
        EXPECT_NEAR (live.wetDb, -20.0f, 1.0e-4f);
        EXPECT_FLOAT_EQ (live.outputDb, -90.0f);

        auto reverb = make (ModuleType::reverb);
        dynamic_cast<RoomDsp&> (*reverb).meter = 0.0f;
        live = {};
        ui::fillLiveFromDsp (reverb.get(), ModuleType::reverb, live);
        EXPECT_TRUE (live.valid) << "a silent reverb is still a reading";
        EXPECT_FLOAT_EQ (live.wetDb, -90.0f);
    }

    TEST_F (LiveSnapshot, LeavesTheRecordAloneForAMissingOrMismatchedModule)
    {
        auto clip = make (ModuleType::clip);
        auto comp = make (ModuleType::comp);

        const struct
        {
            ComponentDsp* module;
            int kind;
        } cases[] = {
            {nullptr, ModuleType::clip},
            {comp.get(), ModuleType::clip},
            {clip.get(), ModuleType::limiter},
            {clip.get(), ModuleType::reverb},
            {comp.get(), ModuleType::comp},
            {clip.get(), ModuleType::distort},
            {clip.get(), 0},
            {clip.get(), 99},
        };

        for (const auto& c : cases)
        {
            ui::Live live;
            ui::fillLiveFromDsp (c.module, c.kind, live);
            EXPECT_TRUE (untouched (live)) << "kind " << c.kind;
        }
    }

} // namespace
} // namespace kolvaray
