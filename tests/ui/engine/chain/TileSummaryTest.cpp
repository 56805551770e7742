/*
 * Checks the one-line text under a tile's name, which shows the main setting of the component in
 * the slot. Each case builds a slot record from the kind's default parameters, overrides a few by
 * index and compares the finished text, so parameter order, rounding, units and clamping are all
 * tested together. A tally of the kinds seen makes the test fail when a kind has no case. The last
 * two tests cover the signed decibel text and the note division names, which the delay's text also
 * shows.
 */
#include "ui/engine/chain/TileSummary.h"

#include "engine/model/ModuleTypes.h"
#include "ui/cards/NoteDivisions.h"
#include "ui/engine/chain/TilePainters.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace kolvaray
{
namespace
{
    // A slot of the kind at its spec defaults, with some parameters set by their place in the kind's table.
    SlotRecord slotOf (int kind, std::initializer_list<std::pair<int, float>> values = {})
    {
        // The defaults are written first and the overrides after them, or the overrides would be
        // lost. Starting from the defaults also means that a changed default shows up in the cases
        // that override nothing.
        SlotRecord slot;
        slot.typeId = (std::uint8_t) kind;
        slot.instance = 1;
        const auto& info = getModuleTypeInfo (kind);

        for (int i = 0; i < info.paramCount; ++i)
            slot.params[i] = info.params[i].defaultValue;

        for (const auto& [index, value] : values)
            slot.params[index] = value;

        return slot;
    }

    // Parameters are stored as floats, so a choice is cut to a whole number and then held to its
    // list: comp 9 reads as the last entry, OTT, and comp -2 as the first, DRUM. A mode parameter
    // can change what is shown: delay parameter 1 switches from milliseconds to the note division
    // in parameter 7, and reverb parameter 8 selects another decay formula.
    TEST (TileSummary, NamesEachKindsMainSetting)
    {
        using namespace ModuleType;

        const struct
        {
            // The whole record is kept, not just the kind, because the failure message and the
            // tally below read its typeId.
            SlotRecord slot;
            const char* expected;
        } cases[] = {
            {slotOf (amp), "1X12 OPEN BACK"}, // model 0: the cabinet alone
            {slotOf (amp, {{0, 0.0f}, {1, 0.0f}}), "NO CAB (DI)"},
            {slotOf (amp, {{0, 3.0f}, {1, 4.0f}}), "MODERN HIGH GAIN / 4X12 CLOSED"},
            {slotOf (amp, {{0, 2.9f}, {1, 1.7f}}), "CLEAN TWO-STAGE / 2X12 BRIT"}, // choices truncate
            {slotOf (clip), "-0.3 dB"},
            {slotOf (clip, {{1, 0.0f}}), "0.0 dB"},
            {slotOf (comp), "GLUE"},
            {slotOf (comp, {{0, 0.0f}}), "DRUM"},
            {slotOf (comp, {{0, 3.0f}}), "OTT"},
            {slotOf (comp, {{0, 9.0f}}), "OTT"},
            {slotOf (comp, {{0, -2.0f}}), "DRUM"},
            {slotOf (delay), "250 ms"},
            {slotOf (delay, {{0, 187.6f}}), "188 ms"},
            {slotOf (delay, {{1, 1.0f}}), "1/8"},
            {slotOf (delay, {{1, 1.0f}, {7, 17.0f}}), "1/2D"},
            {slotOf (delay, {{1, 1.0f}, {7, 0.0f}}), "1/64T"},
            {slotOf (distort), "TRIODE WARM"},
            {slotOf (distort, {{0, 43.0f}}), "HARD CLIP"},
            {slotOf (distort, {{0, 60.0f}}), "HARD CLIP"},
            {slotOf (distort, {{0, 3.0f}}), "TAPE 15 IPS"},
            {slotOf (eq), "SCULPT"},
            {slotOf (filter), "LP 4.00k"},
            {slotOf (filter, {{0, 3.0f}, {2, 440.0f}}), "NOTCH 440"},
            {slotOf (filter, {{0, 1.0f}, {2, 12500.0f}}), "HP 12.5k"},
            {slotOf (gate), "-50.0 dB"},
            {slotOf (limiter), "ceiling -1.0 dB"},
            {slotOf (limiter, {{0, 1.0f}}), "CLIP (LEGACY)"},
            {slotOf (ott), "depth 50%"},
            {slotOf (ott, {{0, 0.237f}}), "depth 24%"},
            {slotOf (phaser), "CLASSIC"},
            {slotOf (phaser, {{0, 4.0f}}), "STEREO"},
            {slotOf (phaser, {{0, 7.0f}}), "STEREO"},
            {slotOf (reverb, {{1, 0.2f}}), "decay 0.4 s"}, // engine 0: 0.25 + 0.95 x 0.2
            {slotOf (reverb, {{1, 0.6f}}), "decay 0.8 s"},
            {slotOf (reverb, {{1, 1.0f}}), "decay 1.2 s"},
            {slotOf (reverb, {{1, 2.0f}}), "decay 1.2 s"},
            {slotOf (reverb, {{8, 1.0f}}), "2.0 m  1.1 s"}, // 0.2 x 30^0.5 = 1.095
            {slotOf (reverb, {{8, 2.0f}, {9, 12.34f}, {1, 1.0f}}), "12.3 m  6.0 s"},
            {slotOf (spreader), "10.0 ms"},
            {slotOf (spreader, {{0, 2.26f}}), "2.3 ms"},
            {slotOf (transient), "attack +30%"},
            {slotOf (transient, {{0, -0.5f}}), "attack -50%"},
            {slotOf (transient, {{0, 0.0f}}), "attack 0%"},
            {slotOf (utility), "0.0 dB"},
            {slotOf (utility, {{0, 6.0f}}), "+6.0 dB"},
            {slotOf (utility, {{0, -12.04f}}), "-12.0 dB"},
            {slotOf (width), "100%"},
            {slotOf (width, {{0, 1.456f}}), "146%"},
            {slotOf (none), ""},
            {slotOf (17), ""},
        };

        // Kinds are numbered from 1, so one more element lets the type id serve as the index
        // directly.
        bool seen[kNumModuleTypes + 1] = {};

        for (const auto& c : cases)
        {
            EXPECT_EQ (ui::chainTileSubtitle (c.slot), juce::String (c.expected))
                << getModuleTypeInfo (c.slot.typeId).name << " " << c.expected;

            // An id above kNumModuleTypes would write past the end of the array, and the table
            // also tries the raw id 17.
            if (c.slot.typeId <= kNumModuleTypes)
                seen[c.slot.typeId] = true;
        }

        // A new kind fails here until it gets a row in the table, so it can't go without a tested
        // subtitle.
        for (int kind = 1; kind <= kNumModuleTypes; ++kind)
            EXPECT_TRUE (seen[kind]) << "no case for " << getModuleTypeInfo (kind).name;
    }

    // Zero gets no sign, and the text is rounded to one decimal: 0.26 becomes +0.3 dB.
    TEST (TileSummary, SignedDbTextMarksPositiveValuesOnly)
    {
        EXPECT_EQ (ui::signedDbText (3.5f), "+3.5 dB");
        EXPECT_EQ (ui::signedDbText (-12.0f), "-12.0 dB");
        EXPECT_EQ (ui::signedDbText (0.0f), "0.0 dB");
        EXPECT_EQ (ui::signedDbText (0.26f), "+0.3 dB");
    }

    // The names run from the shortest note to the longest, with T for two thirds and D for one and
    // a half times the length. That is why 1/64D (0.0234 of a whole note) comes before 1/32
    // (0.03125). The index is what the delay stores in its parameter, so changing this order would
    // change the meaning of stored values.
    TEST (NoteDivisions, NameEveryIndexAndClampTheRest)
    {
        const char* expected[] = {"1/64T", "1/64", "1/32T", "1/64D", "1/32", "1/16T", "1/32D", "1/16", "1/8T",
                                  "1/16D", "1/8",  "1/4T",  "1/8D",  "1/4",  "1/2T",  "1/4D",  "1/2",  "1/2D"};
        // This has to stop the test on a mismatch, because the loop below uses numNoteDivisions to
        // index the local array.
        ASSERT_EQ (std::size (expected), (size_t) ui::numNoteDivisions);

        for (int i = 0; i < ui::numNoteDivisions; ++i)
            EXPECT_STREQ (ui::noteDivisionName (i), expected[i]) << i;

        // An index past either end takes the nearest name, so a parameter value out of range still
        // gives a readable text.
        EXPECT_STREQ (ui::noteDivisionName (18), "1/2D");
        EXPECT_STREQ (ui::noteDivisionName (1000), "1/2D");
        EXPECT_STREQ (ui::noteDivisionName (-1), "1/64T");
        EXPECT_STREQ (ui::noteDivisionName (-1000), "1/64T");
    }

} // namespace
} // namespace kolvaray
