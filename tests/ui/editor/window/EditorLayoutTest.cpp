/*
 * Checks the editor window's geometry as plain functions, mostly without building a window.
 * designRect gives a child's rectangle in a design 1000 units wide, and from there a child goes
 * one of two ways: scaledBounds turns the rectangle into whole pixels, or placementTransform keeps
 * the design size and scales through a transform. isTransformed tells which way applies. The last
 * test measures real captions and so runs on the UI fixture.
 */
#include "ui/editor/window/EditorLayout.h"
#include "ui/UiHarness.h"

namespace kolvaray
{
namespace
{
    namespace layout = ui::editorlayout;
    using layout::Child;

    // Fixed button widths keep the expected rectangles below independent of font measurement. The
    // defaults stand for the v144 output stage with an oversampling button present.
    layout::Inputs inputs (bool v144 = true, bool selector = true)
    {
        layout::Inputs in;
        in.usesV144Output = v144;
        in.hasOversampleSelector = selector;
        in.oversampleWidth = 70;
        in.macrosWidth = 80;
        return in;
    }

    struct ScaledCase
    {
        Child child;
        float scale;
        juce::Rectangle<int> bounds;
    };

    class ScaledChildren : public ::testing::TestWithParam<ScaledCase>
    {
    };

    TEST_P (ScaledChildren, GetTheirDesignRectangleScaledAndRounded)
    {
        // The table may only hold children placed by integer bounds, hence the assert first. For
        // inDial at 0.72, 768 * 0.72 = 552.96 gives 553, 568 * 0.72 = 408.96 gives 409 and 48 *
        // 0.72 = 34.56 gives 35.
        const auto& c = GetParam();
        ASSERT_FALSE (layout::isTransformed (c.child));
        EXPECT_EQ (layout::scaledBounds (layout::designRect (c.child, inputs()), c.scale), c.bounds);
    }

    INSTANTIATE_TEST_SUITE_P (Table, ScaledChildren,
                              ::testing::Values (ScaledCase{Child::inDial, 0.72f, {553, 409, 35, 35}},
                                                 ScaledCase{Child::inDial, 1.0f, {768, 568, 48, 48}},
                                                 ScaledCase{Child::mixDial, 0.72f, {488, 409, 35, 35}},
                                                 ScaledCase{Child::outDial, 1.0f, {920, 568, 48, 48}},
                                                 ScaledCase{Child::outDial, 2.0f, {1840, 1136, 96, 96}},
                                                 ScaledCase{Child::viewToggle, 1.5f, {668, 867, 165, 42}},
                                                 ScaledCase{Child::inMeter, 0.72f, {587, 409, 7, 32}},
                                                 ScaledCase{Child::outMeter, 3.2f, {3094, 1818, 32, 141}}));

    TEST (EditorLayout, TheOutDialMovesWithTheOutputStage)
    {
        EXPECT_EQ (layout::designRect (Child::outDial, inputs (true)), juce::Rectangle<float> (920, 568, 48, 48));
        // The other output stage puts the dial 49 units further left, 920 - 49 = 871, with row and
        // size unchanged.
        EXPECT_EQ (layout::designRect (Child::outDial, inputs (false)), juce::Rectangle<float> (871, 568, 48, 48));
    }

    TEST (EditorLayout, TheMacrosButtonFollowsTheOversamplingButtonOrTakesItsPlace)
    {
        EXPECT_EQ (layout::designRect (Child::oversampleSelector, inputs()), juce::Rectangle<float> (56, 579, 70, 26));
        // The button starts 12 units after the selector's right edge: 56 + 70 + 12 = 138. Without
        // a selector it starts at 56 and keeps its own width of 80.
        EXPECT_EQ (layout::designRect (Child::macrosButton, inputs()), juce::Rectangle<float> (138, 579, 80, 26));
        EXPECT_EQ (layout::designRect (Child::macrosButton, inputs (true, false)),
                   juce::Rectangle<float> (56, 579, 80, 26));
    }

    TEST (EditorLayout, TransformedChildrenKeepTheirDesignSizeAndAreNotRounded)
    {
        const auto face = layout::designRect (Child::reactorFace, inputs());
        EXPECT_EQ (face, juce::Rectangle<float> (0, 44, 1000, 520));
        EXPECT_TRUE (layout::isTransformed (Child::reactorFace));

        // At 720 px the pages start at 31.68, between pixel rows.
        const auto t = layout::placementTransform (face, 0.72f);
        // The transform takes the child's local points, so its top left corner is (0, 0) and the
        // design offset has to come from the transform: 44 * 0.72 = 31.68.
        float x = 0.0f, y = 0.0f;
        t.transformPoint (x, y);
        EXPECT_FLOAT_EQ (x, 0.0f);
        EXPECT_FLOAT_EQ (y, 31.68f);

        float right = 1000.0f, bottom = 520.0f;
        t.transformPoint (right, bottom);
        EXPECT_FLOAT_EQ (right, 720.0f);
        // The lower edge is (44 + 520) * 0.72 = 406.08, left unrounded.
        EXPECT_FLOAT_EQ (bottom, 406.08f);

        for (const auto child : {Child::presetBar, Child::undoButtons, Child::saveButton, Child::gearButton,
                                 Child::statusStrip, Child::ceilingControl, Child::limiterToggle,
                                 Child::levelMatchToggle, Child::macrosButton, Child::oversampleSelector})
            EXPECT_TRUE (layout::isTransformed (child));
    }

    TEST (EditorLayout, TheHeaderRowFitsTheDesignWidth)
    {
        const auto in = inputs();
        // The row runs left to right without overlap: 410 + 404 = 814, then a gap of 4; 818 + 54 =
        // 872, then 8; 880 + 64 = 944, then 8; the gear ends at 984. Widening one button means
        // moving its neighbours.
        EXPECT_EQ (layout::designRect (Child::presetBar, in), juce::Rectangle<float> (410, 9, 404, 26));
        EXPECT_EQ (layout::designRect (Child::undoButtons, in), juce::Rectangle<float> (818, 9, 54, 26));
        EXPECT_EQ (layout::designRect (Child::saveButton, in), juce::Rectangle<float> (880, 9, 64, 26));
        EXPECT_EQ (layout::designRect (Child::gearButton, in), juce::Rectangle<float> (952, 9, 32, 26));
        EXPECT_LE (layout::designRect (Child::gearButton, in).getRight(), 1000.0f);
    }

    class MeasuredWidths : public testing::UiTest
    {
    };

    TEST_F (MeasuredWidths, LeaveRoomAroundTheCaptions)
    {
        // The caption widths depend on the embedded fonts; the padding does not.
        const int oversample = layout::measureOversampleWidth();
        const int macros = layout::measureMacrosWidth();
        // The first number is the padding and the second a loose limit for the caption, so a font
        // change passes as long as the caption stays between 10 and 60 units wide.
        EXPECT_GT (oversample, 36 + 10);
        EXPECT_LT (oversample, 36 + 60);
        EXPECT_GT (macros, 32 + 20);
        EXPECT_LT (macros, 32 + 90);
    }

} // namespace
} // namespace kolvaray
