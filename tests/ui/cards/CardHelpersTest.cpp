/*
 * Pins down the helpers that cards share: which knobs matter under the current settings, where a
 * grid of knobs goes, how a rectangle is fitted into another and how values are written out. The
 * relevance tests put properties into a channel tree, read it back as a SlotRecord and ask
 * isParamRelevant about a parameter index; updateKnobRelevance then applies the same answers to
 * knobs by their ids. The layout tests depend on knobGridCells cutting the space it uses off the
 * rectangle passed in, so they hand it copies where the original is still needed.
 */
#include "ui/cards/framework/CardHelpers.h"

#include "engine/model/ModuleTypes.h"
#include "ui/UiHarness.h"
#include "ui/toolkit/knob/Knob.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kolvaray
{
namespace
{
    // Looks the name up in the kind's parameter table, so the tests stay correct when parameters
    // are reordered.
    int indexOf (int kind, const char* name)
    {
        const auto& info = getModuleTypeInfo (kind);

        for (int i = 0; i < info.paramCount; ++i)
            if (std::strcmp (info.params[i].name, name) == 0)
                return i;

        // The failure has to be recorded here, because isParamRelevant answers true for -1 and a
        // misspelt name would otherwise pass in the rows that expect true.
        ADD_FAILURE() << "no parameter " << name;
        return -1;
    }

    // A slot read from a channel tree holding the given properties of slot id + name.
    SlotRecord slotWith (const char* slotId, std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        juce::ValueTree channel ("MASTER");

        for (const auto& [name, value] : properties)
            channel.setProperty (juce::String (slotId) + name, value, nullptr);

        return readSlotRecord (channel, slotId);
    }

    struct RelevanceCase
    {
        const char* slot;
        // Names come without the slot id, which is added when the tree is filled. Settings left
        // out take the value the record reader gives for a missing property.
        std::vector<std::pair<const char*, juce::var>> properties;
        const char* param;
        bool relevant;
    };

    class CardHelpers : public testing::UiTest
    {
    };

    TEST_F (CardHelpers, AParameterIsRelevantWhenTheOtherSettingsLetItBeHeard)
    {
        // Rows mostly come in pairs around one condition. A d1 shows Hiss at Algo 3 once V143c is
        // on, but not at Algo 4 even then; Bias needs V12 at Algo 10 and nothing more at Algo 11.
        // An f1 tests Env against zero, not its sign, so -1.5 keeps Rel. A p1 in Mode 0 loses
        // Depth when Rate is 0, while Spread in Mode 3 stays at that same Rate.
        const RelevanceCase cases[] = {
            {"k1", {}, "Depth", false},
            {"k1", {{"Mode", 1}}, "Ratio", true},
            {"k1", {{"Mode", 2}}, "Ratio", false},
            {"k1", {{"Mode", 2}}, "Atk", false},
            {"k1", {{"Mode", 2}}, "Rel", false},
            {"k1", {{"Mode", 2}}, "Thr", true},
            {"y1", {{"Sync", 0}}, "Time", true},
            {"y1", {{"Sync", 0}}, "Div", false},
            {"y1", {{"Sync", 1}}, "Time", false},
            {"y1", {{"Sync", 1}}, "Div", true},
            {"d1", {{"Algo", 3}}, "Hiss", false},
            {"d1", {{"Algo", 27}}, "Motion", false},
            {"d1", {{"Algo", 3}, {"V143c", 1}}, "Hiss", true},
            {"d1", {{"Algo", 27}, {"V143c", 1}}, "Motion", true},
            {"d1", {{"Algo", 4}, {"V143c", 1}}, "Hiss", false},
            {"d1", {{"Algo", 10}}, "Bias", false},
            {"d1", {{"Algo", 10}, {"V12", 1}}, "Bias", true},
            {"d1", {{"Algo", 11}}, "Bias", true},
            {"f1", {{"Char", 0}}, "Slope", true},
            {"f1", {{"Char", 1}}, "Slope", false},
            {"f1", {{"Char", 3}}, "Mode", false},
            {"f1", {{"Char", 2}}, "Mode", true},
            {"f1", {{"Env", 0}}, "Atk", false},
            {"f1", {{"Env", -1.5}}, "Rel", true},
            {"o1", {{"V8", 0}}, "Atk", false},
            {"o1", {{"V8", 1}}, "Atk", true},
            {"o1", {{"V8", 1}}, "HiGain", false},
            {"o1", {{"V8", 0}}, "In", true},
            {"o1", {{"V8", 1}}, "Depth", true},
            {"p1", {{"Mode", 1}}, "Rate", false},
            {"p1", {{"Mode", 0}, {"Rate", 0}}, "Depth", false},
            {"p1", {{"Mode", 0}, {"Rate", 0.5}}, "Depth", true},
            {"p1", {{"Mode", 2}}, "Depth", true},
            {"p1", {{"Mode", 0}, {"Rate", 0.5}}, "Shape", true},
            {"p1", {{"Mode", 3}, {"Rate", 0.5}}, "Shape", false},
            {"p1", {{"Mode", 3}, {"Rate", 0.5}}, "Dir", true},
            {"p1", {{"Mode", 0}, {"Rate", 0.5}}, "Dir", false},
            {"p1", {{"Mode", 3}, {"Rate", 0}}, "Spread", true},
            {"p1", {{"Mode", 1}, {"Rate", 0.5}}, "Spread", false},
            {"p1", {{"Mode", 2}}, "Atk", true},
            {"p1", {{"Mode", 0}}, "Rel", false},
            {"g1", {}, "Thr", true},
            {"a1", {}, "Model", true},
        };

        for (const auto& c : cases)
        {
            // A new tree for each row keeps the settings of one row from leaking into the next.
            juce::ValueTree channel ("MASTER");
            for (const auto& [name, value] : c.properties)
                channel.setProperty (juce::String (c.slot) + name, value, nullptr);

            const auto record = readSlotRecord (channel, c.slot);
            // The record's own typeId selects the table, so the index fits the kind the slot id
            // was read as.
            EXPECT_EQ (ui::isParamRelevant (record, indexOf (record.typeId, c.param)), c.relevant) << c.slot << c.param;
        }
    }

    // The EQ is addressed by index: 0 to 39 are eight bands of five knobs, 40 to 46 the knobs of
    // the other styles, and from 47 on come five dynamics fields per band.
    TEST_F (CardHelpers, TheEqStyleDecidesWhichOfItsKnobsMatter)
    {
        // Builds a new record on every call, so a check sees just the properties it lists.
        const auto eq = [] (int index, std::initializer_list<std::pair<const char*, juce::var>> properties)
        { return ui::isParamRelevant (slotWith ("e1", properties), index); };

        for (int band = 0; band < 8; ++band)
            for (int field = 0; field < 5; ++field)
            {
                EXPECT_TRUE (eq (band * 5 + field, {{"Style", 0}}));
                EXPECT_FALSE (eq (band * 5 + field, {{"Style", 1}})) << "TILT dims every band knob";
            }

        // Knobs outside the bands belong to a style: 42 and 43 matter in style 1, while 41, 44 and
        // 46 matter in style 2. Rows expecting false ask for a knob under a style it does not
        // serve, such as 43 in style 2.
        const struct
        {
            int index;
            int style;
            bool relevant;
        } own[] = {{40, 1, true}, {41, 2, true},  {42, 0, false}, {42, 1, true}, {44, 2, true},
                   {43, 1, true}, {43, 2, false}, {45, 1, false}, {46, 2, true}, {45, 0, false}};

        for (const auto& c : own)
            EXPECT_EQ (eq (c.index, {{"Style", c.style}}), c.relevant) << c.index << " style " << c.style;

        // Dynamics of band 3: DynOn always in POINTS, the other four only while it is on.
        const auto dyn = [] (int band, int field) { return 47 + 5 * band + field; };
        // Band 3, field 0 is index 47 + 15 + 0 = 62. The switch itself must stay usable while it
        // is off, or the dynamics could not be turned on again from the card.
        EXPECT_TRUE (eq (dyn (3, 0), {{"eq3DynOn", 0}}));
        for (int field = 1; field < 5; ++field)
        {
            EXPECT_FALSE (eq (dyn (3, field), {{"eq3DynOn", 0}})) << field;
            EXPECT_TRUE (eq (dyn (3, field), {{"eq3DynOn", 1}})) << field;
            // The style outranks the switch: the fields go dim in style 1 although the band's
            // dynamics are on.
            EXPECT_FALSE (eq (dyn (3, field), {{"eq3DynOn", 1}, {"Style", 1}})) << field;
        }

        // Indices 47 to 51 and 82 to 86. Both switches are set to on, which shows that they have
        // no effect for the outer bands.
        for (const int band : {0, 7})
            for (int field = 0; field < 5; ++field)
                EXPECT_FALSE (eq (dyn (band, field), {{"eq0DynOn", 1}, {"eq7DynOn", 1}}))
                    << "the low and high cut have no dynamics, band " << band;
    }

    TEST_F (CardHelpers, ModesThatAreNotNumbersMatchNone)
    {
        auto record = slotWith ("k1", {});
        // NaN compares unequal to every number, so it is not the Mode 2 that would hide Ratio, and
        // the knob stays relevant.
        record.params[indexOf (ModuleType::comp, "Mode")] = std::numeric_limits<float>::quiet_NaN();
        EXPECT_TRUE (ui::isParamRelevant (record, indexOf (ModuleType::comp, "Ratio")));

        auto delay = slotWith ("y1", {});
        // Time and Div exclude each other. With NaN taken as non-zero the slot counts as synced,
        // so one of the two knobs still remains.
        delay.params[indexOf (ModuleType::delay, "Sync")] = std::numeric_limits<float>::quiet_NaN();
        EXPECT_FALSE (ui::isParamRelevant (delay, indexOf (ModuleType::delay, "Time"))) << "NaN counts as non-zero";
        EXPECT_TRUE (ui::isParamRelevant (delay, indexOf (ModuleType::delay, "Div")));

        // An index outside the parameter table is answered with true, so a knob that cannot be
        // matched is not dimmed.
        EXPECT_TRUE (ui::isParamRelevant (record, -1));
        EXPECT_TRUE (ui::isParamRelevant (record, 88));
    }

    TEST_F (CardHelpers, KnobsFollowTheRelevanceOfTheirOwnParameter)
    {
        const ui::Palette palette;
        std::vector<std::unique_ptr<ui::Knob>> owned;
        // Plain pointers for the helper, with ownership staying in owned. The knobs live on the
        // heap, so the pointers hold while that vector grows.
        std::vector<ui::Knob*> knobs;

        // Besides matching ids, the list has another kind (k1Depth), a parameter that does not
        // exist (d1Nothing), another instance (d2Hiss) and an id too short to hold a slot (x).
        for (const auto* id : {"d1Hiss", "d1Motion", "d1Drive", "k1Depth", "d1Nothing", "d2Hiss", "x"})
        {
            owned.push_back (std::make_unique<ui::Knob> (&palette));
            owned.back()->setup ("K", id, 0.0f, 1.0f, 0.0f, 1.0f, "", 1);
            knobs.push_back (owned.back().get());
        }

        auto record = slotWith ("d1", {{"Algo", 5}});
        ui::updateKnobRelevance (record, knobs);

        // Algo 5 dims Hiss and Motion, in d2 as well as d1. k1Depth would be irrelevant in an
        // untouched k1, so its true shows that a d1 record leaves it alone; the unknown ids keep
        // their flags too.
        const bool expected[] = {false, false, true, true, true, false, true};
        for (size_t i = 0; i < knobs.size(); ++i)
            EXPECT_EQ (knobs[i]->isRelevant(), expected[i]) << knobs[i]->getId().toString();

        // The same knobs are updated again, which proves that a dimmed knob comes back once the
        // settings allow it.
        record = slotWith ("d1", {{"Algo", 3}, {"V143c", 1}});
        ui::updateKnobRelevance (record, knobs);
        EXPECT_TRUE (knobs[0]->isRelevant());
        EXPECT_TRUE (knobs[1]->isRelevant());
        EXPECT_TRUE (knobs[3]->isRelevant()) << "a knob of another kind keeps its flag";
        EXPECT_TRUE (knobs[5]->isRelevant()) << "another instance of the kind follows the record as well";
    }

    TEST_F (CardHelpers, TheKnobGridFillsRowsFromTheBottom)
    {
        juce::Rectangle<int> area (0, 0, 400, 300);
        // Two rows are needed for seven knobs, four above three. (300 - 60) / 2 would give 120 px
        // per row, but the height stops at 118, so the rows start at 64 and 182 and end on the
        // bottom edge at 300.
        const auto cells = ui::knobGridCells (area, 7, 0, 0);
        ASSERT_EQ (cells.size(), 7u);

        // Four cells share the full 400 px. The three below are 132 wide, 396 together, and the 4
        // px left over are split so that the row starts at x = 2.
        const juce::Rectangle<int> expected[] = {
            {0, 64, 100, 118},  {100, 64, 100, 118},  {200, 64, 100, 118},  {300, 64, 100, 118},
            {2, 182, 132, 118}, {134, 182, 132, 118}, {266, 182, 132, 118},
        };

        for (size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ (cells[i], expected[i]) << i;

        // The grid takes its two rows and an 8 px gap from the bottom, leaving 56 px of height for
        // whatever the card draws above.
        EXPECT_EQ (area, juce::Rectangle<int> (0, 0, 400, 300 - 2 * 118 - 8));

        // One knob per row makes a column. The offset origin checks that cells are placed relative
        // to the area and not to zero.
        juce::Rectangle<int> column (10, 20, 400, 300);
        const auto stacked = ui::knobGridCells (column, 3, 1, 0);
        ASSERT_EQ (stacked.size(), 3u);
        EXPECT_EQ (stacked[0].getX(), stacked[2].getX());
        EXPECT_LT (stacked[0].getY(), stacked[1].getY());
        EXPECT_LT (stacked[1].getY(), stacked[2].getY());
        EXPECT_EQ (stacked[2].getHeight(), 80) << "(300 - 60) / 3 rows";

        // Zero knobs must return before rows are worked out, and the area must not even lose the 8
        // px gap.
        juce::Rectangle<int> none (0, 0, 400, 300);
        EXPECT_TRUE (ui::knobGridCells (none, 0, 0, 0).empty());
        EXPECT_EQ (none, juce::Rectangle<int> (0, 0, 400, 300)) << "no knobs take nothing";
    }

    // Less room than the grid's fixed 60 px: the rows shrink to nothing instead of reaching outside the card.
    TEST_F (CardHelpers, AKnobGridWithoutRoomStaysInsideItsArea)
    {
        // At 40 px the height left after the fixed 60 would be negative and has to stop at 0. At
        // 61 px, eight knobs in pairs make four rows that share 1 px, which whole-number division
        // turns into 0. The height limit of 200 must not stretch a row beyond a 70 px area.
        const struct
        {
            juce::Rectangle<int> area;
            int knobs, maxPerRow, maxHeight;
        } cases[] = {
            {{0, 0, 400, 40}, 4, 0, 0}, {{0, 0, 400, 0}, 3, 0, 0},    {{5, 5, 20, 10}, 6, 0, 0},
            {{0, 0, 400, 61}, 8, 2, 0}, {{0, 0, 300, 70}, 2, 0, 200}, {{0, 0, 0, 500}, 5, 0, 0},
        };

        for (const auto& c : cases)
        {
            // The call shrinks its argument, so it works on a copy and c.area stays as the
            // reference for the checks.
            auto area = c.area;
            const auto cells = ui::knobGridCells (area, c.knobs, c.maxPerRow, c.maxHeight);
            ASSERT_EQ ((int) cells.size(), c.knobs);

            for (const auto& cell : cells)
            {
                EXPECT_GE (cell.getHeight(), 0) << c.area.toString();
                EXPECT_GE (cell.getWidth(), 0) << c.area.toString();
                EXPECT_GE (cell.getY(), c.area.getY()) << c.area.toString();
                EXPECT_LE (cell.getBottom(), c.area.getBottom()) << c.area.toString();
            }

            EXPECT_GE (area.getHeight(), 0) << c.area.toString();
            EXPECT_EQ (area.getY(), c.area.getY()) << c.area.toString();
        }
    }

    TEST_F (CardHelpers, KnobsAreLaidOutWhereTheGridSays)
    {
        const ui::Palette palette;
        ui::Knob a (&palette), b (&palette);
        juce::Rectangle<int> area (0, 0, 300, 200);
        // Taken before any layout, so both calls start from the same rectangle and must leave the
        // same remainder.
        auto copy = area;
        const auto cells = ui::knobGridCells (copy, 2, 0, 0);

        ui::layoutKnobGrid (area, std::vector<ui::Knob*>{&a, &b}, 0, 0);
        EXPECT_EQ (a.getBounds(), cells[0]);
        EXPECT_EQ (b.getBounds(), cells[1]);
        EXPECT_EQ (area, copy);

        juce::Component plain;
        juce::Rectangle<int> other (0, 0, 300, 200);
        // A component that is not a knob can be laid out as well.
        ui::layoutKnobGrid (other, {&plain}, 0, 0);
        EXPECT_FALSE (plain.getBounds().isEmpty());
    }

    TEST_F (CardHelpers, FitRectInsideMovesThenShrinks)
    {
        // The size is kept while it fits: x = 90 with width 20 ends at 110, so the rectangle moves
        // left to 80. A width of 200 cannot fit into 100, so it is cut to 100 and starts at 0. If
        // the bounds are smaller in both directions, the result is the bounds themselves.
        const struct
        {
            juce::Rectangle<float> r, bounds, fitted;
        } cases[] = {
            {{90, 0, 20, 10}, {0, 0, 100, 100}, {80, 0, 20, 10}},
            {{-5, -5, 200, 10}, {0, 0, 100, 100}, {0, 0, 100, 10}},
            {{10, 10, 20, 20}, {0, 0, 100, 100}, {10, 10, 20, 20}},
            {{50, 95, 10, 10}, {0, 0, 100, 100}, {50, 90, 10, 10}},
            {{5, 5, 10, 10}, {20, 20, 4, 4}, {20, 20, 4, 4}},
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::fitRectInside (c.r, c.bounds), c.fitted) << c.r.toString();
    }

    TEST_F (CardHelpers, ValueTexts)
    {
        // Texts are rounded, so 0.006 becomes 1%. From the kHz range on, 1500 has two decimals and
        // 12000 one. Gain reduction comes in as a positive amount and is shown negative, but 0.04
        // rounds to zero and must lose its sign, or the text would read "-0.0 dB". NaN is shown as
        // zero.
        const struct
        {
            juce::String text, expected;
        } cases[] = {
            {ui::percentText (0.5f), "50%"},
            {ui::percentText (0.333f), "33%"},
            {ui::percentText (1.0f), "100%"},
            {ui::percentText (0.006f), "1%"},
            {ui::percentText (std::numeric_limits<float>::quiet_NaN()), "0%"},
            {ui::hzText (440.0f), "440 Hz"},
            {ui::hzText (1500.0f), "1.50 kHz"},
            {ui::hzText (12000.0f), "12.0 kHz"},
            {ui::formatGainReduction (0.04f), "0.0 dB"},
            {ui::formatGainReduction (0.0f), "0.0 dB"},
            {ui::formatGainReduction (3.26f), "-3.3 dB"},
            {ui::formatGainReduction (12.0f), "-12.0 dB"},
            {ui::formatGainReduction (std::numeric_limits<float>::quiet_NaN()), "0.0 dB"},
        };

        for (const auto& c : cases)
            EXPECT_EQ (c.text, c.expected);
    }

} // namespace
} // namespace kolvaray
