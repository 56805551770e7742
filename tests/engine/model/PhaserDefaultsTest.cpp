/*
 * Tests the upgrade that writes older phaser defaults into channels lacking the v10 mark.
 * applyV10PhaserDefaults is run over a stored scene and compared with an expected tree, while
 * isSlotInUse and fillLegacyParams, which deal with a single slot, are tested on small channels.
 * The upgrade edits the tree in place, so a second run has to find the mark and change nothing.
 */
#include "engine/model/PhaserDefaults.h"

#include "engine/model/SceneTreeFixtures.h"
#include "engine/model/TreeFixtureFiles.h"

#include <gtest/gtest.h>

using namespace kolvaray;
using namespace kolvaray::testing;

TEST (PhaserDefaults, StoredChannelsGetTheOlderDefaults)
{
    auto scene = loadTreeFixture ("engine/v10-phaser-channels.xml");
    const auto expected = loadTreeFixture ("engine/v10-phaser-channels.expected.xml");
    ASSERT_TRUE (scene.isValid());
    ASSERT_TRUE (expected.isValid());

    for (auto channel : scene)
        applyV10PhaserDefaults (channel);

    EXPECT_EQ (treeDifferences (scene, expected), juce::StringArray());

    // Counting starts after the first pass, so the count covers the repeated run alone.
    ChangeCounter counter (scene);

    for (auto channel : scene)
    {
        EXPECT_FALSE (lacksV10Mark (channel));
        applyV10PhaserDefaults (channel);
    }

    EXPECT_EQ (counter.changes, 0);
}

TEST (PhaserDefaults, SlotInUseByOrderOrByAnyOfItsProperties)
{
    struct Case
    {
        const char* order;
        const char* property;
        const char* slotId;
        bool expected;
    };

    // Names match as whole slot ids, with spaces around an entry ignored: "p10" and "p13Rate" do
    // not make p1 used.
    const Case cases[] = {
        {"d1, p3 ,k1", nullptr, "p3", true}, {"", "p3Power", "p3", true},
        {"", "p3Rate_s", "p3", true},        {"", "p3", "p3", true},
        {"p10", "p10Rate", "p1", false},     {"p1x", "p13Rate", "p1", false},
        {"", "xp1Rate", "p1", false},        {"p2", "d1Drive", "p1", false},
    };

    for (const auto& c : cases)
    {
        juce::ValueTree channel ("BAND");
        channel.setProperty ("order", c.order, nullptr);

        if (c.property != nullptr)
            channel.setProperty (c.property, 1.0, nullptr);

        EXPECT_EQ (isSlotInUse (channel, c.slotId), c.expected) << c.order << " / " << (c.property ? c.property : "");
    }
}

TEST (PhaserDefaults, PresentValuesStayWhateverTheyAre)
{
    juce::ValueTree channel ("MASTER");
    // The full name is needed, as plain testing could also mean googletest's namespace.
    channel.setProperty ("p1Freq", kolvaray::testing::nan, nullptr);
    channel.setProperty ("p1Mix", "junk", nullptr);
    // A void value still counts as present, so it is not filled in.
    channel.setProperty ("p1Stages", juce::var(), nullptr);

    fillLegacyParams (channel, "p1");

    EXPECT_TRUE (std::isnan ((double) channel["p1Freq"]));
    EXPECT_EQ (channel["p1Mix"].toString(), "junk");
    EXPECT_TRUE (channel["p1Stages"].isVoid());
    EXPECT_DOUBLE_EQ ((double) channel["p1Rate"], 0.4);
    EXPECT_DOUBLE_EQ ((double) channel["p1Depth"], 0.6);
    EXPECT_DOUBLE_EQ ((double) channel["p1Fb"], 0.4);
}

TEST (PhaserDefaults, InvalidTreeIsNeverTouched)
{
    juce::ValueTree invalid;
    EXPECT_FALSE (lacksV10Mark (invalid));
    applyV10PhaserDefaults (invalid);
    fillLegacyParams (invalid, "p1");
    EXPECT_FALSE (invalid.isValid());
}
