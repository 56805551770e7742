/*
 * Checks the geometry behind a rotary slider's bar-dial look, then paints it. The helpers give the
 * point where the value arc starts, the area left after a 4 px margin, and the sheen's centre and
 * radius within that area.
 */
#include "ui/UiHarness.h"

#include "ui/toolkit/knob/BarDialLnF.h"
#include "ui/toolkit/knob/KnobFace.h"

namespace kolvaray
{
namespace
{
    using testing::isBlank;
    using testing::paintToImage;

    class BarDialLnF : public testing::UiTest
    {
    };

    TEST_F (BarDialLnF, TheValueArcStartsAtZeroOnlyWhenTheRangeStraddlesIt)
    {
        const struct
        {
            // A skewMid of 0 means no skew. The origin is where zero lies along the range: for -12
            // to 36 that is 12 / 48 = 0.25. Ranges that only touch zero start at 0, even -24 to 0.
            double lo, hi, skewMid;
            float origin;
        } cases[] = {
            {0.0, 100.0, 0.0, 0.0f}, {-24.0, 24.0, 0.0, 0.5f}, {-12.0, 36.0, 0.0, 0.25f},
            {0.0, 1.0, 0.0, 0.0f},   {-24.0, 0.0, 0.0, 0.0f},  {-60.0, 12.0, -12.0, 0.0f},
        };

        for (const auto& c : cases)
        {
            juce::Slider slider;
            slider.setRange (c.lo, c.hi);

            if (c.skewMid != 0.0)
                slider.setSkewFactorFromMidPoint (c.skewMid);

            // The skewed row ignores its table origin and asks the slider. With -12 at the middle
            // of -60 to 12, zero lies near 0.73 instead of the linear 0.83.
            const auto expected = c.skewMid != 0.0 ? (float) slider.valueToProportionOfLength (0.0) : c.origin;
            EXPECT_NEAR (ui::barDialOrigin (slider), expected, 1.0e-6f) << c.lo << ".." << c.hi;
        }
    }

    TEST_F (BarDialLnF, TheSheenCoversTheCapAndTakesItsRadiusFromTheSmallerSide)
    {
        const struct
        {
            // Below 60 px the radius is half the smaller side less 7.2, so 59 gives 22.3; at 60 it
            // is 30 - 11 = 19, smaller although the face is larger.
            int width, height;
            float radius;
        } cases[] = {
            {68, 68, 19.0f}, // area 60: the wide settings (2.5, 5)
            {67, 67, 22.3f}, // area 59: (1.6, 3)
            {100, 40, 8.8f}, // a wide slider: the cap of a 32 px face, not a 92 px one
            {40, 100, 8.8f}, {108, 68, 19.0f},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
            const auto area = ui::barDialArea (10, 20, c.width, c.height);
            EXPECT_EQ (area, juce::Rectangle<float> (14.0f, 24.0f, (float) c.width - 8.0f, (float) c.height - 8.0f));

            const auto sheen = ui::barDialSheen (area);
            EXPECT_EQ (sheen.centre, area.getCentre());
            EXPECT_NEAR (sheen.radius, c.radius, 1.0e-4f);
            EXPECT_NEAR (sheen.radius, ui::knobGeometryFor (juce::jmin (area.getWidth(), area.getHeight())).innerRadius,
                         1.0e-4f);
        }

        // Taking 8 px from 5 by 3 would go negative, so both sides stop at 0.
        EXPECT_EQ (ui::barDialArea (0, 0, 5, 3), juce::Rectangle<float> (4.0f, 4.0f, 0.0f, 0.0f));
    }

    TEST_F (BarDialLnF, PaintsARotarySliderAtTwoSizes)
    {
        ui::BarDialLnF look;
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        slider.setRange (-24.0, 24.0);
        slider.setValue (6.0);

        for (const auto& size : {juce::Point<int> (44, 44), juce::Point<int> (76, 76), juce::Point<int> (120, 48)})
        {
            slider.setSize (size.x, size.y);
            EXPECT_FALSE (isBlank (paintToImage (slider)));
        }

        look.accent = juce::Colour (0xFFFF2D3E);
        // The value was 6, right of the origin at 0.5; the minimum draws the arc to the left.
        slider.setValue (-24.0);
        EXPECT_FALSE (isBlank (paintToImage (slider, 2.0f)));

        slider.setSize (6, 6);
        // Nothing is left after the margin, so the paint only has to finish and its image is not
        // checked.
        paintToImage (slider);
        slider.setLookAndFeel (nullptr);
    }
} // namespace
} // namespace kolvaray
