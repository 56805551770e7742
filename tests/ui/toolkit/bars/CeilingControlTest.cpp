/*
 * Drives the output ceiling control through its arithmetic, its texts and real pointer events on a
 * processor's parameters. The first tests feed the step functions plain numbers, counted in whole
 * tenths of a dB. The later ones put the control on a desktop host, press, drag, click and turn
 * the wheel, and then read back the ceiling value, its on switch, the gestures and the undo steps.
 * Starting values are set without history before a control is made, so the undo counts contain
 * only what the pointer did.
 */
#include "ui/ProcessorWidgetRig.h"

#include "ui/toolkit/bars/CeilingControl.h"

#include <limits>
#include <vector>

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::GestureCounter;
    using testing::isBlank;
    using testing::paintToImage;
    using testing::Pointer;
    using ui::CeilingControl;

    TEST (CeilingSteps, DragMathsInWholeTenths)
    {
        // One pixel down lowers the value by one tenth, or with fine by a fifth of that. Off
        // counts as a start of 6 tenths, and the control is on while the position is at most 3. So
        // 3 px from off gives 6 - 3 = 3, on and held at 0, while 13 px gives -7.
        const struct
        {
            const char* label;
            int startTenths, dy;
            bool fine, on;
            int tenths;
        } cases[] = {
            {"from off, 3 px down: on at 0.0", 6, 3, false, true, 0},
            {"from off, 13 px down", 6, 13, false, true, -7},
            {"from off, not moved: above +0.3", 6, 0, false, false, 0},
            {"3 px up from 0.0 is +0.3: still on", 0, -3, false, true, 0},
            {"4 px up from 0.0 is off", 0, -4, false, false, 0},
            {"30 px down", 0, 30, false, true, -30},
            {"never below -12", -30, 400, false, true, -120},
            {"never above 0", -2, -4, false, true, 0},
            {"fine: 5 px is one step", -30, 5, true, true, -31},
            {"fine: 10 px two steps", -30, 10, true, true, -32},
            {"fine: 2 px rounds back", -30, 2, true, true, -30},
            {"fine: 3 px rounds on", -30, 3, true, true, -31},
            {"fine from off, 15 px down is +0.3", 6, 15, true, true, 0},
            {"fine from off, 14 px down is +0.32: off", 6, 14, true, false, 0},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            const auto step = ui::ceilingSteps::dragTo (c.startTenths, c.dy, c.fine);
            EXPECT_EQ (step.on, c.on);

            // While off there is no value to compare, so the tenths in those rows are
            // placeholders.
            if (c.on)
                EXPECT_EQ (step.tenths, c.tenths);
        }

        // In floats, 0.6 - 3 x 0.1 lands a hair above 0.3 and the drag would stay switched off.
        EXPECT_GT (0.6f - 3.0f * 0.1f, 0.3);
    }

    TEST (CeilingSteps, ValuesToTenths)
    {
        EXPECT_EQ (ui::ceilingSteps::tenthsOf (-0.3f), -3);
        // Rounds to the nearest tenth. Cutting off would turn a stored -2.9999995 into -29 and
        // make a drag start one step away from the value shown.
        EXPECT_EQ (ui::ceilingSteps::tenthsOf (-2.9999995f), -30);
        EXPECT_EQ (ui::ceilingSteps::tenthsOf (0.04f), 0);
        EXPECT_EQ (ui::ceilingSteps::tenthsOf (-12.4f), -120);
        // Not a number becomes 0, a valid position, so it cannot spread into the drag arithmetic.
        // Values out of range, as in the line above, are held at the limit of -120.
        EXPECT_EQ (ui::ceilingSteps::tenthsOf (std::numeric_limits<float>::quiet_NaN()), 0);
    }

    class CeilingControlOnAProcessor : public testing::ProcessorWidgetTest
    {
    protected:
        ui::Palette palette;

        std::unique_ptr<CeilingControl> makeControl()
        {
            // The control keeps a pointer to the fixture's palette. Tests hold the control in a
            // local variable, so it is gone before the palette is.
            return std::make_unique<CeilingControl> (&palette, parameter ("outCeiling"), parameter ("outCeilingOn"));
        }

        // Call this before makeControl, so that the control's first update already reports the
        // wanted state and none of it counts as an undo step.
        void start (bool on, float db)
        {
            setPlainWithoutHistory ("outCeiling", db);
            setPlainWithoutHistory ("outCeilingOn", on ? 1.0f : 0.0f);
        }

        bool ceilingOn() { return plain ("outCeilingOn") > 0.5f; }
    };

    TEST_F (CeilingControlOnAProcessor, ShowsTheParametersAsTheyAreReported)
    {
        start (true, -3.2f);
        auto control = makeControl();
        EXPECT_EQ (control->valueText(), "-3.2 dB") << "the attachments' first update comes before any paint";

        // -0.04 rounds to zero but keeps its sign in plain formatting, which would print "-0.0
        // dB".
        setPlainWithoutHistory ("outCeiling", -0.04f);
        EXPECT_EQ (control->valueText(), "0.0 dB") << "never a negative zero";

        setPlainWithoutHistory ("outCeilingOn", 0.0f);
        EXPECT_EQ (control->valueText(), "OFF");
        EXPECT_FALSE (control->isCeilingOn());
    }

    TEST_F (CeilingControlOnAProcessor, TooltipFollowsTheLegacyFlag)
    {
        auto control = makeControl();
        EXPECT_EQ (control->getTooltip(), CeilingControl::normalTooltip);
        EXPECT_TRUE (control->getTooltip().startsWith ("OUTPUT CEILING: the last thing the sound passes"));

        // Setting the flag only stores it. The tooltip changes with the separate call to
        // updateTooltip.
        control->setLegacyGuard (true);
        EXPECT_EQ (control->getTooltip(), CeilingControl::normalTooltip) << "changed only when asked";
        control->updateTooltip();
        EXPECT_TRUE (control->getTooltip().startsWith ("OUTPUT CEILING (session saved before v0.13)"));
    }

    TEST_F (CeilingControlOnAProcessor, PaintsAtTwoSizesOnAndOff)
    {
        auto control = makeControl();

        for (const auto on : {true, false})
        {
            setPlainWithoutHistory ("outCeilingOn", on ? 1.0f : 0.0f);

            for (const auto& size : {juce::Point<int> (64, 34), juce::Point<int> (40, 20)})
            {
                control->setSize (size.x, size.y);
                EXPECT_FALSE (isBlank (paintToImage (*control))) << on << " " << size.x;
            }
        }
    }

    class CeilingControlDesktop : public CeilingControlOnAProcessor
    {
    protected:
        static constexpr int width = 64, height = 34;
        // The centre of the control. A drag further than 17 px up or down leaves its bounds and
        // still has to count, as in the cases of 30 and 400 px.
        const juce::Point<float> press{32.0f, 17.0f};
    };

    TEST_F (CeilingControlDesktop, ADragIsOneGestureOnEachParameterAndOneUndoStep)
    {
        struct Case
        {
            const char* label;
            bool startOn;
            float startDb;
            std::vector<int> moves; // one event at each vertical distance from the press, down positive
            bool fine;
            bool on;
            float db;
        };

        const Case cases[] = {
            {"3 px down from off: on at 0.0", false, -4.0f, {3}, false, true, 0.0f},
            {"from off, on and down to -0.7", false, -4.0f, {3, 13}, false, true, -0.7f},
            {"30 px down from 0.0", true, 0.0f, {30}, false, true, -3.0f},
            {"up past +0.3 switches off and keeps the value", true, -1.0f, {-14}, false, false, -1.0f},
            {"and back down switches on again", true, -1.0f, {-14, -5}, false, true, -0.5f},
            {"never below -12", true, -3.0f, {400}, false, true, -12.0f},
            {"never above 0", true, -0.2f, {-4}, false, true, 0.0f},
            {"Shift: one step per 5 px", true, -3.0f, {10}, true, true, -3.2f},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            start (c.startOn, c.startDb);
            auto control = makeControl();
            DesktopHost host (*control, width, height);
            Pointer pointer (*control);
            GestureCounter ceilingGestures (parameter ("outCeiling"));
            GestureCounter onGestures (parameter ("outCeilingOn"));

            pointer.down (press,
                          c.fine ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys());

            for (const auto dy : c.moves)
                pointer.dragTo (press + juce::Point<float> (0.0f, (float) dy));

            EXPECT_TRUE (control->isDragging());
            // Both parameters open a gesture as soon as the drag starts, even when only one of
            // them ends up changing, and further moves do not open another.
            EXPECT_EQ (ceilingGestures.begins, 1);
            EXPECT_EQ (onGestures.begins, 1);
            EXPECT_EQ (ceilingGestures.ends + onGestures.ends, 0) << "open until the release";
            pointer.up();

            EXPECT_EQ (ceilingOn(), c.on);
            EXPECT_NEAR (plain ("outCeiling"), c.db, 1.0e-4f);
            EXPECT_EQ (ceilingGestures.ends, 1);
            EXPECT_EQ (onGestures.ends, 1);
            EXPECT_FALSE (control->isDragging());

            // Value and switch are undone together, which also brings back the -4.0 that was
            // stored while the ceiling was off.
            EXPECT_EQ (undoSteps(), 1);
            processor->undoManager.undo();
            EXPECT_EQ (ceilingOn(), c.startOn);
            EXPECT_NEAR (plain ("outCeiling"), c.startDb, 1.0e-4f);
        }
    }

    TEST_F (CeilingControlDesktop, LessThanThreePixelsIsAClick)
    {
        start (true, -3.0f);
        auto control = makeControl();
        DesktopHost host (*control, width, height);
        Pointer pointer (*control);
        GestureCounter ceilingGestures (parameter ("outCeiling"));

        pointer.click (press);
        EXPECT_FALSE (ceilingOn());
        EXPECT_EQ (undoSteps(), 1);

        pointer.drag (press, press + juce::Point<float> (0.0f, 2.0f)); // 2 px: still a click
        EXPECT_TRUE (ceilingOn());
        EXPECT_EQ (undoSteps(), 2);

        // Released outside the control after less than 3 px of vertical travel: nothing.
        const auto edge = juce::Point<float> ((float) width - 1.0f, 17.0f);
        // From x 63 to 66 leaves the 64 px wide control without any vertical travel. Released
        // inside, it would have been a click.
        pointer.drag (edge, edge + juce::Point<float> (3.0f, 0.0f));
        EXPECT_TRUE (ceilingOn());
        EXPECT_EQ (undoSteps(), 2);

        EXPECT_NEAR (plain ("outCeiling"), -3.0f, 1.0e-4f) << "clicks switch, they never set the value";
        EXPECT_EQ (ceilingGestures.begins, 0);

        // Takes back only the second click, so the state returns to what the first one left.
        processor->undoManager.undo();
        EXPECT_FALSE (ceilingOn());
    }

    TEST_F (CeilingControlDesktop, ADoubleClickEndsOnAtZero)
    {
        // JUCE also delivers the presses and releases of a double click, each of which may act as
        // a click. Running it from on and from off shows that the end state does not depend on how
        // often the switch was toggled.
        for (const auto startOn : {true, false})
        {
            SCOPED_TRACE (startOn);
            start (startOn, -6.5f);
            auto control = makeControl();
            DesktopHost host (*control, width, height);
            Pointer pointer (*control);

            pointer.doubleClick (press);
            EXPECT_TRUE (ceilingOn());
            EXPECT_NEAR (plain ("outCeiling"), 0.0f, 1.0e-4f);
            EXPECT_EQ (control->valueText(), "0.0 dB");
        }
    }

    TEST_F (CeilingControlDesktop, EachWheelEventIsOneTenthAndOneUndoStep)
    {
        start (true, -3.0f);
        auto control = makeControl();
        DesktopHost host (*control, width, height);
        Pointer pointer (*control);

        pointer.wheel (press, 1);
        EXPECT_NEAR (plain ("outCeiling"), -2.9f, 1.0e-4f);
        // Three separate events, each its own undo step. With the one before and the one after
        // that makes the 5 counted below.
        pointer.wheel (press, -3);
        EXPECT_NEAR (plain ("outCeiling"), -3.2f, 1.0e-4f);
        pointer.smoothWheel (press, 0.01f); // the size of the event does not matter
        EXPECT_NEAR (plain ("outCeiling"), -3.1f, 1.0e-4f);
        EXPECT_EQ (undoSteps(), 5);

        processor->undoManager.undo();
        EXPECT_NEAR (plain ("outCeiling"), -3.2f, 1.0e-4f);

        // Setting a value this way also empties the undo history, which is why the last check of
        // this test expects 0 and not the steps made earlier.
        setPlainWithoutHistory ("outCeiling", -0.1f);
        pointer.wheel (press, 2);
        EXPECT_NEAR (plain ("outCeiling"), 0.0f, 1.0e-4f) << "never above 0";

        setPlainWithoutHistory ("outCeiling", -11.9f);
        pointer.wheel (press, -2);
        EXPECT_NEAR (plain ("outCeiling"), -12.0f, 1.0e-4f) << "never below -12";

        setPlainWithoutHistory ("outCeilingOn", 0.0f);
        pointer.wheel (press, 1);
        EXPECT_NEAR (plain ("outCeiling"), -12.0f, 1.0e-4f) << "the wheel does nothing while off";
        EXPECT_EQ (undoSteps(), 0);
    }

} // namespace
} // namespace kolvaray
