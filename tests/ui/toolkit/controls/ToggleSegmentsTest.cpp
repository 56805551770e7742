/*
 * Tests Toggle and Segments, two controls that keep their value in a property of a ValueTree.
 * After setup names the property and its default, setState attaches the tree; from then on reads
 * come from the property, and a click writes it as one undo step and calls onChange. Before a tree
 * is attached the controls show their defaults and ignore clicks. Other tests check the segments'
 * hit areas and the colour of the selected bar. The desktop tests share a rig, whose channel is
 * the tree being edited, and a counter of onChange calls.
 */
#include "ui/ControlRig.h"

#include "ui/PixelProbe.h"

#include "ui/toolkit/controls/ControlKit.h"
#include "ui/toolkit/controls/Segments.h"
#include "ui/toolkit/controls/Toggle.h"

#include <limits>

namespace kolvaray
{
namespace
{
    using testing::ControlRig;
    using testing::DesktopHost;
    using testing::isBlank;
    using testing::paintToImage;
    using testing::Pointer;

    const ui::Palette palette;

    class ToggleSegments : public testing::UiTest
    {
    };

    TEST_F (ToggleSegments, ReadTheirPropertyOrTheirDefault)
    {
        juce::ValueTree slot ("MASTER");

        ui::Toggle toggle (&palette);
        toggle.setup ("Bypass", "d1Power", true);
        EXPECT_TRUE (toggle.getValue());
        toggle.setState (slot);
        EXPECT_TRUE (toggle.getValue()) << "an absent property reads the default";
        // The null undo manager makes this a plain write. The control is not told of it, and the
        // next getValue must still see the new value.
        slot.setProperty ("d1Power", false, nullptr);
        EXPECT_FALSE (toggle.getValue());
        // An integer counts as a switch state too: 1 reads as true.
        slot.setProperty ("d1Power", 1, nullptr);
        EXPECT_TRUE (toggle.getValue());

        ui::Segments segments (&palette);
        segments.setup ("p1Mode", {"sweep", "static", "Env"}, 1);
        EXPECT_EQ (segments.getIndex(), 1);
        segments.setState (slot);
        // The default given to setup was 1, and it held until the tree was attached. Since p1Mode
        // is also a parameter, the parameter's own default, 0, now takes its place.
        EXPECT_EQ (segments.getIndex(), 0) << "an absent parameter reads its default, as the audio does";
        slot.setProperty ("p1Mode", 7, nullptr);
        EXPECT_EQ (segments.getIndex(), 4) << "the parameter's clamp: still beyond the captions, so none is selected";
        slot.setProperty ("p1Mode", std::numeric_limits<double>::quiet_NaN(), nullptr);
        // NaN cannot be clamped to an index by ordinary comparisons, so it has to be caught
        // separately; it reads as 0.
        EXPECT_EQ (segments.getIndex(), 0);

        ui::Segments tabs (&palette);
        tabs.setup ("tab", {"one", "two"}, 1);
        tabs.setState (slot);
        EXPECT_EQ (tabs.getIndex(), 1) << "a property that is no parameter reads the selector's default";
        slot.setProperty ("tab", 7, nullptr);
        // No parameter stands behind "tab", so there is no clamp either: 7 comes back as 7, where
        // p1Mode gave 4.
        EXPECT_EQ (tabs.getIndex(), 7) << "a stored choice beyond the captions selects none";
    }

    TEST_F (ToggleSegments, SegmentsAreHitOnePixelPastTheirEdgesAcrossTheWholeControl)
    {
        ui::Segments segments (&palette);
        segments.setup ("p1Mode", {"sweep", "static", "env"}, 0);
        segments.setSize (240, 24);
        const juce::StringArray captions{"SWEEP", "STATIC", "ENV"};

        // Computed with the same functions and the upper-case captions, so the expected positions
        // follow the font instead of being written down as fixed numbers.
        const auto rects =
            ui::segmentRects ({0.0f, 0.0f, 240.0f, 24.0f}, ui::captionWidths (ui::segmentCaptionFont(), captions), {});
        ASSERT_EQ (rects.size(), 3u);
        // The track is inset by 2 px on each side: 240 px of width gives segments from 2 to 238.
        EXPECT_FLOAT_EQ (rects[0].getX(), 2.0f);
        EXPECT_NEAR (rects[2].getRight(), 238.0f, 1.0e-3f) << "the captions fit: the segments fill the track";

        // Each hit area is the segment grown by 1 px, with its near edge included and its far edge
        // excluded. Across, hits run from 1 up to but not including 239; down, from 1 up to but
        // not including 23. Where two grown segments overlap in a gap, the earlier one wins.
        const struct
        {
            juce::Point<float> p;
            int expected;
        } cases[] = {
            {{0.5f, 12.0f}, -1},
            {{1.0f, 12.0f}, 0},
            {{rects[1].getCentreX(), 12.0f}, 1},
            {{rects[2].getCentreX(), 12.0f}, 2},
            {{rects[0].getRight() + 1.0f, 12.0f}, 1}, // in the gap the earlier segment reaches only 1 px
            {{rects[0].getRight() + 0.5f, 12.0f}, 0},
            {{238.9f, 12.0f}, 2},
            {{239.0f, 12.0f}, -1},
            {{120.0f, 0.5f}, -1},
            {{120.0f, 1.0f}, 1},
            {{120.0f, 22.9f}, 1},
            {{120.0f, 23.0f}, -1},
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::segmentUnder (segments, captions, c.p), c.expected) << c.p.toString();
    }

    TEST_F (ToggleSegments, PaintAtTwoSizes)
    {
        juce::ValueTree slot ("MASTER");
        ui::Toggle toggle (&palette);
        toggle.setup ("Bypass", "d1Power", false);
        ui::Segments segments (&palette);
        segments.setup ("p1Mode", {"sweep", "static", "env"}, 0);

        for (const bool on : {false, true})
        {
            slot.setProperty ("d1Power", on, nullptr);
            // The off pass stores 7, beyond the three captions, so the dimmed selector is painted
            // with nothing selected. The on pass selects the last segment.
            slot.setProperty ("p1Mode", on ? 2 : 7, nullptr);
            toggle.setState (slot);
            segments.setState (slot);
            segments.relevant = on;

            for (const auto& size : {juce::Point<int> (90, 24), juce::Point<int> (260, 32)})
            {
                toggle.setSize (size.x, size.y);
                segments.setSize (size.x, size.y);
                EXPECT_FALSE (isBlank (paintToImage (toggle)));
                EXPECT_FALSE (isBlank (paintToImage (segments)));
                EXPECT_FALSE (isBlank (paintToImage (segments, 2.0f)));
            }
        }
    }

    // The selected segment's bottom bar is painted in the accent while the selector is relevant and in the
    // faint grey while it is dimmed, sampled in the middle of the bar's lower row.
    TEST_F (ToggleSegments, TheSelectedBarIsGreyWhileDimmed)
    {
        juce::ValueTree slot ("MASTER");
        slot.setProperty ("p1Mode", 1, nullptr);
        const auto rects = ui::segmentRects (
            {0.0f, 0.0f, 240.0f, 24.0f}, ui::captionWidths (ui::segmentCaptionFont(), {"SWEEP", "STATIC", "ENV"}), {});
        ASSERT_EQ (rects.size(), 3u);
        const juce::Point<int> onBar (juce::roundToInt (rects[1].getCentreX()),
                                      juce::roundToInt (rects[1].getBottom() - 1.5f));

        // Two accents are needed: the relevant rows show that the bar follows the palette, and the
        // dimmed rows that it stays the same grey whichever accent is set.
        const struct
        {
            juce::uint32 accent;
            bool relevant;
            juce::uint32 bar;
        } cases[] = {
            {0xFFFF2D3E, true, 0xFFFF2D3E},
            {0xFF3FE3FF, true, 0xFF3FE3FF},
            {0xFFFF2D3E, false, 0xFF5F6670},
            {0xFF3FE3FF, false, 0xFF5F6670},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String::toHexString (c.accent) + (c.relevant ? " relevant" : " dimmed"));
            ui::Palette accentPalette;
            // The palette's ice colour is what the bar uses as its accent. The palette is passed
            // by address, so it is declared before the selector and outlives it.
            accentPalette.ice = juce::Colour (c.accent);
            ui::Segments segments (&accentPalette);
            segments.setup ("p1Mode", {"sweep", "static", "env"}, 0);
            segments.setState (slot);
            segments.relevant = c.relevant;
            segments.setSize (240, 24);

            const auto image = paintToImage (segments);
            EXPECT_TRUE (testing::coloursNear (testing::pixelAt (image, onBar), juce::Colour (c.bar), 2));
        }
    }

    // The rig and the counter are made anew for each test. As fixture members they also outlive
    // the controls in the test body, whose callbacks capture this.
    class ToggleSegmentsDesktop : public testing::UiTest
    {
    protected:
        ControlRig rig;
        int changes = 0;
    };

    TEST_F (ToggleSegmentsDesktop, AToggleClickFlipsItsPropertyAsOneUndoStep)
    {
        ui::Toggle toggle (&palette);
        toggle.setup ("Power", "d1Power", true);
        toggle.setState (rig.channel);
        toggle.onChange = [this] { ++changes; };
        DesktopHost host (toggle, 90, 24);
        Pointer pointer (toggle);

        // With the property gone the toggle shows its default, true, so the click must write
        // false. The empty value passed as the state before the click stands for the absent
        // property.
        rig.channel.removeProperty ("d1Power", nullptr);
        rig.expectOneUndoStep ("d1Power", {}, false, [&] { pointer.click ({45.0f, 12.0f}); });

        rig.channel.setProperty ("d1Power", false, nullptr);
        // Pressed at one end and released at (80, 20), still inside the 90 by 24 toggle, so this
        // counts as a click.
        rig.expectOneUndoStep ("d1Power", false, true, [&] { pointer.drag ({10.0f, 12.0f}, {80.0f, 20.0f}); });
        EXPECT_EQ (changes, 2) << "a drag that ends on the toggle toggles it";

        pointer.drag ({45.0f, 12.0f}, {45.0f, 40.0f});
        // Released at x 90, which equals the width and so lies just outside.
        pointer.drag ({45.0f, 12.0f}, {90.0f, 12.0f});
        EXPECT_FALSE ((bool) rig.channel["d1Power"]) << "released outside: nothing";
        EXPECT_EQ (changes, 2);
    }

    TEST_F (ToggleSegmentsDesktop, WithoutATreeClicksAreIgnored)
    {
        ui::Toggle toggle (&palette);
        toggle.setup ("Power", "d1Power", true);
        toggle.onChange = [this] { ++changes; };
        ui::Segments segments (&palette);
        // Only setup is called on the two controls, never setState, so a click has no property to
        // write. The values must keep their defaults, and neither a callback nor an undo step may
        // follow.
        segments.setup ("p1Mode", {"sweep", "static", "env"}, 0);
        segments.onChange = [this] { ++changes; };

        {
            DesktopHost host (toggle, 90, 24);
            Pointer (toggle).click ({45.0f, 12.0f});
        }
        {
            DesktopHost host (segments, 240, 24);
            Pointer (segments).click ({120.0f, 12.0f});
        }

        EXPECT_TRUE (toggle.getValue());
        EXPECT_EQ (segments.getIndex(), 0);
        EXPECT_EQ (changes, 0);
        EXPECT_FALSE (rig.processor.undoManager.canUndo());
    }

    TEST_F (ToggleSegmentsDesktop, ASegmentClickWritesItsIndexAsOneUndoStep)
    {
        ui::Segments segments (&palette);
        segments.setup ("p1Mode", {"sweep", "static", "env"}, 0);
        segments.setState (rig.channel);
        segments.onChange = [this] { ++changes; };
        DesktopHost host (segments, 240, 24);
        Pointer pointer (segments);

        // The tree keeps the raw 7 although the index reads clamped, so that is the value before
        // the click. Both calls expect 7 beforehand, which means the first must leave the property
        // as it found it.
        rig.channel.setProperty ("p1Mode", 7, nullptr);
        rig.expectOneUndoStep ("p1Mode", 7, 1, [&] { pointer.click ({120.0f, 12.0f}); });
        rig.expectOneUndoStep ("p1Mode", 7, 2, [&] { pointer.click ({230.0f, 12.0f}); });

        rig.channel.setProperty ("p1Mode", 0, nullptr);
        // Segment 0 is already selected, and the click still writes and calls onChange. SegToggle
        // differs here: it stays silent when the choice does not change.
        pointer.click ({10.0f, 12.0f});
        EXPECT_EQ (changes, 3) << "the selected segment is written again";

        // Both points lie in the control but outside the hit range, which runs from 1 up to 239.
        pointer.click ({0.5f, 12.0f});
        pointer.click ({239.5f, 12.0f});
        EXPECT_EQ (changes, 3) << "outside every segment: nothing";
        EXPECT_EQ ((int) rig.channel["p1Mode"], 0);

        pointer.move ({120.0f, 12.0f});
        EXPECT_EQ (segments.getHover(), 1);
        // Still within the control's bounds but over no segment, so the hover must fall back to -1
        // and not stay on 1.
        pointer.move ({0.0f, 12.0f});
        EXPECT_EQ (segments.getHover(), -1);
    }
} // namespace
} // namespace kolvaray
