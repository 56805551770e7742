/*
 * Drives the macro strip with a pointer inside a desktop window, to check which component takes a
 * press and what follows from it. The window stacks a press-counting page under the strip and the
 * button, so a press that the strip lets through shows up in the page's count. Button and strip
 * are joined by callbacks in a loop: a click toggles the strip, and the strip's report lights the
 * button.
 */
#include "ui/editor/macros/MacroRig.h"

#include "ui/editor/macros/MacroStrip.h"
#include "ui/editor/macros/MacrosButton.h"

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::dispatchPendingMessages;
    using testing::Pointer;

    // Counts the presses that reach the page under the strip.
    struct Page : juce::Component
    {
        int presses = 0;
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
    };

    // The window at its design size, wired as the editor wires the strip and the MACROS button.
    struct Window : juce::Component, juce::DragAndDropContainer
    {
        Window (const ui::Palette& palette, juce::AudioProcessorValueTreeState& state,
                std::function<juce::ValueTree()> getTree)
            : strip (&palette, state, std::move (getTree)), button (&palette)
        {
            // The page is added first and so lies at the back; presses reach it where the strip
            // and the button decline them.
            addAndMakeVisible (page);
            addAndMakeVisible (strip);
            addAndMakeVisible (button);
            page.setBounds (0, 0, 1000, 620);
            button.setBounds (120, 579, 80, 26);
            button.onClick = [this] { strip.setOpen (!strip.open); };
            // The button is lit by the strip's report, not by its own click, so it also follows a
            // strip opened by openNow().
            strip.onOpenChanged = [this] (bool open) { button.setLit (open); };
            strip.setPopoverMode (true);
            strip.place (1.0f, 44.0f);
        }

        // The end of the opening animation, at once.
        void openNow()
        {
            strip.setOpen (true);
            // One step advances by 100 ms at most and opening takes 190 ms, so two steps are
            // needed: 100 ms, then the remaining 90. animLastMs moves with each step and is
            // therefore read again.
            strip.stepAnimation (strip.animLastMs + 1000.0);
            strip.stepAnimation (strip.animLastMs + 1000.0);
            ASSERT_FLOAT_EQ (strip.progress, 1.0f);
        }

        Page page;
        ui::MacroStrip strip;
        ui::MacrosButton button;
    };

    class MacroStripDesktop : public testing::MacroRigTest
    {
    protected:
        void SetUp() override
        {
            MacroRigTest::SetUp();
            window = std::make_unique<Window> (palette, processor->parameters, treeGetter());
            host = std::make_unique<DesktopHost> (*window, 1000, 620);
        }

        void TearDown() override
        {
            // Reverse order of SetUp: the host refers to the window, and the window's strip to the
            // processor's parameters, which the base class destroys last.
            host.reset();
            window.reset();
            MacroRigTest::TearDown();
        }

        ui::MacroStrip& strip() { return window->strip; }

        ui::Palette palette;
        std::unique_ptr<Window> window;
        std::unique_ptr<DesktopHost> host;
    };

    TEST_F (MacroStripDesktop, TheButtonOpensAndClosesTheStrip)
    {
        Pointer pointer (window->button);
        const auto centre = window->button.getLocalBounds().getCentre().toFloat();

        pointer.click (centre);
        EXPECT_TRUE (strip().open);
        EXPECT_TRUE (window->button.isLit());
        EXPECT_TRUE (strip().anim.isTimerRunning());
        EXPECT_TRUE (strip().isVisible());

        // The opening animation has not finished here; the second click must close the strip all
        // the same.
        pointer.click (centre);
        EXPECT_FALSE (strip().open);
        EXPECT_FALSE (window->button.isLit());

        // A press that leaves the button before its release does nothing.
        pointer.down (centre);
        pointer.dragTo (centre + juce::Point<float> (0.0f, -60.0f));
        pointer.up();
        EXPECT_FALSE (strip().open);
        EXPECT_EQ (window->page.presses, 0);
    }

    TEST_F (MacroStripDesktop, ClicksPassThroughTheClosedPopoverAndTheMarginOfTheOpenOne)
    {
        Pointer pointer (strip());
        // Taken in the strip's own coordinates and reused below with the popover open, so the same
        // spot is tried in both states.
        const auto onCell = strip().getCell (0)->getBounds().getCentre().toFloat();

        pointer.click (onCell);
        EXPECT_EQ (window->page.presses, 1) << "closed";

        window->openNow();
        // The margin is 20 wide, so x = 8 lies inside the strip's bounds but outside its panel.
        pointer.click ({8.0f, onCell.y});
        EXPECT_EQ (window->page.presses, 2) << "the shadow's margin";

        processor->undoManager.clearUndoHistory();
        pointer.click (onCell);
        EXPECT_EQ (window->page.presses, 2) << "the open panel takes it";
    }

    TEST_F (MacroStripDesktop, TheAddCellBringsANewMacroToLife)
    {
        window->openNow();
        auto& add = strip().getAddCell();
        ASSERT_TRUE (add.isVisible());
        EXPECT_EQ (add.getTooltip(), ui::addMacroTooltip (4));

        Pointer pointer (add);
        pointer.click (add.getLocalBounds().getCentre().toFloat());
        // 31 is the starting mask 15 (M1 to M4) with bit 4 added for M5.
        EXPECT_EQ (engine()["macrosAlive"], juce::var (31));
        EXPECT_TRUE (strip().getCell (4)->isVisible());
        // Five macros and the add cell.
        EXPECT_EQ (strip().visibleCount(), 6);
        EXPECT_EQ (undoSteps(), 0) << "bringing a macro in is no undo step";
        EXPECT_EQ (add.getTooltip(), ui::addMacroTooltip (5));
        EXPECT_GT (add.getX(), strip().getCell (4)->getX());

        // The wider panel stays centred on the window.
        const auto panel = strip().getLocalBounds().reduced (ui::macrostrip::margin);
        // The strip is positioned by its transform, so the local centre has to be mapped through
        // it to get window coordinates.
        const auto centre = panel.getCentre().toFloat().transformedBy (strip().getTransform());
        EXPECT_NEAR (centre.x, 500.0f, 1.0f);
    }

    TEST_F (MacroStripDesktop, TheDialOfAShownCellDrivesItsMacro)
    {
        window->openNow();
        auto* cell = strip().getCell (1);
        ASSERT_TRUE (cell->isLarge());
        Pointer pointer (*cell);
        const auto dial = cell->layout().centre;

        // Thirty pixels upwards raise the value by 0.2 from the 0 that SetUp left, and the whole
        // gesture makes a single undo step.
        pointer.drag (dial, dial + juce::Point<float> (0.0f, -30.0f));
        EXPECT_NEAR (macroValue (1), 0.2f, 1.0e-5f);
        EXPECT_EQ (undoSteps(), 1);
    }

} // namespace
} // namespace kolvaray
