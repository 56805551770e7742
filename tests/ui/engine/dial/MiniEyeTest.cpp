/*
 * Checks the small eye widget in two stages. Its static functions for geometry, accent, value text
 * and drag are called with plain numbers, then a real widget is attached to a processor's
 * "reactor" parameter and driven by simulated mouse input. The parameter runs from -100 to 100 and
 * the widget's eye from -1 to 1, so expected values differ by a factor of 100 between the two. The
 * gesture tests clear the undo history, perform one gesture and then count the steps it recorded.
 */
#include "ui/engine/dial/MiniEye.h"

#include "processor/KolvaRayProcessor.h"
#include "ui/ProcessorWidgetRig.h"
#include "ui/UiHarness.h"

#include <memory>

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

    // Compares side by side with a tolerance, because the expected edges are float sums such as
    // 49.2 + 4.5.
    void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
    {
        EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-4f);
        EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-4f);
        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-4f);
        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-4f);
    }

    TEST (MiniEyeModel, LidsCloseTowardTheSideTheEyeIsTurnedTo)
    {
        const auto open = ui::MiniEye::geometryFor (100, 42, 0.0f);
        EXPECT_FLOAT_EQ (open.boxWidth, 49.2f); // 1.2 x the 41 px well height
        EXPECT_FLOAT_EQ (open.eyeHeight, 25.0f);
        // The centre is half an eye plus the eye's offset: 12.5 is half of the 25 px height, so
        // the eye spans y 8.5 to 33.5.
        EXPECT_FLOAT_EQ (open.centreX, 19.6f + 5.5f);
        EXPECT_FLOAT_EQ (open.centreY, 12.5f + 8.5f);
        // Both lid control points lie 10 px outside the open eye: above its top at 8.5 and below
        // its bottom at 33.5.
        EXPECT_FLOAT_EQ (open.upperControlY, 8.5f - 10.0f);
        EXPECT_FLOAT_EQ (open.lowerControlY, 8.5f + 35.0f);
        EXPECT_FLOAT_EQ (open.irisRadius, 15.5f);

        const auto destroy = ui::MiniEye::geometryFor (100, 42, -1.0f);
        EXPECT_FLOAT_EQ (destroy.upperControlY, open.upperControlY + 6.0f);
        EXPECT_FLOAT_EQ (destroy.lowerControlY, open.lowerControlY);

        // Half a turn moves the lid by 3 px and the full turn above by 6, so the closing is
        // proportional.
        const auto enhance = ui::MiniEye::geometryFor (100, 42, 0.5f);
        EXPECT_FLOAT_EQ (enhance.upperControlY, open.upperControlY);
        EXPECT_FLOAT_EQ (enhance.lowerControlY, open.lowerControlY - 3.0f);

        // The text column starts 4.5 px after the 49.2 px box and ends 4.5 px before the right
        // border: 100 - 53.7 - 4.5 = 41.8.
        expectNear (open.label, {53.7f, 4.5f, 41.8f, 11.0f});
        expectNear (open.value, {53.7f, 15.5f, 41.8f, 22.0f});
    }

    TEST (MiniEyeModel, TinySizesGiveNoNegativeSizes)
    {
        // Fixed insets exceed the first two sizes, and at 20 x 42 a box of 1.2 x 41 px would be
        // wider than the whole widget.
        for (const auto size : {juce::Point<int> (0, 0), juce::Point<int> (6, 4), juce::Point<int> (20, 42)})
        {
            const auto g = ui::MiniEye::geometryFor (size.x, size.y, -1.0f);
            EXPECT_GE (g.eyeWidth, 0.0f);
            EXPECT_GE (g.eyeHeight, 0.0f);
            EXPECT_GE (g.label.getWidth(), 0.0f);
            EXPECT_GE (g.value.getHeight(), 0.0f);
        }
    }

    TEST (MiniEyeModel, AccentAndValueTextFollowTheEye)
    {
        const ui::Palette palette;
        EXPECT_EQ (ui::MiniEye::accentFor (palette, 0.0f), juce::Colour (0xFFEAF2FF));
        // The neutral colour also covers a tiny turn, so the accent does not switch on the sign
        // alone.
        EXPECT_EQ (ui::MiniEye::accentFor (palette, 0.01f), juce::Colour (0xFFEAF2FF));
        EXPECT_EQ (ui::MiniEye::accentFor (palette, -1.0f), palette.destroy);
        EXPECT_EQ (ui::MiniEye::accentFor (palette, 0.2f), palette.enhance);

        struct Case
        {
            float eye;
            const char* text;
        };

        // The text is a rounded percentage with a sign: 0.004 is 0.4 percent and must read "0",
        // and its negative must not become "-0".
        for (const auto& c : {Case{0.35f, "+35"}, Case{0.0f, "0"}, Case{-1.0f, "-100"}, Case{0.004f, "0"},
                              Case{-0.004f, "0"}, Case{1.0f, "+100"}})
            EXPECT_EQ (ui::MiniEye::valueText (c.eye), c.text) << c.eye;
    }

    TEST (MiniEyeModel, DragTurnsOneSideIn150PixelsUp)
    {
        struct Case
        {
            float start, up, fine, expected;
        };

        // The result is start + up / 150 x fine, held to -1..1: 75 px gives 0.5, or 0.1 at fine
        // 0.2, while 0.5 + 1000 / 150 stops at 1.
        for (const auto& c :
             {Case{0.0f, 75.0f, 1.0f, 0.5f}, Case{0.0f, 75.0f, 0.2f, 0.1f}, Case{0.0f, -150.0f, 1.0f, -1.0f},
              Case{0.5f, 1000.0f, 1.0f, 1.0f}, Case{-0.5f, -1000.0f, 1.0f, -1.0f}})
            EXPECT_FLOAT_EQ (ui::MiniEye::eyeAfterDrag (c.start, c.up, c.fine), c.expected) << c.start << " + " << c.up;
    }

    // A real processor's "reactor": the mini eye changes it through a parameter attachment, so the processor's
    // undo session records each gesture.
    class MiniEyeRig
    {
    protected:
        // Pending messages run before the history is cleared, so that whatever they record is
        // cleared too and a test starts at zero steps.
        MiniEyeRig()
        {
            dispatchPendingMessages();
            processor.undoManager.clearUndoHistory();
        }

        juce::RangedAudioParameter& reactor() { return *processor.parameters.getParameter ("reactor"); }
        float eyeValue() { return reactor().convertFrom0to1 (reactor().getValue()); }

        // The host call takes a normalised value, hence the conversion. Clearing afterwards keeps
        // this setup write out of the step count.
        void setEyeWithoutHistory (float value)
        {
            reactor().setValueNotifyingHost (reactor().convertTo0to1 (value));
            processor.undoManager.clearUndoHistory();
        }

        int undoSteps() const { return processor.undoManager.getUndoDescriptions().size(); }

        KolvaRayProcessor processor;
        ui::Palette palette;
    };

    // UiTest is the first base, so it is constructed before the rig's processor and destroyed
    // after it.
    class MiniEye : public testing::UiTest, protected MiniEyeRig
    {
    };

    TEST_F (MiniEye, FollowsTheParameterFromAnySource)
    {
        setEyeWithoutHistory (-40.0f);
        ui::MiniEye eye (&palette, reactor());
        EXPECT_FLOAT_EQ (eye.getEye(), -0.4f) << "the attachment sends its value at once";

        setEyeWithoutHistory (65.0f);
        // No messages are dispatched between the write and this check, so the widget has to follow
        // at once.
        EXPECT_FLOAT_EQ (eye.getEye(), 0.65f);
        EXPECT_EQ (eye.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    }

    TEST_F (MiniEye, PaintsAtTwoSizesOnBothSidesAndTheCleanPoint)
    {
        ui::MiniEye eye (&palette, reactor());

        for (const float value : {-100.0f, 0.0f, 100.0f})
        {
            setEyeWithoutHistory (value);

            for (const auto size : {juce::Point<int> (100, 42), juce::Point<int> (160, 64)})
            {
                eye.setSize (size.x, size.y);
                EXPECT_FALSE (isBlank (paintToImage (eye))) << value;
                EXPECT_FALSE (isBlank (paintToImage (eye, 2.0f))) << value;
            }
        }
    }

    class MiniEyeDesktop : public testing::UiTest, protected MiniEyeRig
    {
    protected:
        // The order matters: host and pointer refer to the eye, and members are destroyed in
        // reverse, so both go before it.
        ui::MiniEye eye{&palette, reactor()};
        DesktopHost host{eye, 100, 42};
        Pointer pointer{eye};
        const juce::Point<float> centre{50.0f, 21.0f};

        // Runs a gesture and checks it moved "reactor" to the value as exactly one undo step that undo takes back.
        void expectOneStep (float before, float after, const std::function<void()>& gesture)
        {
            // Counting starts after the setup write, so only the gesture itself is counted.
            setEyeWithoutHistory (before);
            testing::GestureCounter count (reactor());
            gesture();
            EXPECT_FLOAT_EQ (eyeValue(), after);
            EXPECT_EQ (count.begins, count.ends) << "every gesture ends";

            // An assertion stops here on a wrong count, since a single undo would then prove
            // nothing.
            ASSERT_EQ (undoSteps(), 1);
            processor.undoManager.undo();
            EXPECT_FLOAT_EQ (eyeValue(), before);
            EXPECT_FLOAT_EQ (eye.getEye(), before / 100.0f);
        }
    };

    TEST_F (MiniEyeDesktop, DragUpTurnsTheEyeTowardEnhance)
    {
        // Screen y grows downwards, so -75 is a drag up: 75 / 150 of a side is 50. Shift and Ctrl
        // each reduce that to a fifth, 10.
        expectOneStep (0.0f, 50.0f, [this] { pointer.drag (centre, centre.translated (0.0f, -75.0f)); });
        expectOneStep (0.0f, 10.0f,
                       [this] { pointer.drag (centre, centre.translated (0.0f, -75.0f), M::shiftModifier); });
        expectOneStep (0.0f, 10.0f,
                       [this] { pointer.drag (centre, centre.translated (0.0f, -75.0f), M::ctrlModifier); });
        // 400 px is more than two and a half sides, so from 20 both directions run into the end of
        // the range.
        expectOneStep (20.0f, -100.0f, [this] { pointer.drag (centre, centre.translated (0.0f, 400.0f)); });
        expectOneStep (20.0f, 100.0f, [this] { pointer.drag (centre, centre.translated (0.0f, -400.0f)); });
    }

    TEST_F (MiniEyeDesktop, DoubleClickReturnsToTheCleanPointAsOneGesture)
    {
        expectOneStep (-35.5f, 0.0f, [this] { pointer.doubleClick (centre); });
        // The helper has already undone the double click, so the start value must be back exactly,
        // its tenth included.
        EXPECT_EQ (eyeValue(), -35.5f);
    }

    TEST_F (MiniEyeDesktop, WheelLeavesTheEyeAlone)
    {
        setEyeWithoutHistory (25.0f);
        // Equal turns up and down could cancel out in the value, so the empty undo history is the
        // stronger check.
        pointer.wheel (centre, 3);
        pointer.wheel (centre, -3);
        EXPECT_FLOAT_EQ (eyeValue(), 25.0f);
        EXPECT_EQ (undoSteps(), 0);
    }

    TEST_F (MiniEyeDesktop, ClickWithoutMovementRecordsNothing)
    {
        setEyeWithoutHistory (25.0f);
        testing::GestureCounter count (reactor());
        pointer.click (centre);
        EXPECT_FLOAT_EQ (eyeValue(), 25.0f);
        // The press opens a gesture and the release closes it even though the value stays, yet no
        // undo step may result.
        EXPECT_EQ (count.begins, 1);
        EXPECT_EQ (count.ends, 1);
        EXPECT_EQ (undoSteps(), 0);
    }

} // namespace
} // namespace kolvaray
