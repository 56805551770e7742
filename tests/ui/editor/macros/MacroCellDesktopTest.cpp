/*
 * Drives one macro cell with a simulated pointer in a real window: dragging and double-clicking
 * its dial, renaming it, dragging its name onto a knob, and using its right-click menu. Edits land
 * either in the macro's parameter or in the engine tree, and the tests check the stored result
 * together with the number of undo steps it took. Preparation therefore clears the undo history or
 * leaves no steps in it, so that the counts cover the action under test alone. Menus, drops and
 * renames finish through the message queue, which is why pending messages are dispatched before
 * their results are read.
 */
#include "ui/ProcessorWidgetRig.h"
#include "ui/editor/macros/MacroRig.h"

#include "ui/editor/macros/MacroCell.h"
#include "ui/toolkit/knob/Knob.h"

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::dispatchPendingMessages;
    using testing::Pointer;
    using M = juce::ModifierKeys;

    // The window stands in for the editor: the drag-and-drop container around a macro cell (M3, large) and a
    // knob on SCENE_D's MASTER (DISTORT 7's DRIVE, in no chain, so it starts unlinked).
    struct Window : juce::Component, juce::DragAndDropContainer
    {
    };

    class MacroCellDesktop : public testing::MacroRigTest
    {
    protected:
        // Zero-based, while stored data counts from one: index 2 is "M3", the property "m3Name",
        // the drag text "macro:3" and the number 3 given to link().
        static constexpr int index = 2;

        // The base fixture goes first because it supplies the parameters and trees used here. The
        // cell sits at the window's origin, so its coordinates are also the window's; the drag
        // onto the knob relies on that. The knob starts at x = 100, clear of the 64 px wide cell.
        void SetUp() override
        {
            MacroRigTest::SetUp();
            cell = std::make_unique<ui::MacroCell> (macroParameter (index), index, treeGetter());
            cell->setLarge (true);
            cell->setBounds (0, 0, 64, 68);
            knob.setup ("DRIVE", "d7Drive", 0.0f, 48.0f, 12.0f, 1.0f, "", 2);
            // Ties the knob to the master channel of SCENE_D, so a macro dropped on it is linked
            // there.
            knob.setState (masterD());
            knob.setBounds (100, 0, 60, 84);
            window.addAndMakeVisible (*cell);
            window.addAndMakeVisible (knob);
            host = std::make_unique<DesktopHost> (window, 200, 100);
            pointer = std::make_unique<Pointer> (*cell);
        }

        // Open menus are dismissed first, while the cell they belong to still exists. The children
        // leave the window before the cell is destroyed, and the cell goes before the base fixture
        // ends, since it is bound to a parameter of that fixture.
        void TearDown() override
        {
            dismissMenus();
            pointer.reset();
            host.reset();
            window.removeAllChildren();
            cell.reset();
            MacroRigTest::TearDown();
        }

        // Clears the history after the change, so that undoSteps() counts from here and a single
        // undo returns to this value.
        void setWithoutHistory (float value)
        {
            macroParameter (index).setValueNotifyingHost (value);
            processor->undoManager.clearUndoHistory();
        }

        juce::Point<float> dial() const { return cell->layout().centre; }
        juce::Point<float> name() const { return cell->layout().nameStrip.getCentre(); }

        static void dismissMenus() { testing::dismissMenus(); }

        ui::Palette palette;
        Window window;
        std::unique_ptr<ui::MacroCell> cell;
        // Declared after the palette it points to, so it is built later and destroyed earlier than
        // the palette.
        ui::Knob knob{&palette};
        std::unique_ptr<DesktopHost> host;
        std::unique_ptr<Pointer> pointer;
    };

    TEST_F (MacroCellDesktop, ADialDragSetsTheMacroAsOneGestureAndOneUndoStep)
    {
        // Upward movement is negative and raises the value, with 150 px for the full range: 75 px
        // gives 75 / 150 = 0.5. Shift or ctrl makes the drag five times finer, so 150 px gives
        // 0.2. The last case would reach 0.5 - 300 / 150 = -1.5 and stops at 0.
        const struct
        {
            float start, dy;
            int mods;
            float value;
        } cases[] = {
            {0.0f, -150.0f, 0, 1.0f},
            {0.0f, -75.0f, 0, 0.5f},
            {0.0f, -150.0f, M::shiftModifier, 0.2f},
            {0.0f, -150.0f, M::ctrlModifier, 0.2f},
            {0.5f, 300.0f, 0, 0.0f},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.start) + " by " + juce::String (c.dy) + " mods " + juce::String (c.mods));
            setWithoutHistory (c.start);
            // Made after the starting value is set, so that change isn't counted, and made anew in
            // each case so the counts start at zero.
            testing::GestureCounter gestures (macroParameter (index));

            pointer->drag (dial(), dial() + juce::Point<float> (0.0f, c.dy), M (c.mods), 6);
            EXPECT_NEAR (macroValue (index), c.value, 1.0e-5f);
            EXPECT_NEAR (cell->getValue(), c.value, 1.0e-5f);
            EXPECT_EQ (gestures.begins, 1);
            EXPECT_EQ (gestures.ends, 1);
            EXPECT_EQ (cell->getDragMode(), ui::MacroCell::dragNone);

            EXPECT_EQ (undoSteps(), 1);
            processor->undoManager.undo();
            EXPECT_NEAR (macroValue (index), c.start, 1.0e-5f);
        }
    }

    TEST_F (MacroCellDesktop, ADoubleClickOnTheDialSetsZeroAsOneUndoStep)
    {
        setWithoutHistory (0.6f);
        // The place of the double-click decides what it does: on the dial it resets the value and
        // opens no name field. The presses that make it up must not leave undo steps of their own.
        pointer->doubleClick (dial());
        EXPECT_FLOAT_EQ (macroValue (index), 0.0f);
        EXPECT_FALSE (cell->isRenaming());

        EXPECT_EQ (undoSteps(), 1);
        processor->undoManager.undo();
        EXPECT_FLOAT_EQ (macroValue (index), 0.6f);
    }

    TEST_F (MacroCellDesktop, ADoubleClickOnTheNameRenamesTheMacroAsOneUndoStep)
    {
        // A typed name is upper-cased and cut to eight characters, the space included: "SUPER WI".
        // Blanks alone fall back to the default name, which is stored as "M3".
        const struct
        {
            const char* typed;
            const char* stored;
        } cases[] = {{"super wide macro", "SUPER WI"}, {"   ", "M3"}};

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.typed);
            // Written without an undo manager, and the history is cleared as well, so nothing from
            // the case before is counted and one undo has to bring back BITE.
            engine().setProperty ("m3Name", "BITE", nullptr);
            processor->undoManager.clearUndoHistory();

            pointer->doubleClick (name());
            ASSERT_TRUE (cell->isRenaming());
            // The label owns this editor only while the rename is open. Return closes it, so the
            // pointer must not be used after that.
            auto* editor = cell->getNameLabel().getCurrentTextEditor();
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (editor->getText(), "BITE");
            EXPECT_FLOAT_EQ (macroValue (index), 0.0f) << "a double-click on the name leaves the value";

            editor->setText (c.typed);
            // JUCE's text editor reports Return through a posted message, so the name is not
            // stored until the queue has run.
            editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            dispatchPendingMessages();

            EXPECT_FALSE (cell->isRenaming());
            EXPECT_EQ (engine()["m3Name"], juce::var (c.stored));
            EXPECT_EQ (cell->displayName(), c.stored);
            EXPECT_EQ (undoSteps(), 1);
            processor->undoManager.undo();
            EXPECT_EQ (engine()["m3Name"], juce::var ("BITE"));
        }
    }

    TEST_F (MacroCellDesktop, DraggingTheNameOntoAKnobLinksTheMacro)
    {
        const auto start = name();
        pointer->down (start);
        pointer->dragTo (start + juce::Point<float> (4.0f, 0.0f));
        EXPECT_FALSE (window.isDragAndDropActive()) << "4 px start nothing";
        // The press on the name alone sets this mode. It returns to none once the drag-and-drop
        // container takes over at 5 px, so the cell doesn't handle the same movement twice.
        EXPECT_EQ (cell->getDragMode(), ui::MacroCell::dragName);

        pointer->dragTo (start + juce::Point<float> (5.0f, 0.0f));
        ASSERT_TRUE (window.isDragAndDropActive()) << "5 px start the drag";
        EXPECT_EQ (window.getCurrentDragDescription(), juce::var ("macro:3"));
        EXPECT_EQ (cell->getDragMode(), ui::MacroCell::dragNone);

        // The face is given in the knob's coordinates. Adding the knob's position turns it into
        // window coordinates, which are also the cell's and so the pointer's.
        const auto target = knob.getFace().getCentre() + knob.getPosition().toFloat();
        pointer->dragTo (target, 8);
        pointer->up();
        dispatchPendingMessages();

        const auto links = ui::collectTargets (engine(), index);
        ASSERT_EQ (links.size(), 1u);
        EXPECT_EQ (links[0].label, "DESTROY MASTER - DISTORT 7 DRIVE");
        // A link made by a drop starts at an amount of 0.5.
        EXPECT_EQ (links[0].link["amt"], juce::var (0.5));
        EXPECT_FLOAT_EQ (macroValue (index), 0.0f) << "a name drag leaves the value";

        EXPECT_EQ (undoSteps(), 1);
        processor->undoManager.undo();
        EXPECT_TRUE (ui::collectTargets (engine(), index).empty());
    }

    TEST_F (MacroCellDesktop, TheMenuWithoutTargetsOffersOnlyRename)
    {
        pointer->rightClick (dial());
        std::vector<testing::MenuEntry> entries;

        // The separator comes back as an entry without text. Dropping it leaves three entries, so
        // the positions below are those of readable items.
        for (const auto& entry : testing::shownMenuEntries())
            if (entry.text.isNotEmpty()) // not the separator
                entries.push_back (entry);

        ASSERT_EQ (entries.size(), 3u);
        EXPECT_EQ (entries[0].text, "No targets - drag the name onto a knob");
        EXPECT_FALSE (entries[0].enabled);
        EXPECT_EQ (entries[1].text, "Clear all");
        EXPECT_FALSE (entries[1].enabled);
        EXPECT_EQ (entries[2].text, "Rename");
        EXPECT_TRUE (entries[2].enabled);
        EXPECT_EQ (cell->getDragMode(), ui::MacroCell::dragNone) << "a right-click drags nothing";

        ASSERT_TRUE (testing::pickMenuItem ("Rename"));
        dispatchPendingMessages();
        EXPECT_TRUE (cell->isRenaming());
        // With no stored name, the field opens on the default one.
        EXPECT_EQ (cell->getNameLabel().getCurrentTextEditor()->getText(), "M3");
        // Passing true discards the text, which ends the rename as a cancel. The default name must
        // not be written to the tree just because it was shown.
        cell->getNameLabel().hideEditor (true);
        EXPECT_FALSE (cell->isRenaming());
        EXPECT_FALSE (engine().hasProperty ("m3Name")) << "a rename left unchanged stores nothing";
    }

    TEST_F (MacroCellDesktop, TheMenuRemovesATargetOrClearsThemAll)
    {
        // Two links for macro 3 in different scenes and one for macro 4 on the same band. The last
        // is there to show that "Clear all" stays within its own macro. The band reads "BAND 1"
        // despite its slot 2, because it is the only band in its scene.
        link (masterD(), 3, "gain", 0.5);
        auto bandE = addBand (sceneE(), 2, 400.0);
        link (bandE, 3, "mix", 0.25);
        link (bandE, 4, "mix", 0.25);

        pointer->rightClick (dial());
        ASSERT_TRUE (testing::pickMenuItem ("ENHANCE BAND 1 - CHANNEL BLEND"));
        ASSERT_TRUE (testing::pickMenuItem ("Remove"));
        dispatchPendingMessages();

        auto left = ui::collectTargets (engine(), index);
        ASSERT_EQ (left.size(), 1u);
        EXPECT_EQ (left[0].label, "DESTROY MASTER - CHANNEL GAIN");
        // The links made in preparation left no undo steps, so this one belongs to the removal.
        EXPECT_EQ (undoSteps(), 1);

        pointer->rightClick (dial());
        ASSERT_TRUE (testing::pickMenuItem ("Clear all"));
        dispatchPendingMessages();
        EXPECT_TRUE (ui::collectTargets (engine(), index).empty());
        // Index 3 is macro 4, whose link on the same band is untouched.
        EXPECT_EQ (ui::collectTargets (engine(), 3).size(), 1u);

        // Undoes the clearing and the earlier removal, so both links of macro 3 return.
        undoAll();
        EXPECT_EQ (ui::collectTargets (engine(), index).size(), 2u);
    }

} // namespace
} // namespace kolvaray
