/*
 * Checks two icon toggles and the oversampling selector on a processor's parameters: the state,
 * caption, tooltip and colours they show, that they paint, and what the mouse does to them. The
 * widgets take a parameter and follow it, so one half of the tests changes the parameter and reads
 * the widget, and the other clicks the widget and reads the parameter and the undo history. The
 * toggles write their parameter on a click, while the selector only calls its owner. The desktop
 * tests put the widget on a host and drive it with a pointer.
 */
#include "ui/ProcessorWidgetRig.h"

#include "ui/toolkit/bars/IconToggles.h"
#include "ui/toolkit/look/Look.h"

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::isBlank;
    using testing::paintToImage;
    using testing::Pointer;

    // Grey of an off icon or caption under the mouse, and of the selector's icon while open. It is
    // written out here instead of taken from the look, so a changed shade in the widgets shows up
    // as a failure.
    constexpr juce::uint32 text = 0xFFC3C9D2;
    // Darker grey of the off state with the mouse elsewhere.
    constexpr juce::uint32 dim = 0xFF949DAB;

    // Both handed to the toggle and expected back, unchanged, after the first line of its tooltip.
    const char* const levelMatchText = "Keeps the output as loud as what came in, so you judge the tone, not the "
                                       "volume. It sits before the limiter and OUT, so OUT still trims after it.";

    class IconTogglesOnAProcessor : public testing::ProcessorWidgetTest
    {
    protected:
        // The widgets get the address of this palette. As a fixture member it outlives the widgets
        // a test body creates.
        ui::Palette palette;
        // Must stay below palette, because members are initialised in the order of their
        // declaration.
        const juce::uint32 accent = look::accentShades (palette.ice).base.getARGB();

        // Builds a new toggle on the levelMatch parameter for each call; the caller owns it.
        std::unique_ptr<ui::ParamIconToggle> levelMatch()
        {
            return std::make_unique<ui::ParamIconToggle> (&palette, parameter ("levelMatch"), "Level match",
                                                          levelMatchText);
        }
    };

    // The order matters beyond the captions: the parameter's plain value is the index, so 0 has to
    // be OFF and 4 AUTO, as the selector tests expect.
    TEST (OversamplingLabels, FiveCaptionsInChoiceOrder)
    {
        EXPECT_EQ (ui::oversamplingChoiceLabels(), juce::StringArray ({"OFF", "2X", "4X", "8X", "AUTO"}));
    }

    TEST_F (IconTogglesOnAProcessor, TogglesFollowTheirParametersAndSayWhatTheyDo)
    {
        auto toggle = levelMatch();
        ui::LimiterToggle limiter (&palette, parameter ("outCeilingOn"));

        // Level match starts off and the limiter starts on, so the two together cover both
        // starting states.
        EXPECT_FALSE (toggle->isOn());
        EXPECT_EQ (toggle->getTooltip(), juce::String ("Level match (off)\n") + levelMatchText);
        // The argument says whether the mouse is over the icon; an off toggle brightens from dim
        // to text.
        EXPECT_EQ (toggle->iconColour (false).getARGB(), dim);
        EXPECT_EQ (toggle->iconColour (true).getARGB(), text);

        EXPECT_TRUE (limiter.isOn());
        EXPECT_TRUE (limiter.getTooltip().startsWith ("BRICKWALL LIMITER (on)\nA true-peak limiter at 0.0 dBTP"));
        EXPECT_EQ (limiter.iconColour (false).getARGB(), accent);

        // Host automation, undo and preset loads reach them the same way.
        setPlainWithoutHistory ("levelMatch", 1.0f);
        setPlainWithoutHistory ("outCeilingOn", 0.0f);
        EXPECT_TRUE (toggle->isOn());
        // The accent colour of an on toggle wins over the hover grey.
        EXPECT_EQ (toggle->iconColour (true).getARGB(), accent);
        EXPECT_TRUE (toggle->getTooltip().startsWith ("Level match (on)\n"));
        EXPECT_FALSE (limiter.isOn());
        EXPECT_TRUE (limiter.getTooltip().startsWith ("BRICKWALL LIMITER (off)\n"));
    }

    TEST_F (IconTogglesOnAProcessor, TheSelectorShowsTheChoiceItsAttachmentReports)
    {
        // The untouched parameter is at choice 1, hence the second caption.
        ui::OversampleSelector selector (&palette, parameter ("oversample"));
        EXPECT_EQ (selector.getCaption(), "2X");
        EXPECT_EQ (selector.captionColour (false).getARGB(), accent);
        EXPECT_EQ (selector.getTooltip(), "Oversampling (2X)\nHigher is less aliasing, more CPU and a little latency. "
                                          "Click to choose.");

        setPlainWithoutHistory ("oversample", 4.0f);
        EXPECT_EQ (selector.getCaption(), "AUTO");
        EXPECT_EQ (selector.captionColour (false).getARGB(), accent);

        setPlainWithoutHistory ("oversample", 0.0f);
        EXPECT_EQ (selector.getCaption(), "OFF");
        EXPECT_EQ (selector.captionColour (false).getARGB(), dim);
        EXPECT_EQ (selector.captionColour (true).getARGB(), text);

        // With OFF chosen and no hover the icon is dim, so the change to light grey can only come
        // from setOpen.
        EXPECT_EQ (selector.iconColour (false).getARGB(), dim);
        selector.setOpen (true);
        EXPECT_EQ (selector.iconColour (false).getARGB(), text) << "open: light grey with the mouse elsewhere";
    }

    // Needs no processor, as the test makes its own parameter.
    class OversampleSelectorWidget : public testing::UiTest
    {
    };

    TEST_F (OversampleSelectorWidget, ChoicesOutsideTheCaptionsAreClamped)
    {
        // The range from -3 to 9 lets the parameter hold values that have no caption. It starts at
        // 7, which must show as the last index, 4.
        juce::AudioParameterFloat wide{juce::ParameterID{"oversample", 4}, "Oversampling",
                                       juce::NormalisableRange<float> (-3.0f, 9.0f, 1.0f), 7.0f};
        ui::OversampleSelector selector (nullptr, wide);
        EXPECT_EQ (selector.getChoiceIndex(), 4);
        EXPECT_EQ (selector.getCaption(), "AUTO");

        // -2 becomes (-2 + 3) / 12, about 0.083, for the host and is -2 again in plain terms, one
        // of the values below the first choice.
        wide.setValueNotifyingHost (wide.convertTo0to1 (-2.0f));
        EXPECT_EQ (selector.getChoiceIndex(), 0);
        EXPECT_EQ (selector.getCaption(), "OFF");

        selector.setSize (74, 28); // without a palette: the editor's ice accent
        EXPECT_FALSE (isBlank (paintToImage (selector)));
    }

    TEST_F (IconTogglesOnAProcessor, EachPaintsAtTwoSizes)
    {
        auto toggle = levelMatch();
        ui::LimiterToggle limiter (&palette, parameter ("outCeilingOn"));
        ui::OversampleSelector selector (&palette, parameter ("oversample"));

        // The casts give the braced list a single element type, without which the loop would not
        // compile.
        for (juce::Component* c :
             {(juce::Component*) toggle.get(), (juce::Component*) &limiter, (juce::Component*) &selector})
        {
            for (const auto& size : {juce::Point<int> (34, 28), juce::Point<int> (80, 40)})
            {
                c->setSize (size.x, size.y);
                EXPECT_FALSE (isBlank (paintToImage (*c))) << size.x;
            }
        }

        selector.setOpen (true);
        selector.setSize (30, 20); // no room for the caption
        EXPECT_FALSE (isBlank (paintToImage (selector)));
    }

    // Adds no members; it gives the tests that need a desktop host a suite name of their own.
    class IconTogglesDesktop : public IconTogglesOnAProcessor
    {
    };

    TEST_F (IconTogglesDesktop, AClickTogglesAsOneUndoStepOnlyWhenReleasedInside)
    {
        auto toggle = levelMatch();
        DesktopHost host (*toggle, 34, 28);
        Pointer pointer (*toggle);

        // The middle of the 34 by 28 widget.
        pointer.click ({17.0f, 14.0f});
        EXPECT_TRUE (plain ("levelMatch") > 0.5f);
        EXPECT_TRUE (toggle->isOn());
        EXPECT_EQ (undoSteps(), 1);

        // x = 50 lies beyond the width of 34, so the release cancels the press and neither state
        // nor history moves.
        pointer.drag ({17.0f, 14.0f}, {50.0f, 14.0f}); // released outside
        EXPECT_TRUE (toggle->isOn());
        EXPECT_EQ (undoSteps(), 1);

        // On to off to on ends where it began, yet adds two steps to the one already there.
        pointer.doubleClick ({17.0f, 14.0f}); // each click toggles
        EXPECT_TRUE (toggle->isOn());
        EXPECT_EQ (undoSteps(), 3);

        // Takes back the last of the three steps alone, which leaves the off state between the two
        // clicks.
        processor->undoManager.undo();
        EXPECT_FALSE (toggle->isOn());
    }

    TEST_F (IconTogglesDesktop, TheLimiterToggleSwitchesTheCeilingParameter)
    {
        ui::LimiterToggle limiter (&palette, parameter ("outCeilingOn"));
        DesktopHost host (limiter, 34, 28);
        Pointer pointer (limiter);

        pointer.click ({17.0f, 14.0f});
        EXPECT_FALSE (plain ("outCeilingOn") > 0.5f);
        // The undo reaches the parameter without going through the widget, so isOn below also
        // shows that the widget follows.
        processor->undoManager.undo();
        EXPECT_TRUE (plain ("outCeilingOn") > 0.5f);
        EXPECT_TRUE (limiter.isOn());
    }

    TEST_F (IconTogglesDesktop, AClickOnTheSelectorCallsItsOwnerAndLeavesTheParameter)
    {
        ui::OversampleSelector selector (&palette, parameter ("oversample"));
        DesktopHost host (selector, 74, 28);
        Pointer pointer (selector);

        pointer.click ({37.0f, 14.0f}); // no owner callback yet: nothing but a repaint

        int clicks = 0;
        selector.onClick = [&clicks] { ++clicks; };
        pointer.click ({37.0f, 14.0f});
        // y = 40 is below the height of 28, so only the click before it is counted.
        pointer.drag ({37.0f, 14.0f}, {37.0f, 40.0f}); // released outside
        EXPECT_EQ (clicks, 1);
        // Choosing is left to the owner: three presses have neither changed the choice nor added
        // an undo step.
        EXPECT_EQ (selector.getCaption(), "2X");
        EXPECT_EQ (undoSteps(), 0);
    }

} // namespace
} // namespace kolvaray
