/*
 * Checks the macro cell without a window or pointer: its layout, the drag arithmetic, the
 * tooltips, the menu of targets and the cell's painting. The menu tests follow a link from the
 * engine tree to the collected list, from there to the numbered menu items, and back through
 * handleTargetsChoice() into the tree. An item's number encodes a position in the list it was
 * built from, so the same list has to accompany the choice. Undoing at the end of the tests that
 * edit links shows that those edits went through the undo history.
 */
#include "ui/UiHarness.h"
#include "ui/editor/macros/MacroRig.h"

#include "ui/editor/macros/MacroAddCell.h"
#include "ui/editor/macros/MacroCell.h"
#include "ui/toolkit/knob/MacroMenu.h"

namespace kolvaray
{
namespace
{
    using testing::isBlank;
    using testing::paintToImage;

    TEST (MacroCellLayout, DialAndNameStripFollowTheCellSize)
    {
        // Large cells have a 46 px dial and a 17 px name strip, small ones 26 and 15; the radius
        // is half the dial less 2. The strip lies along the bottom edge: 68 - 17 = 51. The dial's
        // centre is at y = 24 (large) or 14 (small), or at half the height if that is less, as 23
        // and 5 show. In the 20 x 10 cell the dial reaches past the edges and the strip shrinks to
        // the cell's height.
        const struct
        {
            float w, h;
            bool large;
            juce::Rectangle<float> dial;
            float radius;
            juce::Rectangle<float> name;
        } cases[] = {
            {64.0f, 68.0f, true, {9.0f, 1.0f, 46.0f, 46.0f}, 21.0f, {0.0f, 51.0f, 64.0f, 17.0f}},
            {56.0f, 46.0f, false, {15.0f, 1.0f, 26.0f, 26.0f}, 11.0f, {0.0f, 31.0f, 56.0f, 15.0f}},
            {56.0f, 46.0f, true, {5.0f, 0.0f, 46.0f, 46.0f}, 21.0f, {0.0f, 29.0f, 56.0f, 17.0f}},
            {20.0f, 10.0f, false, {-3.0f, -8.0f, 26.0f, 26.0f}, 11.0f, {0.0f, 0.0f, 20.0f, 10.0f}},
        };

        for (const auto& c : cases)
        {
            const auto layout = ui::layoutMacroCell (c.w, c.h, c.large);
            EXPECT_EQ (layout.dial, c.dial) << c.w << " x " << c.h;
            EXPECT_EQ (layout.centre, c.dial.getCentre());
            EXPECT_FLOAT_EQ (layout.radius, c.radius);
            EXPECT_EQ (layout.nameStrip, c.name);
        }
    }

    TEST (MacroCellLayout, DragValueCoversTheRangeIn150Pixels)
    {
        // The value is start + (startY - y) / 150, with 750 px for the range when fine, held
        // within 0 and 1. So 800 to 50 in fine mode gives 750 / 750 = 1, and 0.9 + 600 / 150 = 4.9
        // ends at 1. An unmoved pointer returns the start value exactly.
        const struct
        {
            float start, startY, y;
            bool fine;
            float value;
        } cases[] = {
            {0.0f, 200.0f, 50.0f, false, 1.0f},   {0.0f, 200.0f, 125.0f, false, 0.5f},
            {0.0f, 200.0f, 50.0f, true, 0.2f},    {0.0f, 800.0f, 50.0f, true, 1.0f},
            {0.5f, 100.0f, 175.0f, false, 0.0f},  {0.5f, 100.0f, 400.0f, false, 0.0f},
            {0.9f, 100.0f, -500.0f, false, 1.0f}, {0.4f, 100.0f, 100.0f, true, 0.4f},
        };

        for (const auto& c : cases)
            EXPECT_NEAR (ui::macroDragValue (c.start, c.startY, c.y, c.fine), c.value, 1.0e-6f)
                << c.start << " " << c.startY << " -> " << c.y << (c.fine ? " fine" : "");
    }

    TEST (MacroCellLayout, TooltipsSayHowToAssignAMacroWithoutTargets)
    {
        const juce::String standard = "Drag the dial: the macro's value. Drag the NAME onto any knob to assign it. "
                                      "Right-click: its targets and amounts. Double-click the name to rename.";
        EXPECT_EQ (ui::macroCellTooltip (true), standard);
        // The hint for an unlinked macro goes in front of the standard text and doesn't replace
        // it.
        EXPECT_EQ (ui::macroCellTooltip (false),
                   "No targets yet: drag the NAME onto any knob to assign this macro. " + standard);
        // The argument is zero-based, so 4 announces M5.
        EXPECT_EQ (ui::addMacroTooltip (4), "ADD MACRO: bring M5 to life. It shows here, ready to drag its name "
                                            "onto any knob; a new + follows until all 8 are in use.");
    }

    class MacroCellTest : public testing::MacroRigTest
    {
    };

    TEST_F (MacroCellTest, TheTargetsMenuListsEachLinkWithItsAmountAndRemove)
    {
        // In these descriptions "(off)" marks a disabled item, "---" a separator and ">" a
        // submenu; the number is the result an item returns. With no targets, "Clear all" stays in
        // its place but can't be chosen.
        const auto none = describeMenu (ui::buildTargetsMenu ({}, 2));
        EXPECT_EQ (none, juce::StringArray ({"999 No targets - drag the name onto a knob (off)", "---",
                                             "1 Clear all (off)", "2 Rename"}));

        link (masterD(), 3, "gain", 0.25);
        // The linked band comes first in the tree but starts higher, at 5000 against 50, so the
        // menu has to call it "BAND 2".
        auto upper = addBand (sceneE(), 3, 5000.0);
        addBand (sceneE(), 4, 50.0);
        link (upper, 3, "mix", -0.5);

        const auto targets = ui::collectTargets (engine(), 2);
        const auto menu = ui::buildTargetsMenu (targets, 2);
        EXPECT_EQ (describeMenu (menu),
                   juce::StringArray ({"> DESTROY MASTER - CHANNEL GAIN", "> ENHANCE BAND 2 - CHANNEL BLEND", "---",
                                       "1 Clear all", "2 Rename"}));

        const auto* sub = submenu (menu, "ENHANCE BAND 2 - CHANNEL BLEND");
        ASSERT_NE (sub, nullptr);
        // The numbers hold the target's zero-based position: the second target has 100 + 1 for its
        // amount and 300 + 1 for its removal.
        EXPECT_EQ (describeMenu (*sub), juce::StringArray ({"101 AMOUNT (custom)", "301 Remove"}));

        // The amount bar is a custom component inside the menu. Calling its callback directly does
        // what dragging the bar would do.
        auto* amount = amountItemOf (*sub);
        ASSERT_NE (amount, nullptr);
        EXPECT_FLOAT_EQ (amount->getAmount(), -0.5f);

        // Dragging the bar to zero keeps the link at 0.001; every change is one undo step.
        amount->onAmountChange (0.0f);
        // The amount passes through a float before it is stored, so the expected value takes the
        // same route. A plain double 0.001 differs from it by more than this comparison allows.
        EXPECT_DOUBLE_EQ ((double) upper.getChild (0)["amt"], (double) 0.001f);
        amount->onAmountChange (0.75f);
        EXPECT_DOUBLE_EQ ((double) upper.getChild (0)["amt"], 0.75);
        ASSERT_GE (undoSteps(), 1);
        undoAll();
        EXPECT_DOUBLE_EQ ((double) upper.getChild (0)["amt"], -0.5);
    }

    TEST_F (MacroCellTest, MenuResultsRemoveOrClearLinksAsUndoSteps)
    {
        ui::MacroCell cell (macroParameter (2), 2, treeGetter());
        link (masterD(), 3, "gain", 0.25);
        link (masterD(), 3, "mix", 0.5);
        link (masterD(), 5, "mix", 0.5);
        auto bandD = addBand (sceneD(), 0, 300.0);
        link (bandD, 3, "gain", 0.5);
        // This list stands for the one a menu was opened with. Removal items refer to positions in
        // it.
        const auto targets = ui::collectTargets (engine(), 2);
        ASSERT_EQ (targets.size(), 3u);

        // Ignored: no choice, an amount item, the disabled item, a target past the list.
        for (const int ignored : {0, -1, 101, 999, 303, 400})
            cell.handleTargetsChoice (ignored, targets);

        // Valid removals here run from 300 to 302, one for each of the three targets, so 303 is
        // the first number past the list. Unknown numbers must change nothing and leave no undo
        // step.
        EXPECT_EQ (ui::collectTargets (engine(), 2).size(), 3u);
        EXPECT_EQ (undoSteps(), 0);

        // Position 1 is the "mix" link for macro 3 on the master, which leaves "gain" there and
        // the link on the band.
        cell.handleTargetsChoice (ui::targetsmenu::firstRemove + 1, targets);
        const auto left = ui::collectTargets (engine(), 2);
        ASSERT_EQ (left.size(), 2u);
        EXPECT_EQ (left[0].link["id"], juce::var ("gain"));
        EXPECT_EQ (left[1].channel, bandD);
        EXPECT_EQ (undoSteps(), 1);

        // Uses the list collected after the removal, as the old one still holds the link that is
        // gone.
        cell.handleTargetsChoice (ui::targetsmenu::clearAll, left);
        EXPECT_TRUE (ui::collectTargets (engine(), 2).empty());
        // Index 4 is macro 5, the link with the number 5 made above.
        EXPECT_EQ (ui::collectTargets (engine(), 4).size(), 1u) << "other macros keep their links";

        undoAll();
        EXPECT_EQ (ui::collectTargets (engine(), 2).size(), 3u);
    }

    TEST_F (MacroCellTest, TheCellFollowsItsParameter)
    {
        auto& parameter = macroParameter (5);
        // Set before the cell exists, so the cell can't learn of it from a later change notice.
        parameter.setValueNotifyingHost (0.25f);
        ui::MacroCell cell (parameter, 5, treeGetter());
        EXPECT_FLOAT_EQ (cell.getValue(), 0.25f) << "the value is sent at construction";

        parameter.setValueNotifyingHost (0.75f);
        EXPECT_FLOAT_EQ (cell.getValue(), 0.75f);

        // The property name counts from one: index 5 reads "m6Name".
        engine().setProperty ("m6Name", "WARP", nullptr);
        EXPECT_EQ (cell.displayName(), "WARP");
    }

    TEST_F (MacroCellTest, CellsPaintAtBothSizesWithAndWithoutTargets)
    {
        ui::MacroCell cell (macroParameter (0), 0, treeGetter());
        ui::MacroAddCell add;
        macroParameter (0).setValueNotifyingHost (0.6f);

        for (const bool large : {true, false})
        {
            const auto w = large ? 64 : 56, h = large ? 68 : 46;
            cell.setSize (w, h);
            add.setSize (w, h);
            // The size is set before the large flag, so changing the flag has to lay the cell out
            // again by itself.
            cell.setLarge (large);
            add.setLarge (large);

            for (const bool targets : {true, false})
            {
                cell.setHasTargets (targets);
                EXPECT_EQ (cell.getTooltip(), ui::macroCellTooltip (targets));

                for (const float scale : {1.0f, 2.0f})
                {
                    SCOPED_TRACE (juce::String (large ? "large" : "small") + (targets ? " linked" : " unlinked") +
                                  " x" + juce::String (scale));
                    const auto image = paintToImage (cell, scale);
                    // The image is measured in scaled pixels: a 64 px wide cell at scale 2 gives
                    // 128.
                    EXPECT_EQ (image.getWidth(), juce::roundToInt ((float) w * scale));
                    EXPECT_FALSE (isBlank (image));
                    EXPECT_FALSE (isBlank (paintToImage (add, scale)));
                }
            }
        }

        // The rename field lies over the name strip.
        cell.setLarge (true);
        cell.setSize (64, 68);
        EXPECT_EQ (cell.getNameLabel().getBounds(), juce::Rectangle<int> (0, 51, 64, 17));
        cell.setLarge (false);
        // There is no resize between the two checks; the flag alone moves the field. The strip
        // shrinks from 17 to 15 px and stays at the bottom: 68 - 15 = 53.
        EXPECT_EQ (cell.getNameLabel().getBounds(), juce::Rectangle<int> (0, 53, 64, 15));
    }

} // namespace
} // namespace kolvaray
