/*
 * The panel's static layout, drag, wheel and text functions are checked here against fixed
 * numbers, with no component involved. A fixture then loads the default preset and paints a panel
 * off screen, to check the hit areas, the tab state and the cached background. The two parts meet
 * in the hit areas: painting fills them for the current tab, side and scenes, so these tests set
 * the state first, paint, and then read the list. Gestures are not simulated; tabs are switched by
 * writing the panel's state tree.
 */
#include "ui/engine/dial/DialPanel.h"

#include "processor/KolvaRayProcessor.h"
#include "ui/UiHarness.h"
#include "ui/engine/dial/DefaultPresetRig.h"

namespace kolvaray
{
namespace
{
    using testing::isBlank;
    using testing::paintToImage;
    using R = juce::Rectangle<float>;
    using Panel = ui::DialPanel;

    // The numbers follow from the edges: the close button ends 14 px from the right, the tabs end
    // 12 px before it at 878, and the title ends 28 px before the tabs at 682. Column and list are
    // 24 px apart, and both end at 454, 12 px above the bottom.
    TEST (DialPanelLayout, PageSizedPanelPlacesItsPartsWhereThePageExpectsThem)
    {
        const auto layout = Panel::layoutFor (1000, 466);
        EXPECT_EQ (layout.closeButton, juce::Rectangle<int> (890, 14, 96, 30));
        EXPECT_EQ (layout.tabs, juce::Rectangle<int> (710, 16, 168, 26));
        EXPECT_EQ (layout.title, R (18, 12, 664, 24));
        EXPECT_EQ (layout.subtitle, R (18, 36, 664, 20));
        EXPECT_EQ (layout.column, R (18, 64, 300, 390));
        EXPECT_EQ (layout.list, R (342, 64, 640, 390));
    }

    TEST (DialPanelLayout, TinyPanelGivesNoNegativeSizes)
    {
        // The column starts at y 64 and the list at x 342 in a page-sized panel, so each of these
        // sizes is too small for them. Plain subtraction would go negative: with a height of 60,
        // 60 - 64 - 12 is -16.
        for (const auto size : {juce::Point<int> (0, 0), juce::Point<int> (30, 20), juce::Point<int> (320, 60)})
        {
            const auto layout = Panel::layoutFor (size.x, size.y);

            for (const auto& r : {layout.title, layout.subtitle, layout.column, layout.list})
            {
                EXPECT_GE (r.getWidth(), 0.0f) << size.toString();
                EXPECT_GE (r.getHeight(), 0.0f) << size.toString();
            }
        }
    }

    TEST (DialPanelLayout, CharacterColumnStacksItsRowsWithTheirGaps)
    {
        // The six values go to the rows in order, as fractions. 1.8 and 0.0 test the two ends of
        // the fill.
        const auto column = Panel::characterColumnLayout (R (18, 64, 300, 390), {0.75f, 1.0f, 1.0f, 1.0f, 1.8f, 0.0f});
        EXPECT_EQ (column.header, R (18, 64, 300, 22));

        const auto& character = column.rows[0];
        EXPECT_EQ (character.label, R (18, 86, 100, 26));
        EXPECT_EQ (character.bar, R (118, 92, 148, 14));
        // The bar is 148 px wide and stands for 1.5, so 0.75 fills 148 * 0.75 / 1.5 = 74 px.
        EXPECT_EQ (character.fill, R (118, 95, 74, 8)) << "75 % of the 150 % range";
        EXPECT_EQ (character.value, R (266, 86, 52, 26));
        EXPECT_EQ (character.hit, R (118, 86, 200, 26)) << "the bar and the value take the drag";

        // The first row ends at 112, and the others start 6 px lower at 118. They follow without
        // gaps down to 248, where 14 px separate them from the other scene's line at 262.
        for (size_t i = 1; i < 6; ++i)
            EXPECT_EQ (column.rows[i].label.getY(), 118.0f + 26.0f * (float) (i - 1)) << i;

        EXPECT_EQ (column.rows[4].fill.getWidth(), 148.0f) << "a value above 150 % fills the bar, no more";
        EXPECT_EQ (column.rows[5].fill.getWidth(), 0.0f);
        EXPECT_EQ (column.otherScene, R (18, 262, 300, 22));
        EXPECT_EQ (column.note, R (18, 284, 300, 34));
    }

    // Input and result of one list layout. The scroll is the one asked for, expectedScroll the one
    // after limiting. In each case above + drawn + below equals rows.
    struct ListCase
    {
        float rowHeight;
        int rows, scroll;
        int expectedScroll, drawn, above, below;
    };

    class DialPanelList : public ::testing::TestWithParam<ListCase>
    {
    };

    // 310 px: the header and room for 12 EYE MAP rows or 11 macro rows above the footer.
    TEST_P (DialPanelList, DrawsTheRowsThatFitAndCountsTheHiddenOnes)
    {
        // Of the 310 px, 22 go to the header and 24 to the footer, which leaves 264: 264 / 22 = 12
        // rows or 264 / 24 = 11.
        const auto& c = GetParam();
        const auto list = Panel::listLayout (R (342, 64, 640, 310), c.rows, c.scroll, c.rowHeight);

        EXPECT_EQ (list.header, R (342, 64, 640, 22));
        EXPECT_EQ (list.scroll, c.expectedScroll);
        ASSERT_EQ ((int) list.rows.size(), c.drawn);
        EXPECT_EQ (list.above, c.above);
        EXPECT_EQ (list.below, c.below);

        for (size_t i = 0; i < list.rows.size(); ++i)
            EXPECT_EQ (list.rows[i], R (342, 86 + c.rowHeight * (float) i, 640, c.rowHeight)) << i;

        // The footer has three forms: 30 px right under the header when the list is empty, 24 px
        // below the last drawn row when some rows are hidden above or below, and nothing when all
        // of them are shown.
        if (c.rows == 0)
            EXPECT_EQ (list.footer, R (342, 86, 640, 30));
        else if (c.drawn < c.rows)
            EXPECT_EQ (list.footer, R (342, 86 + c.rowHeight * (float) c.drawn, 640, 24));
        else
            EXPECT_TRUE (list.footer.isEmpty());
    }

    // The scroll limit is the number of rows less those that fit: 30 - 12 = 18, so 25 becomes 18,
    // and 30 - 11 = 19, so 40 becomes 19. In the last case twelve rows of 24 px would just fill
    // the 288 px under the header, but the footer's room is kept free, so eleven are drawn and one
    // is hidden.
    INSTANTIATE_TEST_SUITE_P (DialPanel, DialPanelList,
                              ::testing::Values (ListCase{22, 30, 0, 0, 12, 0, 18}, ListCase{22, 30, 18, 18, 12, 18, 0},
                                                 ListCase{22, 30, 25, 18, 12, 18, 0},
                                                 ListCase{22, 30, -4, 0, 12, 0, 18}, ListCase{22, 5, 3, 0, 5, 0, 0},
                                                 ListCase{22, 0, 0, 0, 0, 0, 0}, ListCase{24, 30, 0, 0, 11, 0, 19},
                                                 ListCase{24, 30, 40, 19, 11, 19, 0},
                                                 ListCase{24, 12, 1, 1, 11, 1, 0}));

    // 40 px less the header leave 18, too few for the footer alone, so no row is drawn. The scroll
    // limit still counts one visible row: 5 - 1 = 4, and a scroll of 3 stands. The remaining 5 - 3
    // = 2 rows count as below.
    TEST (DialPanelLayout, ListWithNoRoomStillShowsOneRowWhenScrolled)
    {
        const auto list = Panel::listLayout (R (0, 0, 300, 40), 5, 3, 22.0f);
        EXPECT_EQ (list.scroll, 3) << "one visible row: four can be hidden above";
        EXPECT_TRUE (list.rows.empty()) << "no room for a row and the footer";
        EXPECT_EQ (list.above, 3);
        EXPECT_EQ (list.below, 2);
    }

    // The name ends at 587, 5 px before the first value column. The three value columns are 90 px
    // each and touch, ending at 862.
    TEST (DialPanelLayout, EyeMapRowHasItsFixedColumns)
    {
        const auto row = Panel::eyeMapRowLayout (R (342, 86, 640, 22));
        EXPECT_EQ (row.name, R (342, 86, 245, 22));
        EXPECT_EQ (row.start, R (592, 86, 90, 22));
        EXPECT_EQ (row.end, R (682, 86, 90, 22));
        EXPECT_EQ (row.now, R (772, 86, 90, 22));
    }

    // The bar runs from 626 to 902 with its centre at 764, so a full amount is 138 px to one side.
    // At -0.5 the fill is 69 px wide and starts at 764 - 69 = 695; at 1.0 it starts at the centre
    // and ends at the bar's right edge.
    TEST (DialPanelLayout, MacroRowSplitsItsWidthAndGrowsTheBarFromTheCentre)
    {
        const R row (342, 100, 640, 24);
        const auto half = Panel::macroRowLayout (row, -0.5f);
        EXPECT_EQ (half.chip, R (344, 104, 54, 16));
        EXPECT_EQ (half.name, R (408, 100, 212, 24));
        EXPECT_EQ (half.bar, R (626, 106, 276, 12));
        EXPECT_EQ (half.fill, R (695, 108, 69, 8)) << "half-way to the left of the centre";
        EXPECT_EQ (half.value, R (908, 100, 52, 24));
        EXPECT_EQ (half.button, R (960, 100, 22, 24));
        EXPECT_EQ (half.plate, R (962, 102, 18, 20));

        EXPECT_EQ (Panel::macroRowLayout (row, 1.0f).fill, R (764, 108, 138, 8));
        EXPECT_EQ (Panel::macroRowLayout (row, 0.0f).fill.getWidth(), 0.0f);
    }

    // The result is start + dx * 0.006 * fine, held within 0 to 1.5 and rounded to hundredths. One
    // pixel from 1.0 gives 1.006, which becomes 1.01. A start of 1.8 is out of range and drops to
    // 1.5 even though the drag goes right.
    TEST (DialPanelMaths, CharacterDragCoversTheRangeIn250Pixels)
    {
        struct Case
        {
            float start, dx, fine;
            double expected;
        };

        for (const auto& c :
             {Case{0.0f, 250.0f, 1.0f, 1.5}, Case{0.0f, 250.0f, 0.2f, 0.3}, Case{1.0f, -100.0f, 1.0f, 0.4},
              Case{1.8f, 2.0f, 1.0f, 1.5}, Case{0.5f, -1000.0f, 1.0f, 0.0}, Case{1.0f, 1.0f, 1.0f, 1.01}})
            EXPECT_EQ (Panel::characterDragValue (c.start, c.dx, c.fine), c.expected) << c.start << " + " << c.dx;
    }

    // The result is start + dx / 120 * fine, held within -1 to 1 and rounded to hundredths, with
    // 0.01 in place of zero. 0.3 - 36.5 / 120 is about -0.004, which rounds to zero and so becomes
    // 0.01, positive although the drag had just passed below zero.
    TEST (DialPanelMaths, MacroDragMovesOnePerHundredTwentyPixelsAndNeverReachesZero)
    {
        struct Case
        {
            float start, dx, fine, expected;
        };

        for (const auto& c :
             {Case{-0.5f, 60.0f, 1.0f, 0.01f}, Case{0.0f, 240.0f, 1.0f, 1.0f}, Case{0.5f, 60.0f, 0.2f, 0.6f},
              Case{-1.0f, -10.0f, 1.0f, -1.0f}, Case{0.3f, -36.5f, 1.0f, 0.01f}, Case{0.25f, 12.0f, 1.0f, 0.35f}})
            EXPECT_FLOAT_EQ (Panel::macroDragAmount (c.start, c.dx, c.fine), c.expected) << c.start << " + " << c.dx;
    }

    // A negative delta moves down the list, a positive one up. Even -0.01 moves a whole row, while
    // zero and NaN leave the place unchanged. The function is not told the number of rows, so it
    // can stop at the top but not at the end; listLayout sets that limit.
    TEST (DialPanelMaths, WheelScrollsWholeRowsAndStopsAtTheTop)
    {
        struct Case
        {
            int scroll;
            float deltaY;
            int expected;
        };

        for (const auto& c : {Case{0, -0.6f, 2}, Case{0, -50.0f / 256.0f, 1}, Case{4, -0.01f, 5}, Case{4, 0.6f, 2},
                              Case{1, 0.6f, 0}, Case{0, 1.0f, 0}, Case{3, 0.0f, 3}, Case{3, std::nanf (""), 3}})
            EXPECT_EQ (Panel::scrollAfterWheel (c.scroll, c.deltaY), c.expected) << c.scroll << ", " << c.deltaY;
    }

    // Labels and properties belong together by index, and the names need not match: on the enhance
    // side the last label is PUNCH and its property is coreGlue.
    TEST (DialPanelTexts, EachSideShowsItsOwnCoresAndTheOtherSidesCharacter)
    {
        const auto destroy = Panel::columnLabels (true);
        const auto enhance = Panel::columnLabels (false);
        EXPECT_EQ (juce::StringArray (destroy.data(), 6).joinIntoString (","),
                   "CHARACTER,DRIVE,FUZZ,FOLD,OTT,GRUNGE EQ");
        EXPECT_EQ (juce::StringArray (enhance.data(), 6).joinIntoString (","),
                   "CHARACTER,CONSOLE,EXCITER,AIR,PRESENCE,PUNCH");

        const auto properties = Panel::columnProperties (false);
        EXPECT_EQ (properties[0].toString(), "core");
        EXPECT_EQ (properties[5].toString(), "coreGlue");
        EXPECT_EQ (Panel::columnProperties (true)[5].toString(), "coreGrunge");

        // The flag names the edited side and the text names the opposite one. The amount is shown
        // as a whole percentage, so 0.354 reads 35%.
        EXPECT_EQ (Panel::otherSceneText (true, 1.0f), "ENHANCE SCENE CHARACTER  100%");
        EXPECT_EQ (Panel::otherSceneText (false, 0.354f), "DESTROY SCENE CHARACTER  35%");
    }

    // Paints a panel on the scenes of the preset a new instance starts on.
    class DialPanelPaint : public testing::UiTest
    {
    protected:
        // No scenes are set here, since some tests need a panel without them. The size has to be
        // given because no host window does it.
        void SetUp() override
        {
            testing::loadDefaultPreset (processor);
            palette.aux = &snapshot;
            panel.setSize (1000, 466);
        }

        // A ValueTree shares its data between copies, so writing to this local one changes the
        // panel's own tab. The hit areas follow at the next paint.
        void showMacros (bool macros)
        {
            auto state = panel.getUiState();
            state.setProperty ("dialTab", macros ? 1 : 0, nullptr);
        }

        // Counts what the last paint left, so a test has to paint after changing tab or scenes.
        int hitsOfKind (int kind) const
        {
            int n = 0;

            for (const auto& area : panel.getHitAreas())
                n += area.kind == kind ? 1 : 0;

            return n;
        }

        KolvaRayProcessor processor;
        ui::ModulationSnapshot snapshot;
        ui::Palette palette;
        Panel panel{&palette, {}};
    };

    TEST_F (DialPanelPaint, TabStateIsPrivateAndStartsOnTheEyeMap)
    {
        EXPECT_TRUE (panel.getUiState().hasType ("DIALUI"));
        EXPECT_FALSE (panel.isMacrosTab());
        // Without a parent the tab state is not part of the engine tree.
        EXPECT_FALSE (panel.getUiState().getParent().isValid());

        showMacros (true);
        EXPECT_TRUE (panel.isMacrosTab());
    }

    TEST_F (DialPanelPaint, PaintsAtTwoSizesOnBothTabsWithAndWithoutScenes)
    {
        // The pass without scenes has to come first, because the scenes stay set once they are
        // given.
        for (const bool withScenes : {false, true})
        {
            if (withScenes)
                panel.setScenes (processor.getScene (0), processor.getScene (1));

            for (const bool macros : {false, true})
            {
                showMacros (macros);

                for (const auto size : {juce::Point<int> (1000, 466), juce::Point<int> (620, 300)})
                {
                    panel.setSize (size.x, size.y);
                    EXPECT_FALSE (isBlank (paintToImage (panel))) << withScenes << macros << size.toString();
                    EXPECT_FALSE (isBlank (paintToImage (panel, 2.0f)));
                }
            }
        }
    }

    // The key is empty until the first paint, and names the size and the scale the background was
    // rendered for. The same size at a scale of 2 therefore has to give a different key.
    TEST_F (DialPanelPaint, BackgroundIsRenderedOncePerSizeAndScale)
    {
        EXPECT_TRUE (panel.getBackgroundKey().isEmpty());
        paintToImage (panel);
        EXPECT_EQ (panel.getBackgroundKey(), "page 1000x466@1.000");
        paintToImage (panel, 2.0f);
        EXPECT_EQ (panel.getBackgroundKey(), "page 1000x466@2.000");
        EXPECT_TRUE (panel.isOpaque()) << "the page under it need not paint";
    }

    TEST_F (DialPanelPaint, CharacterRowsAreInteractiveWithoutScenesAndMacroRowsComeWithThem)
    {
        showMacros (true);
        paintToImage (panel);
        EXPECT_EQ (hitsOfKind (Panel::characterAmount), 6);
        EXPECT_EQ (hitsOfKind (Panel::macroAmount), 0);

        panel.setScenes (processor.getScene (0), processor.getScene (1));
        paintToImage (panel);
        const auto links = (int) ui::macroRows (processor.getScene (0)).size();
        EXPECT_GE (links, 2);
        // Counting one area per link relies on the preset's links all fitting: at this height
        // there is room for 14 macro rows, and rows scrolled out of view have no areas.
        EXPECT_EQ (hitsOfKind (Panel::macroAmount), links);
        EXPECT_EQ (hitsOfKind (Panel::macroRemove), links);

        // Index 6 is the first area after the six character rows. The reference points into the
        // panel's list, so it must not be used after the next paint.
        const auto& first = panel.getHitAreas()[6];
        EXPECT_EQ (first.id.toString(), "c1Input");
        EXPECT_EQ (first.channel, processor.getScene (0).getChildWithName ("MASTER"));
        EXPECT_EQ (first.macroIndex, 0);

        showMacros (false);
        paintToImage (panel);
        EXPECT_EQ ((int) panel.getHitAreas().size(), 6) << "EYE MAP rows take no clicks";
    }

    // The column keeps its order on both sides: core first, then the five cores of the edited
    // side, so an index is enough to compare them.
    TEST_F (DialPanelPaint, ColumnFollowsTheEditedSide)
    {
        panel.setScenes (processor.getScene (0), processor.getScene (1));
        paintToImage (panel);
        EXPECT_EQ (panel.getHitAreas()[1].id.toString(), "coreDrive");

        snapshot.destroySide = false;
        panel.setScenes (processor.getScene (1), processor.getScene (0));
        paintToImage (panel);
        EXPECT_EQ (panel.getHitAreas()[0].id.toString(), "core");
        EXPECT_EQ (panel.getHitAreas()[1].id.toString(), "coreConsole");
        EXPECT_EQ (panel.getHitAreas()[5].id.toString(), "coreGlue");
    }

} // namespace
} // namespace kolvaray
