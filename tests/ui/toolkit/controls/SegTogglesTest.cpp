/*
 * Exercises ViewToggle, which switches between two pages, and SegToggle, which picks one of
 * several captions. The plain tests set the public state fields directly and then read the tooltip
 * or paint to an image, while the desktop tests click the hosted control through a Pointer. A
 * click moves the choice and calls onChange only if the choice changes; ViewToggle's owner can
 * write its field without a call.
 */
#include "ui/UiHarness.h"

#include "ui/toolkit/bars/ViewToggle.h"
#include "ui/toolkit/controls/SegToggle.h"

#include <vector>

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::isBlank;
    using testing::paintToImage;
    using testing::Pointer;

    const ui::Palette palette;

    class SegToggles : public testing::UiTest
    {
    };

    TEST_F (SegToggles, ThePageSwitchTooltipNamesThePageShowing)
    {
        ViewToggle toggle;
        EXPECT_EQ (toggle.getLabels(), juce::StringArray ("EYE", "ENGINE"));
        EXPECT_EQ (toggle.getTooltip(),
                   "EYE | ENGINE (EYE showing)\nEYE: the one dial that morphs the sound. ENGINE: the "
                   "bands, the chains and the spectrum behind it. Click to switch.");
        // Writing the field is enough: the tooltip reflects the current page on the next read,
        // with no click or repaint between.
        toggle.showingEngine = true;
        EXPECT_TRUE (toggle.getTooltip().startsWith ("EYE | ENGINE (ENGINE showing)\n"));
    }

    TEST_F (SegToggles, PaintAtTwoSizes)
    {
        ViewToggle view;
        ui::SegToggle seg (&palette, {"PRE", "POST", "DIFF"});

        // The two passes select the first and the last segment, so both ends of each control are
        // painted in the selected state.
        for (const bool second : {false, true})
        {
            view.showingEngine = second;
            view.tint = second ? juce::Colour (0xFFFF2D3E) : juce::Colour (0xFFEAF2FF);
            seg.selected = second ? 2 : 0;

            for (const auto& size : {juce::Point<int> (140, 24), juce::Point<int> (220, 30)})
            {
                view.setSize (size.x, size.y);
                seg.setSize (size.x, size.y);
                EXPECT_FALSE (isBlank (paintToImage (view)));
                EXPECT_FALSE (isBlank (paintToImage (seg)));
            }
        }
    }

    class SegTogglesDesktop : public testing::UiTest
    {
    };

    TEST_F (SegTogglesDesktop, ASegToggleClickSelectsAndReportsOnlyAChange)
    {
        ui::SegToggle seg (&palette, {"PRE", "POST", "DIFF"});
        std::vector<int> reported;
        DesktopHost host (seg, 210, 24);
        Pointer pointer (seg);

        pointer.click ({105.0f, 12.0f});
        EXPECT_EQ (seg.selected, 1) << "without a callback the selection still moves";

        seg.onChange = [&] (int index) { reported.push_back (index); };
        // Index 1 is already selected, so this click reports nothing. The next one selects 2, the
        // one at x 0.5 misses the segments, and the press at x 5 selects 0 only on release, which
        // leaves {2, 0}.
        pointer.click ({105.0f, 12.0f});
        pointer.click ({205.0f, 12.0f});
        pointer.click ({0.5f, 12.0f});
        pointer.down ({5.0f, 12.0f});
        EXPECT_EQ (seg.selected, 2) << "nothing happens on press";
        pointer.up();

        EXPECT_EQ (seg.selected, 0);
        EXPECT_EQ (reported, (std::vector<int>{2, 0}));

        pointer.move ({205.0f, 12.0f});
        EXPECT_EQ (seg.getHovered(), 2);
    }

    TEST_F (SegTogglesDesktop, ASingleCaptionNeverChanges)
    {
        ui::SegToggle seg (&palette, {"ONLY"});
        int calls = 0;
        seg.onChange = [&] (int) { ++calls; };
        DesktopHost host (seg, 80, 24);
        // The only segment is index 0 and starts selected, so even a direct hit is no change.
        Pointer (seg).click ({40.0f, 12.0f});
        EXPECT_EQ (seg.selected, 0);
        EXPECT_EQ (calls, 0);
    }

    TEST_F (SegTogglesDesktop, ThePageSwitchReportsClicksButNotItsOwnersChanges)
    {
        ViewToggle toggle;
        std::vector<bool> reported;
        toggle.onChange = [&] (bool engine) { reported.push_back (engine); };
        DesktopHost host (toggle, 160, 24);
        Pointer pointer (toggle);

        pointer.click ({150.0f, 12.0f});
        EXPECT_TRUE (toggle.showingEngine);
        pointer.click ({150.0f, 12.0f});
        EXPECT_EQ (reported, (std::vector<bool>{true})) << "a click on the page showing calls nothing";

        toggle.showingEngine = false; // the owner switched pages by other means
        EXPECT_EQ (reported.size(), 1u);
        // Put back to true so that the click on the left half is a real change and must be
        // reported.
        toggle.showingEngine = true;
        pointer.click ({10.0f, 12.0f});
        EXPECT_FALSE (toggle.showingEngine);
        EXPECT_EQ (reported, (std::vector<bool>{true, false}));

        // EYE is showing here, so a hit on ENGINE would turn the flag true; half a pixel from the
        // right edge there is no segment.
        pointer.click ({159.5f, 12.0f});
        EXPECT_FALSE (toggle.showingEngine) << "outside every segment: nothing";
    }
} // namespace
} // namespace kolvaray
