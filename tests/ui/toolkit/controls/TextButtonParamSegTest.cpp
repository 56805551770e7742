/*
 * Tests a push button and a segmented picker bound to an audio parameter. The picker works both
 * ways: a host change moves its selection and calls onChange, and a click writes the parameter
 * inside a begin and end gesture. HostEar listens on the parameter to record that traffic in
 * order, and setFromHost plays the host's side. ControlRig supplies a processor whose parameters
 * and undo manager the tests use, and the undo test needs that history cleared before the click.
 */
#include "ui/ControlRig.h"

#include "ui/toolkit/controls/ParamSeg.h"
#include "ui/toolkit/controls/TextButton.h"

#include <vector>

namespace kolvaray
{
namespace
{
    using testing::ControlRig;
    using testing::DesktopHost;
    using testing::dispatchPendingMessages;
    using testing::isBlank;
    using testing::paintToImage;
    using testing::Pointer;

    const ui::Palette palette;
    // The position of a caption is the parameter's plain value, from 0 for OFF to 4 for AUTO.
    // Normalised, that is the index divided by 4, so AUTO is 1.
    const juce::StringArray oversampleCaptions{"OFF", "2X", "4X", "8X", "AUTO"};

    // What a host hears of a parameter: gesture ends and values, in order.
    struct HostEar : juce::AudioProcessorParameter::Listener
    {
        // Registers for as long as the object lives and keeps only a reference, so the parameter
        // must outlive the ear. Declare the ear after whatever owns the parameter.
        explicit HostEar (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~HostEar() override { parameter.removeListener (this); }

        // The value arrives normalised, so choosing AUTO is logged as "value 1" and not as "value
        // 4".
        void parameterValueChanged (int, float value) override { events.push_back ("value " + juce::String (value)); }
        void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

        juce::AudioProcessorParameter& parameter;
        std::vector<juce::String> events;
    };

    juce::RangedAudioParameter& parameterOf (KolvaRayProcessor& processor, const char* id)
    {
        // The result of the lookup is dereferenced directly, so id must name a parameter that the
        // processor has.
        return *processor.parameters.getParameter (id);
    }

    void setFromHost (juce::RangedAudioParameter& parameter, float plainValue)
    {
        // Takes the plain value and normalises it first: 4 on the five-way choice is sent as 1. No
        // gesture is opened around it, unlike a click in the picker.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    }

    class TextButtonParamSeg : public testing::UiTest
    {
    };

    TEST_F (TextButtonParamSeg, TheButtonShowsItsCaptionUpperCasedAndBrightWhileLitOrHovered)
    {
        const ui::TextButton button (&palette, "Save as");
        EXPECT_EQ (button.shownCaption(), "SAVE AS");

        const struct
        {
            bool lit, hover;
            juce::uint32 colour;
        } cases[] = {
            {false, false, 0xFFC3C9D2}, {false, true, 0xFFF2F4F7}, {true, false, 0xFFF2F4F7}, {true, true, 0xFFF2F4F7}};

        for (const auto& c : cases)
            EXPECT_EQ (ui::TextButton::captionColour (c.lit, c.hover).getARGB(), c.colour) << c.lit << c.hover;
    }

    TEST_F (TextButtonParamSeg, PaintAtTwoSizes)
    {
        ui::TextButton button (&palette, "save");
        // A parameter standing on its own is enough for painting, so no processor is built. It is
        // declared before the picker, which is bound to it and must go first.
        juce::AudioParameterChoice choice ("oversample", "Oversampling", oversampleCaptions, 1);
        ui::ParamSeg picker (&palette, choice, oversampleCaptions);

        for (const bool lit : {false, true})
        {
            button.lit = lit;
            // Plain values 0 and 4 put the selection on the first and then the last caption.
            setFromHost (choice, lit ? 4.0f : 0.0f);

            for (const auto& size : {juce::Point<int> (64, 24), juce::Point<int> (260, 34)})
            {
                button.setSize (size.x, size.y);
                picker.setSize (size.x, size.y);
                EXPECT_FALSE (isBlank (paintToImage (button)));
                EXPECT_FALSE (isBlank (paintToImage (picker)));
            }
        }
    }

    TEST_F (TextButtonParamSeg, ThePickerShowsTheParameterFromTheStartAndFollowsTheHost)
    {
        ControlRig rig;
        auto& oversample = parameterOf (rig.processor, "oversample");
        ui::ParamSeg picker (&palette, oversample, oversampleCaptions);
        // Read before any change is sent, so the picker must take its selection from the parameter
        // when it is built.
        EXPECT_EQ (picker.getSelected(), 1) << "the default, 2x";

        std::vector<int> reported;
        picker.onChange = [&] (int index) { reported.push_back (index); };

        // Each index differs from the one before it, starting from the default 1, so each step is
        // a real change and gives one report. The selection is read straight after the set,
        // without dispatching messages, so it must be up to date by then.
        for (const int index : {3, 0, 4, 2})
        {
            setFromHost (oversample, (float) index);
            EXPECT_EQ (picker.getSelected(), index);
        }

        EXPECT_EQ (reported, (std::vector<int>{3, 0, 4, 2}));
    }

    class TextButtonParamSegDesktop : public testing::UiTest
    {
    };

    TEST_F (TextButtonParamSegDesktop, TheButtonClicksOnlyWhenReleasedOnIt)
    {
        ui::TextButton button (&palette, "save");
        int clicks = 0;
        DesktopHost host (button, 80, 24);
        Pointer pointer (button);

        pointer.click ({40.0f, 12.0f});
        EXPECT_EQ (clicks, 0) << "without a callback a click does nothing";

        button.onClick = [&] { ++clicks; };
        pointer.click ({40.0f, 12.0f});
        EXPECT_EQ (clicks, 1);

        pointer.drag ({40.0f, 12.0f}, {40.0f, 60.0f});
        // The button is 80 px wide and x 80 is already outside: the right edge does not belong to
        // it.
        pointer.drag ({40.0f, 12.0f}, {80.0f, 12.0f});
        EXPECT_EQ (clicks, 1) << "released outside: no click";

        pointer.down ({40.0f, 12.0f});
        // The pointer leaves at x 120 and comes back to (70, 20); only the place of the release
        // decides.
        pointer.dragTo ({120.0f, 12.0f});
        pointer.dragTo ({70.0f, 20.0f});
        pointer.up();
        EXPECT_EQ (clicks, 2) << "a drag that comes back and ends on the button clicks";
    }

    TEST_F (TextButtonParamSegDesktop, APickerClickIsOneCompleteGestureAlsoOnTheSelectedSegment)
    {
        ControlRig rig;
        auto& oversample = parameterOf (rig.processor, "oversample");
        ui::ParamSeg picker (&palette, oversample, oversampleCaptions);
        std::vector<int> reported;
        picker.onChange = [&] (int index) { reported.push_back (index); };
        DesktopHost host (picker, 300, 24);
        Pointer pointer (picker);
        HostEar ear (oversample);

        // Five segments share 300 px, so x 295 falls in AUTO, index 4.
        pointer.click ({295.0f, 12.0f});
        EXPECT_EQ (oversample.convertFrom0to1 (oversample.getValue()), 4.0f);
        EXPECT_EQ (ear.events, (std::vector<juce::String>{"begin", "value 1", "end"}));
        EXPECT_EQ (picker.getSelected(), 4);
        EXPECT_EQ (reported, (std::vector<int>{4}));

        ear.events.clear();
        pointer.click ({295.0f, 12.0f});
        // The parameter already holds this value, so no value event is sent, yet the gesture is
        // still opened and closed as a pair.
        EXPECT_EQ (ear.events, (std::vector<juce::String>{"begin", "end"}));
        EXPECT_EQ (picker.getSelected(), 4);

        ear.events.clear();
        pointer.click ({0.5f, 12.0f});
        EXPECT_TRUE (ear.events.empty()) << "outside every segment: nothing";

        pointer.move ({5.0f, 12.0f});
        EXPECT_EQ (picker.getHover(), 0);
    }

    TEST_F (TextButtonParamSegDesktop, APickerClickOnARecordedParameterIsOneUndoStep)
    {
        ControlRig rig;
        auto& levelMatch = parameterOf (rig.processor, "levelMatch");
        setFromHost (levelMatch, 0.0f);
        // Cleared after the starting value is set, so that nothing recorded by that set can be
        // taken for the click's undo step.
        rig.processor.undoManager.clearUndoHistory();

        ui::ParamSeg picker (&palette, levelMatch, {"OFF", "ON"});
        DesktopHost host (picker, 120, 24);
        Pointer pointer (picker);

        pointer.click ({100.0f, 12.0f});
        EXPECT_EQ (levelMatch.getValue(), 1.0f);
        EXPECT_EQ (picker.getSelected(), 1);

        ASSERT_TRUE (rig.processor.undoManager.canUndo());
        rig.processor.undoManager.undo();
        // Runs whatever the undo left in the message queue before the parameter and the picker are
        // read.
        dispatchPendingMessages();
        EXPECT_EQ (levelMatch.getValue(), 0.0f);
        EXPECT_EQ (picker.getSelected(), 0) << "undo shows in the picker as a host change does";
        // One undo has emptied the history, which proves that the click recorded a single step and
        // not one for each event of its gesture.
        EXPECT_FALSE (rig.processor.undoManager.canUndo());
    }
} // namespace
} // namespace kolvaray
