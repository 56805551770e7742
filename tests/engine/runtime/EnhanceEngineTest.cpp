/*
 * Checks the gains and switching decisions inside EnhanceEngine, read through its getters, along
 * with some of the sound it produces. EngineRig feeds the engine directly, with one signal as both
 * input and reference, where only its state matters; EnhanceRig runs it inside the full cores
 * where wet and dry outputs are compared. Inputs handed to setInputs shape the designs only at the
 * next update, called by hand or reached after 64 samples, so the order of these calls decides
 * what a getter returns.
 */
#include "engine/runtime/EnhanceEngine.h"
#include "TestSignals.h"

#include "EnhanceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kolvaray;
using namespace kolvaray::coretest;

namespace
{
constexpr double rate = 48000.0;

// An engine driven directly with the dry signal as both its input and its reference.
struct EngineRig
{
    EngineRig (float p, float el, float consoleAmount = 0.0f) : engine (std::make_unique<EnhanceEngine>())
    {
        amounts[consoleCore] = consoleAmount;
        engine->prepare (rate);
        engine->setInputs (p, amounts, el);
        // update applies the inputs at once. Without it the first samples of each test would still
        // run on the designs from before setInputs.
        engine->update();
    }

    void run (const std::vector<float>& left, const std::vector<float>* right = nullptr)
    {
        const int channels = right != nullptr ? 2 : 1;
        for (size_t i = 0; i < left.size(); ++i)
        {
            const float d[2] = {left[i], right != nullptr ? (*right)[i] : 0.0f};
            float out[2] = {};
            engine->process (d, d, out, channels);
        }
    }

    float amounts[10] = {};
    std::unique_ptr<EnhanceEngine> engine;
};

TEST (EnhanceEngine, AtTheCleanPointTheOutputIsTheDelayedDry)
{
    EnhanceRig rig (rate, true);
    rig.setAll (1.5f);
    const auto x = sine ((int) rate, 3000.0, rate, 0.5);
    const auto r = rig.run (x, nullptr, 0.0f);

    for (int band = 0; band < 3; ++band)
        EXPECT_EQ (rig.cores->engine.getBandGain (band), 0.0f);
    for (int e = 0; e < 5; ++e)
        EXPECT_FALSE (rig.cores->engine.isEqualiserEnabled (e));
    EXPECT_FALSE (rig.cores->engine.isOctaveEnabled());

    // A first-order 5 Hz high-pass turns a 3 kHz sine by about 5 / 3000 = 0.0017 rad, which at an
    // amplitude of 0.5 leaves a difference of about 0.0008, just under the limit of 1e-3. The
    // first 100 ms are skipped, about three time constants of such a filter.
    double worst = 0.0;
    for (size_t i = 4800; i < x.size(); ++i)
        worst = std::max (worst, (double) std::abs (r.wet[0][i] - r.dry[0][i]));
    EXPECT_LT (worst, 1e-3); // only the 5 Hz DC blocker's phase is left
    EXPECT_NEAR (enhanceMatchGain (*rig.cores), 1.0f, 0.01f);
}

struct LevellerCase
{
    float el;
    float console;
    double levelDb; // of the mid (or side) signal
    bool side;
    double expectedDb;
};

class EnhanceLeveller : public ::testing::TestWithParam<LevellerCase>
{
};

TEST_P (EnhanceLeveller, SettlesOnItsLawOfTheLouderOfMidAndSide)
{
    const auto c = GetParam();
    EngineRig rig (1.0f, c.el, c.console);
    const float v = testsig::dbToFloatGain (c.levelDb);
    const std::vector<float> left ((size_t) rate, v);
    // Equal channels put the whole level in the mid, opposite ones put it in the side and leave
    // the mid at zero, so a leveller that listened to the mid alone would fail the side cases.
    const std::vector<float> right ((size_t) rate, c.side ? -v : v);
    rig.run (left, &right);
    EXPECT_NEAR (20.0 * std::log10 (rig.engine->getLevellerGain()), c.expectedDb, 0.05);
}

// From el 12 up the expected gains follow slope * (level + 21), limited to -24 and +8 dB, minus 11
// dB. At -20 dB and slope 0.8 that is 0.8 - 11 = -10.2. At 0 dB slope 0.35 gives 7.35 - 11 =
// -3.65, while slope 0.8 gives 16.8, cut to 8, so -3. At -60 dB the lower limit gives -24 - 11 =
// -35.
INSTANTIATE_TEST_SUITE_P (
    Law, EnhanceLeveller,
    ::testing::Values (LevellerCase{11.0f, 1.0f, -20.0, false, 0.0},    // below 12 the leveller stays out
                       LevellerCase{13.0f, 0.3f, -20.0, false, -10.2},  // slope 0.8
                       LevellerCase{12.0f, 1.5f, -20.0, true, -10.2},   // slope 0.8 at the top of the shallow range
                       LevellerCase{12.0f, 0.3f, 0.0, false, -3.65},    // slope 0.35
                       LevellerCase{13.0f, 1.5f, 0.0, false, -3.0},     // limited to +8 before the offset
                       LevellerCase{13.0f, 0.3f, -60.0, true, -35.0})); // limited to -24

TEST (EnhanceEngine, SwitchingElToTwelveRestartsTheLevellerAtItsStart)
{
    EngineRig rig (1.0f, 11.0f, 1.0f);
    const auto x = lcgNoiseRms (4800, 0.3, 21u);
    rig.run (x);
    EXPECT_EQ (rig.engine->getLevellerGain(), 1.0f);

    rig.engine->setInputs (1.0f, rig.amounts, 12.0f);
    // The gain must change within setInputs itself, as neither update nor a sample comes in
    // between.
    EXPECT_EQ (rig.engine->getLevellerGain(), testsig::dbToFloatGain (EnhanceEngine::levellerOffsetDb));
}

TEST (EnhanceEngine, ASilentReferenceLetsTheLevelGainGlideBackToOne)
{
    EnhanceRig rig (rate, true);
    rig.setAll (1.5f);
    const auto noise = lcgNoiseRms ((int) rate, 0.2, 4u);
    const auto loud = rig.run (noise, &noise, 1.0f);
    const float matched = rig.cores->engine.getLevelGain();
    EXPECT_LT (matched, 0.9f);

    // Matching brings the louder processed signal back toward the dry level.
    const int window = (int) (0.5 * rate), start = (int) rate - window;
    const double before =
        std::abs (toDb (rms (loud.wet[0], start, start + window) / rms (loud.dry[0], start, start + window)));
    const double after =
        std::abs (toDb (matched * rms (loud.wet[0], start, start + window) / rms (loud.dry[0], start, start + window)));
    EXPECT_LT (after, 0.5 * before);

    // The reference's mean square decays with 400 ms until it counts as silent, then the gain returns.
    const std::vector<float> silence ((size_t) (8 * rate), 0.0f);
    // Eight seconds are 20 time constants of 400 ms, which lowers the mean square by about 87 dB
    // and leaves time for the glide back to 1.
    rig.run (silence, &silence, 1.0f);
    EXPECT_NEAR (rig.cores->engine.getLevelGain(), 1.0f, 1e-4f);
}

TEST (EnhanceEngine, MakeupFollowsTheShareOfLowsInTheReference)
{
    struct Case
    {
        float p;
        double frequency;
        double expectedDb;
    };
    // Below 150 Hz nearly all the K-weighted energy is low share; at 3 kHz almost none.
    const double lowShare = 1.0 / (1.0 + std::pow (60.0 / 150.0, 4.0));
    // At 60 Hz the low share is 1 / (1 + 0.4^4), about 0.975. Full travel offers 2 dB of makeup
    // and half travel 0.75 dB, so about 1.95 and 0.73 dB are expected.
    for (const auto& c : {Case{1.0f, 60.0, 2.0 * lowShare}, Case{0.5f, 60.0, 0.75 * lowShare}, Case{1.0f, 3000.0, 0.0}})
    {
        EnhanceRig rig (rate, true);
        const auto x = sine ((int) (2 * rate), c.frequency, rate, 0.2);
        rig.run (x, nullptr, c.p);
        EXPECT_NEAR (20.0 * std::log10 (rig.cores->engine.getMakeupGain()), c.expectedDb, 0.05) << c.frequency;
    }
}

TEST (EnhanceEngine, AnEqualiserUnderAHundredthOfADecibelIsBypassed)
{
    // The two amounts straddle the threshold of 0.01 dB: at 1.5 dB per unit, 0.0066 gives 0.0099
    // dB and 0.0067 gives 0.01005 dB.
    for (const auto& [presence, enabled] : {std::pair{0.0066f, false}, std::pair{0.0067f, true}})
    {
        EnhanceRig rig (rate, true, 11.0f);
        rig.set (presenceCore, presence);
        rig.run (std::vector<float> (256, 0.1f), nullptr, 1.0f);
        const auto& engine = rig.cores->engine;
        EXPECT_NEAR (engine.getEqualiserGain (4), 1.5f * presence, 1e-6f);
        EXPECT_EQ (engine.isEqualiserEnabled (4), enabled) << presence;
        EXPECT_TRUE (engine.isEqualiserEnabled (0)); // 5 dB per unit at 60 Hz
        EXPECT_FALSE (engine.isEqualiserEnabled (1));
    }
}

TEST (EnhanceEngine, ConsoleAddsAnOctaveOfTheBassAtTheInputsLevel)
{
    double octaveDb[2];
    for (int on = 0; on < 2; ++on)
    {
        EnhanceRig rig (rate, true, 11.0f);
        rig.set (consoleCore, on != 0 ? 1.0f : 0.0f);
        const int length = (int) rate;
        const auto r = rig.run (sine (length, 60.0, rate, 0.2), nullptr, 1.0f);
        EXPECT_EQ (rig.cores->engine.isOctaveEnabled(), on != 0);
        octaveDb[on] = toDb (amplitudeAt (r.wet[0], 120.0, rate, length / 2, length / 2) / 0.2);
    }
    EXPECT_LT (octaveDb[0], -80.0);
    EXPECT_GT (octaveDb[1], -8.0);
    EXPECT_LT (octaveDb[1], 3.0);
}

TEST (EnhanceEngine, UpdatesItsDesignsOnlyEverySixtyFourSamples)
{
    EngineRig rig (0.0f, 13.0f);
    rig.amounts[airCore] = 1.0f;
    // These 10 samples move the counter on before the new inputs arrive. setInputs does not
    // restart it, so after 53 more, 63 in all, the old design still holds, and the next sample
    // completes the 64 and brings the new one.
    rig.run (std::vector<float> (10, 0.0f));

    // Fresh inputs wait for the counter; the counter alone does not redesign stale inputs.
    rig.engine->setInputs (1.0f, rig.amounts, 13.0f);
    EXPECT_EQ (rig.engine->getAirAmount(), 0.0f);
    rig.run (std::vector<float> (53, 0.0f));
    EXPECT_EQ (rig.engine->getAirAmount(), 0.0f);
    rig.run (std::vector<float> (1, 0.0f));
    EXPECT_NEAR (rig.engine->getAirAmount(), 0.6f, 1e-6f);
}

} // namespace
