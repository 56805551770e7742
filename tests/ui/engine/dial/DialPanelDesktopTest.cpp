/*
 * Pointer gestures are sent to a dial panel in a desktop host, and the tests compare what each one
 * writes to the scene trees with the undo steps it leaves. A test finds its target among the hit
 * areas of the last paint, sends presses, drags or wheel notches there, then reads the property or
 * macro link back and often undoes it. As a paint is what rebuilds the hit areas, a test that
 * changes the tab, the scenes or the links repaints before it looks up a position. The last tests
 * change the list or the scenes between press and drag, to show that the edit stays with what was
 * pressed.
 */
#include "ui/engine/dial/DialPanel.h"

#include "engine/model/EngineTree.h"
#include "engine/model/ParamCatalog.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/UiHarness.h"
#include "ui/engine/dial/DefaultPresetRig.h"
#include "ui/toolkit/knob/MacroMenu.h"

#include <optional>

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::dispatchPendingMessages;
    using testing::paintToImage;
    using testing::Pointer;
    using Panel = ui::DialPanel;
    using M = juce::ModifierKeys;

    // The dial panel on a real processor that has loaded the preset a new instance starts on, editing its
    // DESTROY side, so every edit meets the processor's own undo session.
    class DialPanelDesktop : public testing::UiTest
    {
    protected:
        // The order matters: the scenes are fetched once the preset is loaded, the first paint
        // comes after setScenes so that a test can look up hit areas at once, and the history is
        // cleared last so that undoSteps() starts from zero.
        void SetUp() override
        {
            testing::loadDefaultPreset (processor);

            destroy = processor.getScene (0);
            enhance = processor.getScene (1);
            master = destroy.getChildWithName (EngineIds::master);
            panel.setScenes (destroy, enhance);
            refresh();
            processor.undoManager.clearUndoHistory();
        }

        // Delivers messages still queued while the panel and the processor exist; the fixture's
        // members are destroyed after this.
        void TearDown() override { dispatchPendingMessages(); }

        // The palette keeps a pointer to the snapshot, so a test can flip snapshot.destroySide
        // later and the next paint sees it. The snapshot must outlive the palette.
        static ui::Palette paletteWith (const ui::ModulationSnapshot& s)
        {
            ui::Palette p;
            p.aux = &s;
            return p;
        }

        // What the user sees: the panel painted again, with its hit areas rebuilt.
        void refresh() { paintToImage (panel); }

        // Returns a copy of the first match, which stays usable after a paint has rebuilt the
        // panel's list. A macro of -1 matches any macro index, as character rows are told apart by
        // id alone.
        std::optional<Panel::HitArea> area (int kind, const juce::String& id, int macro = -1) const
        {
            for (const auto& a : panel.getHitAreas())
                if (a.kind == kind && a.id.toString() == id && (macro < 0 || a.macroIndex == macro))
                    return a;

            ADD_FAILURE() << "no hit area " << kind << " " << id;
            return std::nullopt;
        }

        // A miss gives the point 0, 0. The failure is already recorded by area(), so the test runs
        // on without reading an empty optional.
        juce::Point<float> centreOf (int kind, const juce::String& id, int macro = -1) const
        {
            const auto found = area (kind, id, macro);
            return found.has_value() ? found->bounds.getCentre() : juce::Point<float>();
        }

        // Aims 12 px inside either end of the tab strip. In a panel 1000 px wide the strip runs
        // from 710 to 878, so the macro tab is clicked at x 866 and the other at 722. The repaint
        // brings the hit areas in line with the new tab.
        void clickTab (bool macros)
        {
            const auto tabs = Panel::layoutFor (panel.getWidth(), panel.getHeight()).tabs.toFloat();
            pointer.click ({macros ? tabs.getRight() - 12.0f : tabs.getX() + 12.0f, tabs.getCentreY()});
            refresh();
        }

        // Links written as a stored state holds them, outside the undo history.
        void presetLink (int macroNumber, const juce::String& id, double amount)
        {
            juce::ValueTree mod (EngineIds::mod);
            // The stored number counts from 1, while macroAmountFor and HitArea::macroIndex count
            // from 0: a link preset with 3 is read back with 2.
            mod.setProperty (EngineIds::m, macroNumber, nullptr);
            mod.setProperty (EngineIds::id, id, nullptr);
            mod.setProperty (EngineIds::amt, amount, nullptr);
            master.appendChild (mod, nullptr);
            processor.undoManager.clearUndoHistory();
        }

        // Thirty links to the first macro, after the preset's own: more than the list shows at once.
        juce::StringArray presetManyLinks()
        {
            // The ids run u1Gain, u1Pan, u1Mono, u2Gain and so on to u10Mono. Each is linked once
            // at 0.1.
            juce::StringArray ids;

            for (int instance = 1; instance <= 10; ++instance)
                for (const auto* name : {"Gain", "Pan", "Mono"})
                {
                    ids.add ("u" + juce::String (instance) + name);
                    presetLink (1, ids[ids.size() - 1], 0.1);
                }

            return ids;
        }

        // Counts transactions, not property writes, so a drag that opened a new transaction at
        // each step would show up as more than one.
        int undoSteps() const { return processor.undoManager.getUndoDescriptions().size(); }

        // The order of these members is needed: the palette points to the snapshot, the panel to
        // the palette, and the host and pointer refer to the panel. Destruction runs in reverse,
        // so each goes before what it uses.
        KolvaRayProcessor processor;
        juce::ValueTree destroy, enhance, master;
        ui::ModulationSnapshot snapshot;
        ui::Palette palette = paletteWith (snapshot);
        Panel panel{&palette,
                    [] (int slot) { return slot == 20 ? juce::String ("MASTER") : "BAND " + juce::String (slot); }};
        DesktopHost host{panel, 1000, 466};
        Pointer pointer{panel};
    };

    // One horizontal drag on a character row. Amounts are fractions, 1.5 being 150 %, and dx is in
    // pixels, positive to the right.
    struct CharacterDrag
    {
        const char* property;
        juce::var stored; // void: absent, read as 100 %
        float dx;
        M mods;
        double expected;
    };

    TEST_F (DialPanelDesktop, CharacterDragsWriteTheirValueAsOneUndoStep)
    {
        // The full range of 1.5 over 250 px makes 0.006 per pixel: -100 px from 1.0 is 1.0 - 0.6 =
        // 0.4. With Shift, 250 px give 1.5 * 0.2 = 0.3.
        const CharacterDrag cases[] = {
            {"core", 0.0, 250.0f, {}, 1.5},                // 250 px from 0 % reach 150 %
            {"core", 0.0, 250.0f, M::shiftModifier, 0.3},  // Shift: a fifth of the rate
            {"coreDrive", {}, -100.0f, {}, 0.4},           // from 100 % when absent
            {"coreFuzz", 1.8, 2.0f, {}, 1.5},              // a stored 180 % is clamped by the first step
            {"coreGrunge", 0.5, -400.0f, {}, 0.0},         // stops at 0 %
            {"coreOtt", 1.0, 1.0f, M::shiftModifier, 1.0}, // 0.0012 rounds away to nothing
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.property);

            // An absent property is a state of its own, which the undo has to bring back, so it is
            // removed here and not set to a void value.
            if (c.stored.isVoid())
                destroy.removeProperty (c.property, nullptr);
            else
                destroy.setProperty (c.property, c.stored, nullptr);

            // The cases share one processor, so what the previous case left in the history must go
            // before the steps are counted.
            processor.undoManager.clearUndoHistory();
            refresh();

            const auto from = centreOf (Panel::characterAmount, c.property);
            pointer.drag (from, from.translated (c.dx, 0.0f), c.mods);

            // An exact comparison works because the drag rounds its result to hundredths.
            EXPECT_EQ ((double) destroy[c.property], c.expected);

            // A drag that ends on the stored value must leave no undo step, as in the coreOtt
            // case. The isVoid test is needed because a void var converts to 0.0 and would pass
            // for a stored zero.
            if (c.expected == (double) c.stored && !c.stored.isVoid())
            {
                EXPECT_EQ (undoSteps(), 0);
                continue;
            }

            ASSERT_EQ (undoSteps(), 1);
            processor.undoManager.undo();
            EXPECT_EQ (destroy[c.property], c.stored);
            // Undoing the first write to an absent property has to remove it again, not leave the
            // 100 % it was read as.
            EXPECT_EQ (destroy.hasProperty (c.property), !c.stored.isVoid());
        }

        EXPECT_FALSE (enhance.hasProperty ("coreFuzz")) << "only the edited scene is written";
    }

    // Each step is measured from the press, not from the previous step. From 0.0, 100 px give 0.6,
    // and coming back to 50 px gives 0.3; adding up the steps would give 0.9.
    TEST_F (DialPanelDesktop, DragFollowsThePointerBackAndForthWithinOneUndoStep)
    {
        const auto from = centreOf (Panel::characterAmount, "core");
        pointer.down (from);
        pointer.dragTo (from.translated (100.0f, 0.0f));
        EXPECT_EQ ((double) destroy["core"], 0.6);
        pointer.dragTo (from.translated (50.0f, 0.0f));
        EXPECT_EQ ((double) destroy["core"], 0.3);
        pointer.up();

        EXPECT_EQ (undoSteps(), 1);
        processor.undoManager.undo();
        EXPECT_EQ ((double) destroy["core"], 0.0);
    }

    TEST_F (DialPanelDesktop, DoubleClickResetsAnAmountToAsDesignedAsOneUndoStep)
    {
        for (const auto* property : {"core", "coreFold"})
        {
            // Starting at 0.25 makes the reset to 1.0 visible, and the undo must return to just
            // this value.
            destroy.setProperty (property, 0.25, nullptr);
            processor.undoManager.clearUndoHistory();
            refresh();

            pointer.doubleClick (centreOf (Panel::characterAmount, property));
            EXPECT_EQ ((double) destroy[property], 1.0) << property;
            ASSERT_EQ (undoSteps(), 1) << property;
            processor.undoManager.undo();
            EXPECT_EQ ((double) destroy[property], 0.25) << property;
        }
    }

    // JUCE tells of the double-click at the second release, after whatever the second press dragged.
    TEST_F (DialPanelDesktop, DoubleClickWithAWobbleStillResetsAsOneUndoStep)
    {
        destroy.setProperty ("core", 0.25, nullptr);
        refresh();
        const auto at = centreOf (Panel::characterAmount, "core");

        // A whole click comes first, then a second press that moves 3 px before its release. That
        // movement alone would take 0.25 to 0.268, rounded to 0.27, so the reset must replace it
        // and share its undo step.
        pointer.click (at);
        pointer.pressAgain (at);
        pointer.dragTo (at.translated (3.0f, 0.0f));
        pointer.up();

        EXPECT_EQ ((double) destroy["core"], 1.0);
        EXPECT_EQ (undoSteps(), 1);
    }

    // Character rows keep their hit areas without scenes, so both gestures land on a row and the
    // panel itself has to refuse the edit.
    TEST_F (DialPanelDesktop, WithoutScenesNothingIsWritten)
    {
        panel.setScenes ({}, {});
        refresh();
        // A ValueTree is a handle to shared data. Without createCopy the comparison would be of
        // the tree with itself.
        const auto before = processor.getEngineTree().createCopy();

        const auto from = centreOf (Panel::characterAmount, "core");
        pointer.drag (from, from.translated (120.0f, 0.0f));
        pointer.doubleClick (from);

        EXPECT_EQ (undoSteps(), 0);
        EXPECT_TRUE (processor.getEngineTree().isEquivalentTo (before));
    }

    TEST_F (DialPanelDesktop, EnhanceSideEditsItsOwnCores)
    {
        // The side flag and the scene order change together: the edited scene is passed first, the
        // other one second.
        snapshot.destroySide = false;
        panel.setScenes (enhance, destroy);
        refresh();

        const auto from = centreOf (Panel::characterAmount, "coreGlue");
        pointer.drag (from, from.translated (-50.0f, 0.0f));
        // coreGlue starts at 100 %, and -50 px take off 50 * 0.006 = 0.3.
        EXPECT_EQ ((double) enhance["coreGlue"], 0.7);
        EXPECT_FALSE (destroy.hasProperty ("coreGlue"));
    }

    TEST_F (DialPanelDesktop, TabsSwitchTheListWithoutAnUndoStep)
    {
        clickTab (true);
        EXPECT_TRUE (panel.isMacrosTab());
        EXPECT_EQ ((int) panel.getUiState()["dialTab"], 1);
        // Six areas belong to the character rows, which are there on both tabs, so anything above
        // six comes from the list.
        EXPECT_GT (panel.getHitAreas().size(), 6u) << "the macro rows take clicks";

        clickTab (false);
        EXPECT_FALSE (panel.isMacrosTab());
        EXPECT_EQ (panel.getHitAreas().size(), 6u);
        EXPECT_EQ (undoSteps(), 0);
        EXPECT_FALSE (processor.undoManager.canUndo());
    }

    // A macro bar moves by 1 per 120 px, so 60 px take -0.5 to exactly zero. An absent link also
    // reads as 0, which is why the stored amount has to be 0.01 to show that the link is still
    // there.
    TEST_F (DialPanelDesktop, MacroBarDragChangesTheAmountAndNeverRemovesTheLink)
    {
        presetLink (3, "u1Gain", -0.5);
        clickTab (true);

        const auto from = centreOf (Panel::macroAmount, "u1Gain", 2);
        pointer.drag (from, from.translated (60.0f, 0.0f));
        EXPECT_FLOAT_EQ (ui::macroAmountFor (master, 2, "u1Gain"), 0.01f) << "0 % is stored as 1 %";
        ASSERT_EQ (undoSteps(), 1);

        processor.undoManager.undo();
        EXPECT_FLOAT_EQ (ui::macroAmountFor (master, 2, "u1Gain"), -0.5f);

        // With Shift, -30 px count as -30 / 120 * 0.2 = -0.05, from the amount the undo restored.
        pointer.drag (from, from.translated (-30.0f, 0.0f), M::shiftModifier);
        EXPECT_FLOAT_EQ (ui::macroAmountFor (master, 2, "u1Gain"), -0.55f);
    }

    // A macro row owns two hit areas, the bar and the remove button, so the count drops by two. It
    // does so at the repaint, while the link is gone from the tree right after the click.
    TEST_F (DialPanelDesktop, RemoveButtonTakesTheLinkAwayAsOneUndoStep)
    {
        presetLink (3, "u1Gain", -0.5);
        clickTab (true);
        const auto areas = panel.getHitAreas().size();

        pointer.click (centreOf (Panel::macroRemove, "u1Gain", 2));
        EXPECT_EQ (ui::macroAmountFor (master, 2, "u1Gain"), 0.0f);
        refresh();
        EXPECT_EQ (panel.getHitAreas().size(), areas - 2) << "the row is gone at the next paint";

        ASSERT_EQ (undoSteps(), 1);
        processor.undoManager.undo();
        EXPECT_FLOAT_EQ (ui::macroAmountFor (master, 2, "u1Gain"), -0.5f);
    }

    TEST_F (DialPanelDesktop, DoubleClickOnRemoveTakesOnlyTheLinkUnderIt)
    {
        presetLink (3, "u1Gain", -0.5);
        presetLink (4, "u1Pan", 0.5); // the next row, which moves up into the removed one's place
        clickTab (true);

        const auto at = centreOf (Panel::macroRemove, "u1Gain", 2);
        pointer.click (at);
        // This paint puts the next row's remove button under the unmoved pointer. Without it the
        // second press would meet the old hit areas and the test would prove nothing.
        refresh();
        pointer.pressAgain (at); // the second press of a double-click, after the paint
        pointer.up();
        EXPECT_EQ (ui::macroAmountFor (master, 2, "u1Gain"), 0.0f);
        EXPECT_FLOAT_EQ (ui::macroAmountFor (master, 3, "u1Pan"), 0.5f);
    }

    // At this size the list is 390 px high. Less 22 for the header and 24 for the footer, 344 px
    // hold 14 macro rows of 24 px, so scrolling ends at the number of rows minus 14.
    TEST_F (DialPanelDesktop, WheelScrollsTheShownListByWholeRows)
    {
        presetManyLinks();
        clickTab (true);
        const auto inList = Panel::layoutFor (1000, 466).list.getCentre();

        pointer.wheel (inList, -1); // one X11 notch down
        refresh();
        EXPECT_EQ (panel.getScroll (1), 1);
        EXPECT_EQ (panel.getScroll (0), 0) << "each list keeps its own place";

        // Sixty notches are far more than the scroll range, so the list comes to rest at its end,
        // and one more notch must change nothing.
        for (int i = 0; i < 60; ++i)
            pointer.wheel (inList, -1);

        refresh();
        const auto rows = (int) ui::macroRows (destroy).size();
        const auto atEnd = panel.getScroll (1);
        EXPECT_GT (atEnd, 1);
        EXPECT_LT (atEnd, rows) << "no scrolling past the end";

        pointer.wheel (inList, -1);
        refresh();
        EXPECT_EQ (panel.getScroll (1), atEnd);

        for (int i = 0; i < 80; ++i)
            pointer.wheel (inList, 1);

        refresh();
        EXPECT_EQ (panel.getScroll (1), 0);
    }

    // The fault: the pressed area was looked up again by its index at every drag step, in hit areas that each
    // paint rebuilds. A scroll during the drag moved the edit to another row; a shorter list left the index
    // past the end.
    TEST_F (DialPanelDesktop, DragKeepsEditingThePressedRowWhenTheListScrollsUnderIt)
    {
        const auto ids = presetManyLinks();
        clickTab (true);
        const auto rows = ui::macroRows (destroy);
        const auto first = rows.front();
        // Three notches down bring the fourth row to where the first one was pressed, so it is the
        // row a fresh lookup at that place would find. Both rows are copies, holding their amounts
        // from before the drag.
        const auto fourth = rows[3];
        const auto firstId = getParamCatalogEntry (first.catalogIndex).id;
        const auto fourthId = getParamCatalogEntry (fourth.catalogIndex).id;

        const auto from = centreOf (Panel::macroAmount, firstId, first.macroIndex);
        pointer.down (from);
        pointer.wheel (Panel::layoutFor (1000, 466).list.getCentre(), -3);
        refresh();
        // Confirms that the list did move during the press; otherwise the checks below would hold
        // trivially.
        ASSERT_EQ (panel.getScroll (1), 3);
        pointer.dragTo (from.translated (60.0f, 0.0f));
        pointer.up();

        // 60 px add 60 / 120 = 0.5 to the pressed row's amount.
        EXPECT_FLOAT_EQ (ui::macroAmountFor (master, first.macroIndex, firstId), first.amount + 0.5f);
        EXPECT_FLOAT_EQ (ui::macroAmountFor (master, fourth.macroIndex, fourthId), fourth.amount);
    }

    TEST_F (DialPanelDesktop, DragKeepsEditingThePressedRowWhenTheListShrinksUnderIt)
    {
        const auto ids = presetManyLinks();
        clickTab (true);

        // The last row drawn: its areas are the last two.
        const auto pressed = panel.getHitAreas()[panel.getHitAreas().size() - 2];
        ASSERT_EQ (pressed.kind, Panel::macroAmount);
        const auto start = ui::macroAmountFor (pressed.channel, pressed.macroIndex, pressed.id.toString());

        pointer.down (pressed.bounds.getCentre());

        // Removes the links to other parameters, bypassing the undo history. The loop runs
        // backwards because removing a child shifts the indices of those after it.
        for (int i = master.getNumChildren(); --i >= 0;)
        {
            const auto child = master.getChild (i);

            if (child.hasType (EngineIds::mod) && child[EngineIds::id].toString() != pressed.id.toString())
                master.removeChild (i, nullptr);
        }

        refresh();
        // Six character areas and the two of the remaining row make eight, so the index of the
        // pressed area now lies beyond the end.
        ASSERT_LT (panel.getHitAreas().size(), 10u);
        pointer.dragTo (pressed.bounds.getCentre().translated (-24.0f, 0.0f));
        pointer.up();

        // -24 px are -24 / 120 = -0.2, so a link at 0.1 would end at -0.1.
        EXPECT_FLOAT_EQ (ui::macroAmountFor (master, pressed.macroIndex, pressed.id.toString()), start - 0.2f);
        EXPECT_EQ (ui::macroRows (destroy).size(), 1u) << "no link was added or lost";
    }

    // Both scenes have a property called core, so the id cannot tell them apart. The drag must
    // hold on to the tree it was pressed on: 50 px from 0.0 put 0.3 into the destroy scene, though
    // the panel now shows the other.
    TEST_F (DialPanelDesktop, DragKeepsEditingThePressedSceneWhenThePageSwitchesScenes)
    {
        const auto from = centreOf (Panel::characterAmount, "core");
        const auto enhanceCore = enhance["core"];
        pointer.down (from);

        snapshot.destroySide = false;
        panel.setScenes (enhance, destroy);
        refresh();
        pointer.dragTo (from.translated (50.0f, 0.0f));
        pointer.up();

        EXPECT_EQ ((double) destroy["core"], 0.3);
        EXPECT_EQ (enhance["core"], enhanceCore);
    }

} // namespace
} // namespace kolvaray
