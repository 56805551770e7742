/*
 * Checks the macro strip without a window, first its layout functions on plain numbers and then
 * the component itself on a real processor. The layout cases fix the geometry in design pixels,
 * the timing and the easing, and the component tests rely on the same figures. The component tests
 * edit the tree, call refresh() and read back which cells show. Animation is driven by handing
 * stepAnimation() made-up times, so no test waits for a clock.
 */
#include "ui/editor/macros/MacroRig.h"

#include "ui/editor/macros/MacroStrip.h"
#include "ui/editor/macros/MacrosButton.h"
#include "ui/toolkit/knob/MacroMenu.h"

#include <cmath>
#include <vector>

namespace kolvaray
{
namespace
{
    namespace strip = ui::macrostrip;
    using testing::isBlank;
    using testing::paintToImage;

    TEST (MacroStripLayout, ShownCountHasRoomForTheAddCellUntilAllEightAreShown)
    {
        const struct
        {
            // The count is the number of set bits among the low eight, plus one for the add cell,
            // but at most 8. 0b1001111 has five bits and gives 6; 127 has seven and gives 8; 255
            // has no macro left to add and stays at 8; the ninth bit of 0x1FF is ignored.
            int mask, count;
        } cases[] = {{0, 1}, {15, 5}, {0b1001111, 6}, {127, 8}, {255, 8}, {0x1FF, 8}};

        for (const auto& c : cases)
            EXPECT_EQ (strip::visibleCount (c.mask), c.count) << c.mask;
    }

    TEST (MacroStripLayout, PopoverSlotsAreCentredOnTheWindowWhateverTheCount)
    {
        const struct
        {
            int count;
            // Slots are 64 wide with a gap of 4. Five of them take 5 * 68 - 4 = 336, so the first
            // starts at 500 - 168 = 332 and the next at 400.
            std::vector<int> lefts;
        } cases[] = {
            {1, {468}}, {2, {434, 502}}, {5, {332, 400, 468, 536, 604}}, {8, {230, 298, 366, 434, 502, 570, 638, 706}}};

        for (const auto& c : cases)
        {
            for (int p = 0; p < c.count; ++p)
            {
                const auto slot = strip::popoverSlot (p, c.count);
                EXPECT_EQ (slot, juce::Rectangle<int> (c.lefts[(size_t) p], 439, 64, 68)) << c.count << " / " << p;
            }

            const auto panel = strip::popoverPanel (c.count);
            // The panel reaches 14 past the slots at either side, 12 above them (439 - 427) and 9
            // below: 12 + 68 + 9 = 89.
            EXPECT_EQ (panel.getX(), c.lefts.front() - 14);
            EXPECT_EQ (panel.getRight(), c.lefts.back() + 64 + 14);
            EXPECT_EQ (panel.getY(), 427);
            EXPECT_EQ (panel.getHeight(), 89);
            EXPECT_NEAR ((double) panel.getCentreX(), 500.0, 1.0);
        }

        EXPECT_EQ (strip::popoverPanel (1).getWidth(), 92);
    }

    TEST (MacroStripLayout, TheStripIsThePanelWithItsMarginOrTheDockedRow)
    {
        // A popover strip adds a margin of 20 all round: five slots make a panel of 336 + 28 = 364
        // by 89, hence 404 by 129. A docked strip has no margin, just 56 per slot.
        EXPECT_EQ (strip::stripBounds (5, true), juce::Rectangle<int> (404, 129));
        EXPECT_EQ (strip::stripBounds (1, true), juce::Rectangle<int> (132, 129));
        EXPECT_EQ (strip::stripBounds (5, false), juce::Rectangle<int> (280, 46));
        EXPECT_EQ (strip::stripBounds (8, false), juce::Rectangle<int> (448, 46));

        // Slots are measured from the strip's corner: 20 + 14 = 34 across and 20 + 12 = 32 down.
        // Slot 4 follows at 34 + 4 * 68 = 306.
        EXPECT_EQ (strip::slotInStrip (0, 5, true), juce::Rectangle<int> (34, 32, 64, 68));
        EXPECT_EQ (strip::slotInStrip (4, 5, true), juce::Rectangle<int> (306, 32, 64, 68));
        EXPECT_EQ (strip::slotInStrip (2, 5, false), juce::Rectangle<int> (112, 0, 56, 46));
    }

    TEST (MacroStripLayout, ThePopoverOpensIn190MsAndClosesIn140Ms)
    {
        const auto framesTo = [] (bool open, double frameSeconds)
        {
            float progress = open ? 0.0f : 1.0f;
            int frames = 0;

            // Compares for equality on purpose: the last step has to land on exactly 0 or 1, or an
            // animation waiting for that value would not end. The limit of 1000 keeps such a
            // failure from hanging the test.
            while (progress != (open ? 1.0f : 0.0f) && frames < 1000)
            {
                progress = strip::advancePopover (progress, open, frameSeconds);
                ++frames;
            }

            return frames;
        };

        // At 16 ms a frame, 190 / 16 = 11.9 rounds up to 12 frames and 140 / 16 = 8.75 to 9. Long
        // frames still need two, because one frame counts for 100 ms at most: even 5 s of closing
        // goes 100 ms, then 40.
        const struct
        {
            bool open;
            double frame;
            int frames;
        } cases[] = {{true, 0.016, 12}, {false, 0.016, 9}, {true, 0.19, 2}, {true, 0.1, 2},
                     {false, 0.08, 2},  {true, 0.5, 2},    {false, 5.0, 2}};

        for (const auto& c : cases)
            EXPECT_EQ (framesTo (c.open, c.frame), c.frames) << (c.open ? "opening" : "closing") << " at " << c.frame;

        // A gap of more than 100 ms advances by 100 ms at most; time running backwards does nothing.
        EXPECT_NEAR (strip::advancePopover (0.0f, true, 0.5), 0.1 / 0.19, 1.0e-6);
        // Closing runs down from 1 by the capped 0.1 s over its own 0.14 s, leaving about 0.286.
        EXPECT_NEAR (strip::advancePopover (1.0f, false, 0.5), 1.0 - 0.1 / 0.14, 1.0e-6);
        EXPECT_FLOAT_EQ (strip::advancePopover (0.3f, true, -1.0), 0.3f);
    }

    TEST (MacroStripLayout, ThePopoverSlidesUpAsItFadesIn)
    {
        const auto panel = strip::popoverPanel (5);
        // Alpha and offset ease out with the cube of what remains: at progress 0.5 that is 0.125,
        // so alpha is 0.875 and the offset 14 * 0.125 = 1.75. At progress 0 the popover counts as
        // visible when it is opening and as hidden when it is closed.
        const struct
        {
            float progress;
            bool open;
            float scale, alpha, dy;
            bool visible;
        } cases[] = {
            {0.0f, false, 1.0f, 0.0f, 14.0f, false}, {0.0f, true, 1.0f, 0.0f, 14.0f, true},
            {0.5f, true, 1.0f, 0.875f, 1.75f, true}, {0.5f, false, 0.72f, 0.875f, 1.75f, true},
            {1.0f, true, 2.0f, 1.0f, 0.0f, true},
        };

        for (const auto& c : cases)
        {
            const auto placed = strip::popoverPlacement (panel, c.progress, c.open, c.scale, 44.0f);
            EXPECT_NEAR (placed.alpha, c.alpha, 1.0e-6f) << c.progress;
            EXPECT_EQ (placed.visible, c.visible) << c.progress;
            EXPECT_FLOAT_EQ (placed.transform.mat00, c.scale);
            EXPECT_FLOAT_EQ (placed.transform.mat11, c.scale);
            // The panel of five starts at 332 - 14 = 318. The margin is taken off before scaling,
            // so that the panel and not the strip's edge lands on the design position; the slide
            // has no part in x.
            EXPECT_NEAR (placed.transform.mat02, (318.0f - 20.0f) * c.scale, 1.0e-3f);
            EXPECT_NEAR (placed.transform.mat12, (427.0f - 20.0f + 44.0f + c.dy) * c.scale, 1.0e-3f);
        }

        const auto docked = strip::dockedPlacement (0.72f);
        EXPECT_TRUE (docked.visible);
        EXPECT_FLOAT_EQ (docked.alpha, 1.0f);
        EXPECT_NEAR (docked.transform.mat02, 256.0f * 0.72f, 1.0e-4f);
        EXPECT_NEAR (docked.transform.mat12, 48.0f * 0.72f, 1.0e-4f);
    }

    class MacroStripTest : public testing::MacroRigTest
    {
    protected:
        ui::Palette palette;

        // The strip keeps hold of the palette and the processor's parameters. Held in a local of
        // the test body, it is gone before TearDown destroys the processor.
        std::unique_ptr<ui::MacroStrip> makeStrip()
        {
            return std::make_unique<ui::MacroStrip> (&palette, processor->parameters, treeGetter());
        }

        // The indexes of the visible cells, left to right, and whether the add cell follows them.
        static std::vector<int> shownCells (const ui::MacroStrip& s)
        {
            std::vector<std::pair<int, int>> byX;

            for (int i = 0; i < 8; ++i)
                if (auto* cell = s.getCell (i); cell != nullptr && cell->isVisible())
                    byX.push_back ({cell->getX(), i});

            // Pairs compare by x first, so this gives the order on screen, which need not follow
            // the macro index.
            std::sort (byX.begin(), byX.end());
            std::vector<int> order;

            for (const auto& entry : byX)
                order.push_back (entry.second);

            return order;
        }
    };

    TEST_F (MacroStripTest, AFreshStateShowsTheFirstFourMacrosAndTheAddCell)
    {
        auto s = makeStrip();
        EXPECT_EQ (shownCells (*s), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ (s->visibleCount(), 5);
        EXPECT_TRUE (s->getAddCell().isVisible());
        // The argument is the index of the macro that the add cell would bring in next, counted
        // from 0: 4 stands for M5.
        EXPECT_EQ (s->getAddCell().getTooltip(), ui::addMacroTooltip (4));
        EXPECT_EQ (s->getAddCell().getX(), 4 * 56) << "docked: after the last shown cell";

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FALSE (s->getCell (i)->hasTargets());
            EXPECT_EQ (s->getCell (i)->getTooltip(), ui::macroCellTooltip (false));
        }

        // Four cells and the add cell, 5 * 56 wide.
        EXPECT_EQ (s->getBounds(), juce::Rectangle<int> (280, 46));
        EXPECT_TRUE (s->isVisible());
    }

    TEST_F (MacroStripTest, LinkedMacrosJoinTheStripAndLeaveWithTheirLastLink)
    {
        auto s = makeStrip();
        // Links count macros from 1, cells from 0: number 7 shows up as cell 6. The link sits in
        // the second scene, so the strip has to look beyond the first.
        const auto mod = link (masterE(), 7, "gain", 0.5);
        s->refresh();

        EXPECT_EQ (shownCells (*s), (std::vector<int>{0, 1, 2, 3, 6}));
        EXPECT_TRUE (s->getCell (6)->hasTargets());
        EXPECT_EQ (s->getCell (6)->getTooltip(), ui::macroCellTooltip (true));
        EXPECT_GT (s->getAddCell().getX(), s->getCell (6)->getX());
        // M7 is shown but M5 is still the lowest one missing, so the offer does not change.
        EXPECT_EQ (s->getAddCell().getTooltip(), ui::addMacroTooltip (4));

        masterE().removeChild (mod, nullptr);
        s->refresh();
        EXPECT_EQ (shownCells (*s), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_FALSE (s->getCell (6)->hasTargets());

        // A macro the user brought in stays when its links go.
        engine().setProperty ("macrosAlive", 15 | (1 << 6), nullptr);
        // Bit 6 is now stored as well, so cell 6 has two reasons to show, and removing the link
        // takes away just one.
        link (masterD(), 7, "mix", 0.5);
        s->refresh();
        masterD().removeChild (masterD().getChildWithName ("MOD"), nullptr);
        s->refresh();
        EXPECT_EQ (shownCells (*s), (std::vector<int>{0, 1, 2, 3, 6}));
    }

    TEST_F (MacroStripTest, TheAddCellBringsInTheLowestMissingMacroWithoutAnUndoStep)
    {
        auto s = makeStrip();
        link (masterD(), 5, "gain", 0.5); // M5 shows through its link, not through "macrosAlive"
        s->refresh();

        s->addMacro();
        // Shown macros count as present whether stored or linked. M5 shows through its link, so
        // the lowest missing one is index 5, and bit 4 stays out of the stored mask.
        EXPECT_EQ (engine()["macrosAlive"], juce::var (15 | (1 << 5)));
        EXPECT_EQ (shownCells (*s), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ (s->getAddCell().getTooltip(), ui::addMacroTooltip (6));
        EXPECT_EQ (undoSteps(), 0);

        s->addMacro();
        // Seven macros are shown here, and the add cell takes the eighth and last slot.
        EXPECT_TRUE (s->getAddCell().isVisible());
        s->addMacro();
        EXPECT_EQ (shownCells (*s), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_FALSE (s->getAddCell().isVisible()) << "all eight are shown";
        EXPECT_EQ (s->visibleCount(), 8);

        const auto stored = engine()["macrosAlive"];
        s->addMacro();
        EXPECT_EQ (engine()["macrosAlive"], stored) << "nothing left to bring in";
    }

    TEST_F (MacroStripTest, AStoredAliveMaskKeepsItsLowEightBits)
    {
        engine().setProperty ("macrosAlive", 0x100 | 0b10000001, nullptr);
        auto s = makeStrip();
        // A stored mask replaces the default of the first four: bits 0 and 7 show two cells, and
        // the ninth bit brings in nothing.
        EXPECT_EQ (shownCells (*s), (std::vector<int>{0, 7}));
        EXPECT_EQ (s->getAddCell().getTooltip(), ui::addMacroTooltip (1));
    }

    TEST_F (MacroStripTest, ThePopoverAnimatesOverSimulatedTime)
    {
        auto s = makeStrip();
        std::vector<bool> reported;
        s->onOpenChanged = [&] (bool open) { reported.push_back (open); };

        s->setPopoverMode (true);
        s->place (0.72f, 44.0f);
        EXPECT_FALSE (s->isVisible()) << "closed";
        EXPECT_TRUE (s->getCell (0)->isLarge());
        EXPECT_TRUE (s->getAddCell().isLarge());
        EXPECT_EQ (s->getBounds(), juce::Rectangle<int> (404, 129));
        EXPECT_EQ (s->getCell (0)->getBounds(), juce::Rectangle<int> (34, 32, 64, 68));

        s->setOpen (true);
        EXPECT_EQ (reported, std::vector<bool>{true});
        EXPECT_TRUE (s->anim.isTimerRunning());
        EXPECT_TRUE (s->isVisible());

        // The simulated clock starts from the time setOpen() noted. Steps are called by hand; no
        // messages are dispatched in the loop, so the timer adds no steps of its own.
        const auto start = s->animLastMs;
        int frames = 0;

        while (s->anim.isTimerRunning() && frames < 100)
            s->stepAnimation (start + 16.0 * ++frames);

        // Covers the case where the loop gave up at its limit, so that a failing test leaves no
        // timer running.
        s->anim.stopTimer();
        EXPECT_EQ (frames, 12);
        EXPECT_FLOAT_EQ (s->progress, 1.0f);
        EXPECT_FLOAT_EQ (s->getAlpha(), 1.0f);
        // The strip's top is the panel's 427 less the margin of 20, that is 407, plus the offset
        // of 44 given to place(), all scaled.
        EXPECT_NEAR (s->getTransform().mat12, (407.0f + 44.0f) * 0.72f, 1.0e-3f);

        s->setOpen (true);
        EXPECT_EQ (reported.size(), 1u) << "no change, no report";

        s->setOpen (false);
        const auto closing = s->animLastMs;
        // Progress is linear in time and the easing comes later: 70 of 140 ms is half way.
        s->stepAnimation (closing + 70.0);
        EXPECT_NEAR (s->progress, 0.5f, 1.0e-3f);
        EXPECT_TRUE (s->isVisible()) << "still fading out";
        s->stepAnimation (closing + 1000.0); // a long gap advances by 100 ms
        EXPECT_FLOAT_EQ (s->progress, 0.0f);
        EXPECT_FALSE (s->anim.isTimerRunning());
        EXPECT_FALSE (s->isVisible());
        EXPECT_EQ (reported, (std::vector<bool>{true, false}));
    }

    TEST_F (MacroStripTest, SwitchingModesEndsTheAnimationAndPlacesTheStripAgain)
    {
        auto s = makeStrip();
        s->setPopoverMode (true);
        s->place (1.0f, 44.0f);
        s->setOpen (true);
        ASSERT_TRUE (s->anim.isTimerRunning());

        // The mode changes in mid-animation. Progress has to jump to the end it was heading for,
        // as no later step would bring it there.
        s->setPopoverMode (false);
        EXPECT_FALSE (s->anim.isTimerRunning());
        EXPECT_FLOAT_EQ (s->progress, 1.0f);
        EXPECT_FALSE (s->getCell (0)->isLarge());
        EXPECT_EQ (s->getBounds(), juce::Rectangle<int> (280, 46));
        EXPECT_TRUE (s->isVisible());
        EXPECT_FLOAT_EQ (s->getTransform().mat02, 256.0f);

        s->setOpen (false);
        EXPECT_FLOAT_EQ (s->progress, 0.0f) << "docked: no animation";
        EXPECT_FALSE (s->anim.isTimerRunning());
        EXPECT_TRUE (s->isVisible()) << "the docked row always shows";

        // The closed state was kept while docked, so the popover comes back hidden and without an
        // animation.
        s->setPopoverMode (true);
        EXPECT_FLOAT_EQ (s->progress, 0.0f);
        EXPECT_FALSE (s->isVisible());
    }

    TEST_F (MacroStripTest, OnlyTheOpenPopoversPanelTakesClicks)
    {
        auto s = makeStrip();
        EXPECT_TRUE (s->hitTest (1, 1)) << "docked";

        s->setPopoverMode (true);
        // In a strip of 404 by 129 the panel covers x from 20 up to 384 and y from 20 up to 109.
        // The right and bottom edges are outside, which is why x = 384 is refused below.
        const juce::Point<int> inside{200, 60}, margin{10, 60}, below{200, 125};
        EXPECT_FALSE (s->hitTest (inside.x, inside.y)) << "closed";

        s->setOpen (true);
        // No step has run yet: the panel takes clicks from the moment it is opened, not from when
        // it has faded in.
        s->anim.stopTimer();
        EXPECT_TRUE (s->hitTest (inside.x, inside.y));
        EXPECT_TRUE (s->hitTest (20, 20));
        EXPECT_FALSE (s->hitTest (margin.x, margin.y));
        EXPECT_FALSE (s->hitTest (below.x, below.y));
        EXPECT_FALSE (s->hitTest (384, 60));
    }

    TEST_F (MacroStripTest, ThePopoversPanelIsRenderedOncePerSizeAccentAndScale)
    {
        auto s = makeStrip();
        s->setPopoverMode (true);

        // Painted twice to show that the second paint reuses the picture. The key holds what the
        // picture depends on: size, accent colour and scale.
        paintToImage (*s);
        paintToImage (*s);
        EXPECT_EQ (s->getPanelRenders(), 1);
        EXPECT_EQ (s->getPanelKey().toString(), "404x129 ffeef4ff @1");

        // The strip reads the palette through a pointer, so it has to notice the new colour by
        // itself at the next paint.
        palette.ice = juce::Colour (0xFFFF2D3E);
        paintToImage (*s);
        paintToImage (*s);
        EXPECT_EQ (s->getPanelRenders(), 2) << "a new eye tint";

        paintToImage (*s, 2.0f);
        EXPECT_EQ (s->getPanelRenders(), 3);
        EXPECT_EQ (s->getPanelKey().toString(), "404x129 ffff2d3e @2");

        s->addMacro();
        paintToImage (*s, 2.0f);
        EXPECT_EQ (s->getPanelRenders(), 4) << "one more slot";
        // One more slot widens the strip by 64 and its gap of 4.
        EXPECT_EQ (s->getPanelKey().width, 404 + 68);
    }

    TEST_F (MacroStripTest, StripAndButtonPaintAtTwoSizes)
    {
        auto s = makeStrip();
        link (masterD(), 2, "gain", 0.5);
        macroParameter (1).setValueNotifyingHost (0.4f);
        s->refresh();

        for (const bool popover : {false, true})
        {
            s->setPopoverMode (popover);

            for (const float scale : {1.0f, 2.0f})
            {
                // Names the mode and the scale in a failure message, as the check below is the
                // same line for all four passes.
                SCOPED_TRACE (juce::String (popover ? "popover" : "docked") + " x" + juce::String (scale));
                EXPECT_FALSE (isBlank (paintToImage (*s, scale)));
            }
        }

        ui::MacrosButton button (&palette);
        button.setSize (80, 26);
        EXPECT_EQ (button.getTooltip(), "MACROS: show or hide the eight macro knobs M1-M8. They stay automatable "
                                        "while hidden. Click anywhere else, or press Esc, to close.");

        for (const bool lit : {false, true})
        {
            button.setLit (lit);
            EXPECT_EQ (button.isLit(), lit);

            for (const float scale : {1.0f, 2.5f})
                EXPECT_FALSE (isBlank (paintToImage (button, scale))) << lit << " x" << scale;
        }
    }

} // namespace
} // namespace kolvaray
