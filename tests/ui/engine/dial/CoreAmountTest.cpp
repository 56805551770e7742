/*
 * Checks a draggable amount control at two levels: its plain arithmetic (drag to value, label
 * text, fill width) and the live control bound to a scene tree. The live tests share one rig: a
 * real processor, its first scene with both amount properties removed, and two controls, one left
 * at its built-in setup and one set up as GRIT. The desktop tests send pointer gestures to a
 * hosted control, then read the scene property and the processor's undo manager, so a gesture is
 * judged by what it stores and how many undo steps it leaves.
 */
#include "ui/engine/dial/CoreAmount.h"

#include "engine/model/EngineTree.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/UiHarness.h"

#include <functional>

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::dispatchPendingMessages;
    using testing::isBlank;
    using testing::paintToImage;
    using testing::Pointer;
    using M = juce::ModifierKeys;

    // The expected value is start + movement * maximum / 200 * fine, limited to 0..maximum and
    // rounded to hundredths. From 1.0 with a maximum of 1.5, 100 pixels would add 0.75 and stop at
    // 1.5, while a fine factor of 0.2 adds 0.15. One pixel from 0.5 gives 0.505, which becomes
    // 0.51. A start above the maximum, such as 1.8, drops to 1.5 as soon as it is dragged.
    TEST (CoreAmountModel, DragCoversTheWholeRangeIn200Pixels)
    {
        struct Case
        {
            float start, movement, maximum, fine;
            double expected;
        };

        // The comparison of doubles is exact, so rounding has to end in double precision: 1.15f
        // widened to double would not equal 1.15.
        for (const auto& c : {Case{1.0f, 100.0f, 1.5f, 1.0f, 1.5}, Case{1.0f, -100.0f, 1.5f, 1.0f, 0.25},
                              Case{1.0f, 100.0f, 1.5f, 0.2f, 1.15}, Case{0.0f, 200.0f, 1.0f, 1.0f, 1.0},
                              Case{0.0f, 300.0f, 1.0f, 1.0f, 1.0}, Case{1.8f, 1.0f, 1.5f, 1.0f, 1.5},
                              Case{0.3f, -1000.0f, 1.0f, 1.0f, 0.0}, Case{0.5f, 1.0f, 1.0f, 1.0f, 0.51}})
            EXPECT_EQ (ui::CoreAmount::valueAfterDrag (c.start, c.movement, c.maximum, c.fine), c.expected)
                << c.start << " + " << c.movement;
    }

    TEST (CoreAmountModel, TextAndFill)
    {
        EXPECT_EQ (ui::CoreAmount::text ("CHARACTER", 1.0f), "CHARACTER  100%");
        EXPECT_EQ (ui::CoreAmount::text ("GRIT", 0.0f), "GRIT  0%");
        EXPECT_EQ (ui::CoreAmount::text ("CHARACTER", 1.8f), "CHARACTER  180%") << "shown as stored";

        // 0.75 is half of 1.5, hence half of the 110 pixels. A negative amount and a maximum of
        // zero both have to give an empty bar, not a negative or non-finite width.
        EXPECT_FLOAT_EQ (ui::CoreAmount::fillWidth (0.75f, 1.5f, 110.0f), 55.0f);
        EXPECT_EQ (ui::CoreAmount::fillWidth (-0.5f, 1.5f, 110.0f), 0.0f);
        EXPECT_EQ (ui::CoreAmount::fillWidth (1.0f, 0.0f, 110.0f), 0.0f);
    }

    // The two amounts of the ENGINE page on the DESTROY scene of a real processor, so each edit meets the
    // processor's own undo session.
    class CoreAmountRig
    {
    protected:
        CoreAmountRig()
        {
            // Messages queued while the processor was constructed run first, so they cannot touch
            // the scene or the history after the reset below. Tests then start with core and fizz
            // absent and no undo steps.
            dispatchPendingMessages();
            scene = processor.getScene (0);
            scene.removeProperty (EngineIds::core, nullptr);
            scene.removeProperty (EngineIds::fizz, nullptr);
            processor.undoManager.clearUndoHistory();

            palette.aux = &snapshot;
            // The last two arguments act as the maximum and the default. character gets no such
            // call and works on core with a maximum of 1.5 and a default of 1.0.
            grit.setup (EngineIds::fizz, "GRIT", 1.0f, 0.0f);
        }

        // Counts undoable transactions, not the single property changes inside them.
        int undoSteps() const { return processor.undoManager.getUndoDescriptions().size(); }

        KolvaRayProcessor processor;
        juce::ValueTree scene;
        ui::ModulationSnapshot snapshot;
        // Declared before the two controls, which keep its address, so it outlives them on
        // destruction.
        ui::Palette palette;
        ui::CoreAmount character{&palette};
        ui::CoreAmount grit{&palette};
    };

    class CoreAmount : public testing::UiTest, protected CoreAmountRig
    {
    };

    TEST_F (CoreAmount, ShowsItsDefaultUntilBoundAndTheStoredValueAfter)
    {
        EXPECT_EQ (character.value(), 1.0f);
        EXPECT_EQ (grit.value(), 0.0f);

        character.setValue (0.5); // no scene: nothing to write
        EXPECT_EQ (undoSteps(), 0);

        // Written without an undo manager and above the control's maximum of 1.5: binding must
        // show 1.8 as it is, since only a drag limits the value.
        scene.setProperty (EngineIds::core, 1.8, nullptr);
        character.setState (scene);
        EXPECT_FLOAT_EQ (character.value(), 1.8f);
        EXPECT_EQ (character.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    }

    TEST_F (CoreAmount, PaintsAtTwoSizesOnEitherSide)
    {
        character.setState (scene);

        for (const bool destroy : {true, false})
        {
            snapshot.destroySide = destroy;

            for (const auto size : {juce::Point<int> (112, 23), juce::Point<int> (200, 40)})
            {
                character.setSize (size.x, size.y);
                EXPECT_FALSE (isBlank (paintToImage (character)));
                EXPECT_FALSE (isBlank (paintToImage (character, 2.0f)));
            }
        }
    }

    class CoreAmountDesktop : public testing::UiTest, protected CoreAmountRig
    {
    protected:
        // Each amount in a window of its own: two controls never share one pointer's clicks.
        DesktopHost characterHost{character, 112, 23};
        Pointer characterPointer{character};
        // The middle of a 112 x 23 control. Gestures start here and may end far outside its
        // bounds.
        const juce::Point<float> centre{56.0f, 11.0f};

        void SetUp() override
        {
            character.setState (scene);
            grit.setState (scene);
        }

        // Runs a gesture and checks it moved the property to the value as exactly one undo step that undo takes
        // back (an absent property stays absent).
        void expectOneStep (const juce::Identifier& id, const juce::var& before, double after,
                            const std::function<void()>& gesture)
        {
            if (before.isVoid())
                scene.removeProperty (id, nullptr);
            else
                scene.setProperty (id, before, nullptr);

            // Clearing after the starting value is in place means that a count of one can only
            // come from the gesture.
            processor.undoManager.clearUndoHistory();
            gesture();
            EXPECT_EQ ((double) scene[id], after) << id.toString();

            // A failed ASSERT leaves this helper before undo() runs, but the calling test goes on
            // with its next gesture.
            ASSERT_EQ (undoSteps(), 1) << id.toString();
            processor.undoManager.undo();
            EXPECT_EQ (scene[id], before) << id.toString();
            // An absent property reads as a void var, so the comparison above cannot tell absent
            // from present but void.
            EXPECT_EQ (scene.hasProperty (id), !before.isVoid()) << id.toString();
        }
    };

    // Rightward and upward movement are added together: 60 right and 40 up count as 100, and with
    // ctrl, as with shift, the 0.2 fine factor makes that 1.0 + 0.15 = 1.15. Screen y grows
    // downwards, so up is negative. With no stored property the drag starts from the default 1.0.
    TEST_F (CoreAmountDesktop, CharacterDragsRightOrUpAndDoubleClickReturnsTo100)
    {
        auto& p = characterPointer;
        const auto& core = EngineIds::core;
        expectOneStep (core, {}, 1.5, [&] { p.drag (centre, centre.translated (100.0f, 0.0f)); });
        expectOneStep (core, {}, 1.5, [&] { p.drag (centre, centre.translated (0.0f, -100.0f)); });
        expectOneStep (core, {}, 0.7, [&] { p.drag (centre, centre.translated (-40.0f, 0.0f)); });
        expectOneStep (core, {}, 1.15, [&] { p.drag (centre, centre.translated (100.0f, 0.0f), M::shiftModifier); });
        expectOneStep (core, {}, 1.15, [&] { p.drag (centre, centre.translated (60.0f, -40.0f), M::ctrlModifier); });
        expectOneStep (core, 1.8, 1.5, [&] { p.drag (centre, centre.translated (1.0f, 0.0f)); });
        expectOneStep (core, 0.25, 1.0, [&] { p.doubleClick (centre); });
    }

    TEST_F (CoreAmountDesktop, GritRunsFromOffToFullAndDoubleClickTurnsItOff)
    {
        DesktopHost gritHost{grit, 112, 23};
        Pointer p{grit};
        const auto& fizz = EngineIds::fizz;

        expectOneStep (fizz, {}, 1.0, [&] { p.drag (centre, centre.translated (200.0f, 0.0f)); });
        expectOneStep (fizz, {}, 1.0, [&] { p.drag (centre, centre.translated (260.0f, 0.0f)); });
        expectOneStep (fizz, 0.5, 0.0, [&] { p.doubleClick (centre); });
        EXPECT_FALSE (scene.hasProperty (EngineIds::core)) << "GRIT writes only its own property";
    }

    TEST_F (CoreAmountDesktop, DragKeepsEditingTheSceneItStartedOn)
    {
        const auto enhance = processor.getScene (1);
        // A copy of the value taken before the gesture, so the last check can show that the second
        // scene was left alone.
        const auto enhanceCore = enhance[EngineIds::core];

        characterPointer.down (centre);
        character.setState (enhance); // the page follows the eye to the other scene mid-drag
        characterPointer.dragTo (centre.translated (-50.0f, 0.0f));
        characterPointer.up();

        // 50 pixels left take 0.375 from the default 1.0, and 0.625 rounds to 0.63.
        EXPECT_EQ ((double) scene[EngineIds::core], 0.63);
        EXPECT_EQ (enhance[EngineIds::core], enhanceCore);
    }

} // namespace
} // namespace kolvaray
