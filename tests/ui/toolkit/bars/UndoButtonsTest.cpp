/*
 * Checks the undo and redo buttons on a processor's undo manager: the tooltips, the hit areas, the
 * arrow colours, painting, clicks and hover. The fixture can add two kinds of history, a property
 * edit without a name and a preset load with one, and the tooltips have to tell them apart. The
 * history belongs to the processor and builds up through a test, so each check depends on the
 * edits and undos before it.
 */
#include "ui/ProcessorWidgetRig.h"

#include "processor/UndoSession.h"
#include "ui/toolkit/bars/UndoButtons.h"

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::isBlank;
    using testing::paintToImage;
    using testing::Pointer;
    using ui::UndoButtons;

    class UndoButtonsOnAProcessor : public testing::ProcessorWidgetTest
    {
    protected:
        // Input time in milliseconds that the undo session is given; each edit moves it on by
        // 1000.
        juce::uint32 editTime = 100000;

        // A ValueTree refers to shared data, so a property set on the returned object changes the
        // processor's own tree.
        juce::ValueTree master()
        {
            return processor->getEngineTree().getChildWithName ("SCENE_D").getChildWithName ("MASTER");
        }

        // An edit through the undo session's tree path, a second after the previous one: a transaction of its
        // own, without a name.
        void editGain (double value)
        {
            // Without this step both edits would carry the same time, and the click test relies on
            // two edits being two undo steps.
            editTime += 1000;
            processor->undoSession.setInputClock (
                {[this] { return editTime; }, [] { return (juce::int64) 0; }, [] { return false; }});
            auto tree = master();
            // Passing the undo manager is what makes the write undoable; with nullptr the property
            // would change and leave no history.
            tree.setProperty ("gain", value, undo::undoManagerForEdit (tree));
        }

        // The parameter write happens inside the snapshot edit, which records it as one step named
        // "Load preset".
        void loadPreset()
        {
            processor->undoSession.performSnapshotEdit ([this] { setPlainWithoutUndo ("mix", 40.0f); });
        }

        // The host-side setter expects a value from 0 to 1, so the plain value is converted first.
        void setPlainWithoutUndo (const char* id, float value)
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        }
    };

    TEST_F (UndoButtonsOnAProcessor, TooltipsNameWhatAClickWouldDo)
    {
        UndoButtons buttons (processor->undoManager);
        EXPECT_EQ (buttons.tipFor (UndoButtons::undoCode), "Nothing to undo");
        EXPECT_EQ (buttons.tipFor (UndoButtons::redoCode), "Nothing to redo");
        EXPECT_EQ (buttons.tipFor (UndoButtons::noButton), "");

        loadPreset();
        EXPECT_EQ (buttons.tipFor (UndoButtons::undoCode), "Undo (Ctrl+Z): Load preset");
        EXPECT_EQ (buttons.tipFor (UndoButtons::redoCode), "Nothing to redo");

        processor->undoManager.undo();
        EXPECT_EQ (buttons.tipFor (UndoButtons::undoCode), "Nothing to undo");
        EXPECT_EQ (buttons.tipFor (UndoButtons::redoCode), "Redo (Ctrl+Y): Load preset");

        // This transaction has no name, so the tips use a general phrase in its place, with
        // different wording for undo and redo.
        editGain (0.5);
        EXPECT_EQ (buttons.tipFor (UndoButtons::undoCode), "Undo (Ctrl+Z): the last change");
        EXPECT_EQ (buttons.tipFor (UndoButtons::redoCode), "Nothing to redo") << "a new edit drops the redo history";

        processor->undoManager.undo();
        EXPECT_EQ (buttons.tipFor (UndoButtons::redoCode), "Redo (Ctrl+Y): the change you undid");
    }

    TEST_F (UndoButtonsOnAProcessor, HitTestLeavesTheMarginsAndTheMiddleStripDead)
    {
        UndoButtons buttons (processor->undoManager);
        buttons.setSize (60, 26);

        // At a width of 60 undo covers x from 1 to 29 and redo from 31 to 59, with 1 px margins
        // and a 2 px strip between them. Left and top edges belong to a button, right and bottom
        // edges do not, so 28.9 hits and 29.0 misses.
        const struct
        {
            float x, y;
            // -1 is undo, 1 is redo and 0 is neither.
            int code;
        } cases[] = {
            {0.5f, 10.0f, 0}, {1.0f, 10.0f, -1}, {28.9f, 10.0f, -1}, {29.0f, 10.0f, 0}, {30.5f, 10.0f, 0},
            {31.0f, 0.0f, 1}, {58.9f, 25.9f, 1}, {59.0f, 10.0f, 0},  {10.0f, 26.0f, 0}, {10.0f, -0.1f, 0},
        };

        for (const auto& c : cases)
            EXPECT_EQ (buttons.buttonAt ({c.x, c.y}), c.code) << c.x << ", " << c.y;

        // The margins and the middle strip take 4 px, more than the 3 there are, so neither button
        // may claim a point.
        buttons.setSize (3, 26); // no room for either button
        EXPECT_EQ (buttons.buttonAt ({1.0f, 10.0f}), 0);
        EXPECT_EQ (buttons.buttonAt ({2.5f, 10.0f}), 0);
    }

    TEST (UndoButtonsLook, ArrowColours)
    {
        // The arguments are enabled and hovered, in that order.
        EXPECT_EQ (UndoButtons::arrowColour (false, false).getARGB(), 0xFF5F6670u);
        EXPECT_EQ (UndoButtons::arrowColour (false, true).getARGB(), 0xFF5F6670u) << "disabled wins over hover";
        EXPECT_EQ (UndoButtons::arrowColour (true, false).getARGB(), 0xFFC3C9D2u);
        EXPECT_EQ (UndoButtons::arrowColour (true, true).getARGB(), 0xFFF2F4F7u);
    }

    TEST_F (UndoButtonsOnAProcessor, PaintsAtTwoSizes)
    {
        UndoButtons buttons (processor->undoManager);
        // Leaves one step to undo and none to redo, so an enabled and a disabled arrow are painted
        // side by side.
        loadPreset();

        for (const auto& size : {juce::Point<int> (64, 28), juce::Point<int> (40, 12)})
        {
            buttons.setSize (size.x, size.y);
            EXPECT_FALSE (isBlank (paintToImage (buttons))) << size.x;
        }
    }

    // Separate suite name for the tests that move and click a pointer on a desktop host.
    class UndoButtonsDesktop : public UndoButtonsOnAProcessor
    {
    };

    TEST_F (UndoButtonsDesktop, ClicksUndoAndRedoOnlyOnTheirButtons)
    {
        UndoButtons buttons (processor->undoManager);
        // At a width of 64 undo covers x from 1 to 31 and redo from 33 to 63. Their centres are 16
        // and 48, and x = 32 is in the strip between them.
        DesktopHost host (buttons, 64, 28);
        Pointer pointer (buttons);

        pointer.click ({16.0f, 14.0f}); // empty history: nothing happens
        // Had the click undone something, there would now be a step to redo.
        EXPECT_FALSE (processor->undoManager.canRedo());

        editGain (0.25);
        editGain (0.75);
        ASSERT_EQ (undoSteps(), 2);

        pointer.click ({32.0f, 14.0f}); // the strip between the buttons
        pointer.click ({0.5f, 14.0f});  // the left margin
        EXPECT_EQ (undoSteps(), 2);

        // Both ends lie on undo, but a press that moved this far is a drag and must not act.
        pointer.drag ({16.0f, 14.0f}, {20.0f, 4.0f}); // pressed, dragged, released on undo
        EXPECT_EQ (undoSteps(), 2);
        EXPECT_EQ ((double) master()["gain"], 0.75);

        pointer.click ({16.0f, 14.0f});
        EXPECT_EQ ((double) master()["gain"], 0.25);
        // Undoes the first edit as well, which empties the history.
        pointer.click ({16.0f, 14.0f});
        EXPECT_FALSE (processor->undoManager.canUndo());

        // Redo brings back the older edit first and one step per click, so the gain is 0.25 and
        // not 0.75.
        pointer.click ({48.0f, 14.0f});
        EXPECT_EQ ((double) master()["gain"], 0.25);
        EXPECT_EQ (undoSteps(), 1);
    }

    TEST_F (UndoButtonsDesktop, HoverFollowsTheButtonUnderTheMouse)
    {
        UndoButtons buttons (processor->undoManager);
        DesktopHost host (buttons, 64, 28);
        Pointer pointer (buttons);

        pointer.move ({10.0f, 10.0f});
        EXPECT_EQ (buttons.getHoverButton(), UndoButtons::undoCode);
        pointer.move ({50.0f, 10.0f});
        EXPECT_EQ (buttons.getHoverButton(), UndoButtons::redoCode);
        // Entering the strip has to clear the hover and not keep the last button lit.
        pointer.move ({32.0f, 10.0f});
        EXPECT_EQ (buttons.getHoverButton(), UndoButtons::noButton);
    }

} // namespace
} // namespace kolvaray
