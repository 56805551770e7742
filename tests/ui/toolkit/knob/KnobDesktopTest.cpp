/*
 * Drives a real Knob with simulated presses, drags, wheel notches, menu picks and drops, then
 * reads the result from the processor's MASTER tree. The fixture binds the knob to that tree and
 * offers helpers that write a starting state without leaving an undo step, so the history counts
 * what the gesture did. A typical test shows the knob on a DesktopHost, binds it, presets a
 * property, makes the gesture, checks the property and then undoes it. Presets must come before
 * the gesture, because they clear the history.
 */
#include "ui/UiHarness.h"

#include "processor/KolvaRayProcessor.h"
#include "ui/toolkit/knob/Knob.h"
#include "ui/toolkit/knob/MacroMenu.h"

#include <cmath>
#include <vector>

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::dispatchPendingMessages;
    using testing::Pointer;
    using M = juce::ModifierKeys;

    // Keeps child order, so a link appended earlier comes earlier. A juce::ValueTree is a shared
    // handle: the entries show later edits to their amounts, but the vector does not gain or lose
    // links, so call this again after links are added or removed.
    std::vector<juce::ValueTree> linksOf (const juce::ValueTree& channel, const juce::String& id)
    {
        std::vector<juce::ValueTree> links;

        for (const auto& child : channel)
            if (child.hasType ("MOD") && child["id"].toString() == id)
                links.push_back (child);

        return links;
    }

    // A knob on the MASTER of a real processor, so that every edit meets the processor's own undo session.
    // DISTORT 7 is in no chain of the preset the processor starts on: its properties begin absent.
    class KnobDesktop : public testing::UiTest
    {
    protected:
        // Members are built in this order and destroyed in reverse. The palette keeps the address
        // of the snapshot, the knob is given the address of the palette, and the pointer is given
        // the knob, so none of them may move above what it refers to.
        KolvaRayProcessor processor;
        juce::ValueTree channel = processor.getScene (0).getChildWithName ("MASTER");
        ui::ModulationSnapshot snapshot;
        ui::Palette palette = paletteWith (snapshot);
        ui::Knob knob{&palette};
        Pointer pointer{knob}; // one clock for all presses on the knob: later presses never make double-clicks
        // Counts the calls of knob.onChange. A new fixture starts it at 0 for each test, and the
        // drop test sets it back for each case.
        int changes = 0;

        static ui::Palette paletteWith (const ui::ModulationSnapshot& s)
        {
            ui::Palette p;
            p.aux = &s;
            return p;
        }

        void SetUp() override
        {
            // A failure here ends the set-up and skips the test body, so the tests need not check
            // the tree again.
            ASSERT_TRUE (channel.isValid());
            dispatchPendingMessages();
            // Cleared after the queue has run, so that edits made by queued messages are dropped
            // too and a test starts at zero steps.
            processor.undoManager.clearUndoHistory();
            knob.onChange = [this] { ++changes; };
        }

        // Runs after the test body, when the test's DesktopHost is already gone but the knob and
        // the processor still exist for a menu that closes now.
        void TearDown() override { testing::dismissMenus(); }

        // TONE: -1..1, does not follow the eye. DRIVE: 0..48, follows the eye, starts at 0.
        void bindTone() { bind ("TONE", "d7Tone", -1.0f, 1.0f, 0.0f); }
        void bindDrive() { bind ("DRIVE", "d7Drive", 0.0f, 48.0f, 12.0f); }

        // The id names the value's property. The tests find the start under id + "_s", the follow
        // flag under id + "_f" and the links as MOD children holding the same id.
        void bind (const char* label, const char* id, float low, float high, float defaultValue)
        {
            knob.setup (label, id, low, high, defaultValue, 1.0f, "", 2);
            knob.setState (channel);
        }

        // A value written as the processor's state would hold it, outside the undo history.
        void preset (const char* property, juce::var value)
        {
            channel.setProperty (property, value, nullptr);
            // Steps from an earlier case go as well, so a preset in the middle of a test restarts
            // the count. Between a gesture and undoSteps() it would hide what the gesture
            // recorded.
            processor.undoManager.clearUndoHistory();
        }

        // macroNumber counts from 1, while ringOfMacro and macroRingAt count from 0: number 5 here
        // is macro 4 there. The link goes last among the children, so the order of calls sets its
        // index in linksOf.
        void presetLink (int macroNumber, const char* id, double amount)
        {
            juce::ValueTree mod ("MOD");
            mod.setProperty ("m", macroNumber, nullptr);
            mod.setProperty ("id", id, nullptr);
            mod.setProperty ("amt", amount, nullptr);
            channel.appendChild (mod, nullptr);
            processor.undoManager.clearUndoHistory();
        }

        // Counts the transactions that can be undone, not single property edits: a reset that
        // touches five things is still one. Each undo lowers it by one.
        int undoSteps() const { return processor.undoManager.getUndoDescriptions().size(); }

        // One undo step, and undoing it puts the property back as it was.
        void expectOneUndoStepRestoring (const char* property, const juce::var& before)
        {
            EXPECT_EQ (undoSteps(), 1);
            processor.undoManager.undo();
            EXPECT_EQ (channel[property], before) << property;
            // An absent property reads as a void var, so the comparison above cannot tell absent
            // from present but void. With before = {} this line demands that the undo removes the
            // property again.
            EXPECT_EQ (channel.hasProperty (property), !before.isVoid()) << property;
        }

        // In the knob's own coordinates, which are what its pointer takes.
        juce::Point<float> centre() const { return knob.getFace().getCentre(); }

        void openMenu() { pointer.rightClick (centre()); }

        // The texts run from the outer menu inwards, such as {"Assign to macro", "WARP"}. A failed
        // ASSERT leaves this helper but not the test, so the checks after the call still run.
        void pick (std::initializer_list<const char*> path)
        {
            for (const auto* text : path)
                ASSERT_TRUE (testing::pickMenuItem (text)) << text;

            // Runs the queue so that the effect of the pick is in the tree before the caller reads
            // it.
            dispatchPendingMessages();
        }

        // Looks at the first entry with exactly this text. A missing entry is reported by name,
        // which sets it apart from one that is there in the wrong state.
        bool entryIs (const char* text, bool ticked, bool enabled = true)
        {
            for (const auto& e : testing::shownMenuEntries())
                if (e.text == text)
                    return e.ticked == ticked && e.enabled == enabled;

            ADD_FAILURE() << "no entry " << text;
            return false;
        }
    };

    TEST_F (KnobDesktop, DragsChangeTheValueByTheirDistanceAsOneUndoStep)
    {
        // The whole travel takes 280 px. 56 px is a fifth of it, and a fifth of the 2.0 wide range
        // is 0.4; 28 px down gives -0.2. With Shift or Ctrl the same 56 px gives 0.4 / 5 = 0.08.
        const struct
        {
            const char* name;
            int mods;
            float pixelsUp, change;
        } cases[] = {
            {"56 px up: a fifth of the travel", 0, 56.0f, 0.4f},
            {"down lowers", 0, -28.0f, -0.2f},
            {"Shift: five times finer", M::shiftModifier, 56.0f, 0.08f},
            {"Ctrl: five times finer", M::ctrlModifier, 56.0f, 0.08f},
        };

        DesktopHost host (knob, 60, 84);
        bindTone();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            preset ("d7Tone", 0.1);
            const auto from = centre();
            // Screen y grows downwards, so pixels up are subtracted.
            pointer.drag (from, from.translated (0.0f, -c.pixelsUp), M (c.mods), 5);
            EXPECT_NEAR ((double) channel["d7Tone"], 0.1 + c.change, 1.0e-5);
            expectOneUndoStepRestoring ("d7Tone", 0.1);
        }

        // How often a drag reports is left open; it must report at least once.
        EXPECT_GT (changes, 0);
    }

    TEST_F (KnobDesktop, ABarStyleKnobDragsSideways)
    {
        DesktopHost host (knob, 160, 30);
        bind ("GAIN", "gain", -36.0f, 36.0f, 0.0f);
        knob.setBarStyle (true);
        preset ("gain", 0.0);

        pointer.drag ({40.0f, 10.0f}, {54.0f, 60.0f}); // 14 px right, and down, which counts for nothing
        // A bar covers its range in 140 px, half the distance of a round knob: 14 / 140 of the 72
        // wide range is 7.2.
        EXPECT_NEAR ((double) channel["gain"], 7.2, 1.0e-4);
        expectOneUndoStepRestoring ("gain", 0.0);
    }

    TEST_F (KnobDesktop, OneWheelNotchIsOneStep)
    {
        DesktopHost host (knob, 60, 84);
        bindTone();
        preset ("d7Tone", 0.0);

        pointer.wheel (centre(), 1);
        // The range is 2.0 wide and a wheel movement of 1.0 is worth 0.05 of it; one notch scales
        // that by Pointer::notch.
        EXPECT_NEAR ((double) channel["d7Tone"], 2.0 * Pointer::notch * 0.05, 1.0e-5);
        expectOneUndoStepRestoring ("d7Tone", 0.0);

        // A stepped knob moves one step per notch and stays on its last step.
        knob.setDiscreteValues ({-1.0f, 0.0f, 0.5f, 1.0f},
                                [] (float v) {
                                    // Gives the index of a value in the list above, or -1 for a
                                    // value that is not in it. Comparing with == works because
                                    // these four values are exact in a float.
                                    return v == -1.0f ? 0 : v == 0.0f ? 1 : v == 0.5f ? 2 : v == 1.0f ? 3 : -1;
                                });
        // The undo above left the value at 0.0, index 1. One notch leads to index 2, which is 0.5,
        // although the gaps between the steps differ.
        pointer.wheel (centre(), 1);
        EXPECT_EQ (channel["d7Tone"], juce::var (0.5));
        pointer.wheel (centre(), 1);
        // This notch finds the knob already on 1.0. Had it been counted past the end, the notch
        // down below would not reach 0.5.
        pointer.wheel (centre(), 1);
        EXPECT_EQ (channel["d7Tone"], juce::var (1.0));
        pointer.wheel (centre(), -1);
        EXPECT_EQ (channel["d7Tone"], juce::var (0.5));
    }

    TEST_F (KnobDesktop, ADoubleClickRestoresTheDefault)
    {
        DesktopHost host (knob, 60, 84);
        // A default away from the middle and from both ends, so that a reset to 0 or to a limit
        // would be noticed.
        bind ("TONE", "d7Tone", -1.0f, 1.0f, 0.25f);
        preset ("d7Tone", -0.6);

        pointer.doubleClick (centre());
        EXPECT_EQ (channel["d7Tone"], juce::var (0.25));
        // Two presses, yet one step: the first click may not leave a step of its own.
        expectOneUndoStepRestoring ("d7Tone", -0.6);
    }

    TEST_F (KnobDesktop, TheStartDotIsGrabbedWithoutAlt)
    {
        DesktopHost host (knob, 60, 84);
        bindDrive();
        preset ("d7Drive", 24.0);

        // DRIVE has no start of its own here, so the dot stands at the default start of 0, apart
        // from the value at 24.
        const auto dot = knob.startDotPosition();
        EXPECT_NEAR (dot.getDistanceFrom (centre()), knob.rimRadius(), 1.0e-3f);

        pointer.drag (dot.translated (2.0f, 2.0f), dot.translated (2.0f, -26.0f)); // inside the 7 px ring
        // 28 px up is a tenth of the 280 px travel, and a tenth of 48 is 4.8, counted from the
        // start of 0. The press lies about 2.8 px off the dot, and that offset adds nothing.
        EXPECT_NEAR ((double) channel["d7Drive_s"], 4.8, 1.0e-4);
        EXPECT_EQ (channel["d7Drive"], juce::var (24.0)) << "the value stays";
        EXPECT_FLOAT_EQ (knob.getStartValue(), 4.8f);
        // The empty var says that the start was absent before the drag, so the undo must remove
        // it.
        expectOneUndoStepRestoring ("d7Drive_s", {});
    }

    TEST_F (KnobDesktop, TheValueLineShowsTheStartWhileItIsDragged)
    {
        DesktopHost host (knob, 60, 84);
        // Bound by hand for the sake of the last two arguments, the unit and the number of
        // decimals, which shape the text "24.0 dB".
        knob.setup ("DRIVE", "d7Drive", 0.0f, 48.0f, 12.0f, 1.0f, " dB", 1);
        knob.setState (channel);
        preset ("d7Drive", 24.0);
        EXPECT_EQ (knob.valueLineText(), "24.0 dB");

        const auto dot = knob.startDotPosition();
        // Pressed and moved in separate calls, so that the text can be read while the button is
        // still down.
        pointer.down (dot);
        pointer.dragTo (dot.translated (0.0f, -28.0f));
        EXPECT_EQ (knob.valueLineText(), "START 4.8 dB");

        // The release must repaint: the knob has no mouse-up handler of its own.
        int repaints = 0;
        // Stands in for the knob's cached image and counts invalidations, which is how a repaint
        // request shows up without painting. Both methods return true, as the count is above 0
        // after the increment, so JUCE goes on to invalidate the peer too.
        struct Spy : juce::CachedComponentImage
        {
            int& count;
            explicit Spy (int& c) : count (c) {}
            void paint (juce::Graphics&) override {}
            bool invalidateAll() override { return ++count > 0; }
            bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
            void releaseResources() override {}
        };
        // Installed after the drag, so the moves before it do not count and the release must cause
        // the repaint. The knob takes ownership of the Spy.
        knob.setCachedComponentImage (new Spy (repaints));
        pointer.up();
        EXPECT_EQ (knob.valueLineText(), "24.0 dB");
        EXPECT_GT (repaints, 0);
        // Deletes the Spy while the counter it refers to still exists. The knob outlives this test
        // body, and a Spy left behind would write to a dead local.
        knob.setCachedComponentImage (nullptr);
    }

    TEST_F (KnobDesktop, AltOrShiftAltGrabsTheStartAnywhereOnTheFace)
    {
        // 28 px is a tenth of the travel, 4.8 of 48. The start rises from 0 to 4.8, or to 4.8 / 5
        // = 0.96 when fine; without keys the value goes from 24 to 28.8.
        const struct
        {
            const char* name;
            int mods;
            const char* property;
            double after;
        } cases[] = {
            {"Alt", M::altModifier, "d7Drive_s", 4.8},
            {"Shift+Alt, Shift held: fine", M::shiftModifier | M::altModifier, "d7Drive_s", 0.96},
            {"Ctrl+Alt, Ctrl held: fine", M::ctrlModifier | M::altModifier, "d7Drive_s", 0.96},
            {"no keys: the value", 0, "d7Drive", 28.8},
        };

        DesktopHost host (knob, 60, 84);
        bindDrive();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            preset ("d7Drive", 24.0);
            pointer.drag (centre(), centre().translated (0.0f, -28.0f), M (c.mods));
            EXPECT_NEAR ((double) channel[c.property], c.after, 1.0e-4);
            EXPECT_EQ (undoSteps(), 1);
            processor.undoManager.undo();
            // Holds in the last case as well, where the drag moved the value and no start was ever
            // written.
            EXPECT_FALSE (channel.hasProperty ("d7Drive_s"));
            EXPECT_EQ (channel["d7Drive"], juce::var (24.0));
        }
    }

    TEST_F (KnobDesktop, ADoubleClickOnTheStartDotResetsTheStart)
    {
        DesktopHost host (knob, 60, 84);
        bindDrive();
        preset ("d7Drive", 24.0);
        preset ("d7Drive_s", 12.0);

        // The dot is asked for after both presets, since it has moved to the start of 12. A
        // double-click on the face would reset the value instead.
        pointer.doubleClick (knob.startDotPosition());
        EXPECT_FALSE (channel.hasProperty ("d7Drive_s")) << "DRIVE follows by default: its default start applies";
        EXPECT_EQ (channel["d7Drive"], juce::var (24.0));
        expectOneUndoStepRestoring ("d7Drive_s", 12.0);
    }

    TEST_F (KnobDesktop, AMacroRingDragsItsAmount)
    {
        // The drag starts at -0.5, and 280 px covers the 2.0 from -1 to 1. 70 px adds 0.5 and
        // would give 0, but 0.01 is kept instead, so the link stays. 140 px adds 1.0 and gives
        // 0.5. 280 px would reach 1.5 and stops at 1.0; 200 px down stops at -1.0.
        const struct
        {
            float pixelsUp;
            double amount;
        } cases[] = {{70.0f, 0.01}, {140.0f, 0.5}, {280.0f, 1.0}, {-200.0f, -1.0}};

        DesktopHost host (knob, 80, 110);
        bindDrive();
        presetLink (2, "d7Drive", 0.3);
        presetLink (5, "d7Drive", -0.5); // the second ring

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.pixelsUp);
            const auto ring = ui::macroRingRadius (knob.rimRadius(), knob.ringOfMacro (4));
            const auto onRing = centre().translated (0.0f, -ring);
            // Makes sure the press will land on the ring of macro 5, index 4, before a drag is
            // judged by its result.
            ASSERT_EQ (knob.macroRingAt (onRing), 4);

            pointer.drag (onRing, onRing.translated (0.0f, -c.pixelsUp), {}, 7);
            const auto links = linksOf (channel, "d7Drive");
            // Also guards the indexing below: links[1] is the second link that was preset.
            ASSERT_EQ (links.size(), 2u) << "still one child per pair";
            EXPECT_NEAR ((double) links[1]["amt"], c.amount, 1.0e-6);
            EXPECT_NEAR ((double) links[0]["amt"], 0.3, 1.0e-6) << "the other ring keeps its amount";
            EXPECT_EQ (undoSteps(), 1);
            processor.undoManager.undo();
            EXPECT_NEAR ((double) linksOf (channel, "d7Drive")[1]["amt"], -0.5, 1.0e-6);
            processor.undoManager.clearUndoHistory();
        }
    }

    TEST_F (KnobDesktop, TheMenuOfALinkableKnob)
    {
        DesktopHost host (knob, 60, 84);
        bindDrive();
        // This link is what brings the "M3 amount" entry into the list below.
        presetLink (3, "d7Drive", 0.5);

        openMenu();
        ASSERT_NE (testing::shownMenu(), nullptr);
        std::vector<juce::String> texts;

        for (const auto& e : testing::shownMenuEntries())
            if (e.text.isNotEmpty()) // separators
                texts.push_back (e.text);

        EXPECT_EQ (texts, (std::vector<juce::String>{"Follow the eye", "Start at neutral", "Start = end (static)",
                                                     "Assign to macro", "M3 amount", "Reset knob"}));
        // No follow flag has been written, so the tick shows the default of this parameter.
        EXPECT_TRUE (entryIs ("Follow the eye", true));
        EXPECT_TRUE (entryIs ("Start at neutral", false));

        testing::dismissMenus();
        dispatchPendingMessages();
        EXPECT_EQ (undoSteps(), 0) << "a dismissed menu changes nothing";

        // Not following: the start items are greyed out.
        preset ("d7Drive_f", false);
        openMenu();
        EXPECT_TRUE (entryIs ("Follow the eye", false));
        EXPECT_TRUE (entryIs ("Start at neutral", false, false));
        EXPECT_TRUE (entryIs ("Start = end (static)", false, false));
    }

    TEST_F (KnobDesktop, AKnobWithoutCatalogueIndexOffersOnlyReset)
    {
        DesktopHost host (knob, 60, 84);
        // The id has no entry in the catalogue, so the index below is -1 and the menu offers
        // neither follow, start nor macro entries.
        bind ("ALGO", "d7Algo", 0.0f, 43.0f, 0.0f);
        preset ("d7Algo", 5.0);
        EXPECT_EQ (knob.getCatalogueIndex(), -1);

        openMenu();
        const auto entries = testing::shownMenuEntries();
        // Stops the test before entries[0] is read from an empty list.
        ASSERT_EQ (entries.size(), 1u);
        EXPECT_EQ (entries[0].text, "Reset knob");
        pick ({"Reset knob"});
        EXPECT_EQ (channel["d7Algo"], juce::var (0.0));
        expectOneUndoStepRestoring ("d7Algo", 5.0);
    }

    TEST_F (KnobDesktop, FollowAndStartItems)
    {
        DesktopHost host (knob, 60, 84);
        bindDrive();
        preset ("d7Drive", 30.0);

        openMenu();
        pick ({"Follow the eye"});
        EXPECT_EQ (channel["d7Drive_f"], juce::var (false));
        expectOneUndoStepRestoring ("d7Drive_f", {});

        // Empties the redo side too, so that the next pick is counted alone.
        processor.undoManager.clearUndoHistory();
        openMenu();
        pick ({"Start = end (static)"});
        // The start takes over the current value, 30. With both ends equal there is nothing to
        // move between, hence no arc.
        EXPECT_EQ (channel["d7Drive_s"], juce::var (30.0));
        EXPECT_FALSE (knob.linkView().moving) << "the rim shows no arc";
        EXPECT_EQ (undoSteps(), 1);

        processor.undoManager.clearUndoHistory();
        openMenu();
        // The start is still 30 from the pick before, which was not undone. That gives this pick
        // something to clear and the undo something to bring back.
        pick ({"Start at neutral"});
        expectOneUndoStepRestoring ("d7Drive_s", 30.0);
        // One report for each of the three picks; the undos in between add none.
        EXPECT_EQ (changes, 3);
    }

    TEST_F (KnobDesktop, AssignInvertAndRemoveMacros)
    {
        DesktopHost host (knob, 60, 84);
        bindDrive();
        // Index 2 belongs to macro number 3, as the "m" of the new link shows. The palette points
        // at this snapshot, so the name can change after the knob was built.
        snapshot.macroNames[2] = "WARP";

        openMenu();
        pick ({"Assign to macro", "WARP"});
        auto links = linksOf (channel, "d7Drive");
        ASSERT_EQ (links.size(), 1u);
        EXPECT_EQ (links[0]["m"], juce::var (3));
        EXPECT_EQ (links[0]["amt"], juce::var (0.5));
        EXPECT_EQ (undoSteps(), 1);
        EXPECT_EQ (knob.ringOfMacro (2), 0) << "the knob heard the link";

        openMenu();
        // Opened by hand and not through pick, because the tick has to be read between opening the
        // submenu and choosing from it.
        ASSERT_TRUE (testing::pickMenuItem ("Assign to macro"));
        EXPECT_TRUE (entryIs ("WARP", true));
        ASSERT_TRUE (testing::pickMenuItem ("WARP"));
        dispatchPendingMessages();
        EXPECT_TRUE (linksOf (channel, "d7Drive").empty()) << "picking a ticked macro removes its link";
        EXPECT_EQ (undoSteps(), 2);

        // Clears the history as well, so the two steps counted below are the inversion and the
        // removal.
        presetLink (3, "d7Drive", 0.5);
        openMenu();
        pick ({"WARP amount", "Invert"});
        links = linksOf (channel, "d7Drive");
        ASSERT_EQ (links.size(), 1u);
        EXPECT_EQ (links[0]["amt"], juce::var (-0.5));

        openMenu();
        pick ({"WARP amount", "Remove"});
        EXPECT_TRUE (linksOf (channel, "d7Drive").empty());
        EXPECT_EQ (undoSteps(), 2);
        // The first undo brings the link back at -0.5, the second turns it to 0.5 again.
        processor.undoManager.undo();
        processor.undoManager.undo();
        ASSERT_EQ (linksOf (channel, "d7Drive").size(), 1u);
        EXPECT_EQ (linksOf (channel, "d7Drive")[0]["amt"], juce::var (0.5));
    }

    TEST_F (KnobDesktop, TheAmountBarEditsWhileTheMenuStaysOpen)
    {
        DesktopHost host (knob, 60, 84);
        bindDrive();
        presetLink (3, "d7Drive", 0.5);

        openMenu();
        ASSERT_TRUE (testing::pickMenuItem ("M3 amount"));
        auto* item = testing::menuComponentOfType<ui::AmountItem>();
        ASSERT_NE (item, nullptr);

        // The bar is worked out from the size the menu really gave the item, so the presses hit it
        // whatever that size is.
        const auto bar = ui::amountItemLayout ((float) item->getWidth(), (float) item->getHeight()).bar;
        Pointer itemPointer (*item);
        // This pointer has a clock of its own, so it is moved on past the presses made by the
        // knob's pointer.
        itemPointer.wait (5000); // after every press on the knob
        itemPointer.click (bar.getCentre());
        ASSERT_EQ (linksOf (channel, "d7Drive").size(), 1u) << "the centre keeps the link";
        // The middle of the bar would mean 0, but 0.001 is stored so that the link stays. The
        // amount has passed through a float, and 0.001f widened to double differs from 0.001.
        EXPECT_DOUBLE_EQ ((double) linksOf (channel, "d7Drive")[0]["amt"], (double) 0.001f);

        // Ends 20 px past the bar, where the amount stops at 1.0.
        itemPointer.drag (bar.getCentre(), {bar.getRight() + 20.0f, bar.getCentreY()});
        EXPECT_EQ (linksOf (channel, "d7Drive")[0]["amt"], juce::var (1.0));
        EXPECT_NE (testing::shownMenu(), nullptr) << "the menu stays open";
        EXPECT_EQ (undoSteps(), 2) << "one step per press on the bar";

        itemPointer.doubleClick (bar.getCentre());
        EXPECT_DOUBLE_EQ ((double) linksOf (channel, "d7Drive")[0]["amt"], (double) 0.001f);
    }

    TEST_F (KnobDesktop, ResetKnobClearsValueStartFollowAndLinksInOneStep)
    {
        DesktopHost host (knob, 60, 84);
        bindDrive();
        preset ("d7Drive", 40.0);
        preset ("d7Drive_s", 3.0);
        preset ("d7Drive_f", false);
        presetLink (1, "d7Drive", 0.5);
        presetLink (6, "d7Drive", -0.2);
        // Same macro as the link above but another knob's id: the reset must pick links by id, not
        // by macro.
        presetLink (6, "d7Tone", 0.4);

        openMenu();
        pick ({"Reset knob"});
        EXPECT_EQ (channel["d7Drive"], juce::var (12.0));
        EXPECT_FALSE (channel.hasProperty ("d7Drive_s"));
        EXPECT_FALSE (channel.hasProperty ("d7Drive_f"));
        EXPECT_TRUE (linksOf (channel, "d7Drive").empty());
        EXPECT_EQ (linksOf (channel, "d7Tone").size(), 1u);
        EXPECT_EQ (changes, 1);

        // Value, start, follow flag and two links come back with a single undo.
        EXPECT_EQ (undoSteps(), 1);
        processor.undoManager.undo();
        EXPECT_EQ (channel["d7Drive"], juce::var (40.0));
        EXPECT_EQ (channel["d7Drive_s"], juce::var (3.0));
        EXPECT_EQ (channel["d7Drive_f"], juce::var (false));
        EXPECT_EQ (linksOf (channel, "d7Drive").size(), 2u);
    }

    // A macro cell's drag description dropped on the knob.
    struct DropHost : juce::Component, juce::DragAndDropContainer
    {
        struct Cell : juce::Component
        {
            juce::String description;

            void mouseDrag (const juce::MouseEvent&) override
            {
                // The container is looked up among the parents of the cell, so DropHost has to
                // hold both the cell and the knob. mouseDrag comes with each move; the check keeps
                // a running drag from being started again.
                if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
                    if (!container->isDragAndDropActive())
                        container->startDragging (description, this);
            }

            void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::grey); }
        };

        Cell cell;
    };

    TEST_F (KnobDesktop, DroppingAMacroLinksIt)
    {
        const struct
        {
            // Number 4 links. Number 9 and a missing number are dropped too, but must leave no
            // link behind.
            const char* description;
            int links;
        } cases[] = {{"macro:4", 1}, {"macro:9", 0}, {"macro:", 0}};

        bindDrive();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.description);
            DropHost drop;
            drop.cell.description = c.description;
            drop.addAndMakeVisible (drop.cell);
            drop.addAndMakeVisible (knob);
            drop.cell.setBounds (0, 0, 40, 40);
            knob.setBounds (100, 0, 60, 84);
            DesktopHost host (drop, 200, 100);

            // The face centre is local to the knob, so its position is added. The cell sits at 0,
            // 0, which makes its coordinates equal to those of the host: x is 100 plus the local
            // centre.
            const auto target = knob.getFace().getCentre() + knob.getPosition().toFloat();
            changes = 0;
            Pointer (drop.cell).drag ({20.0f, 20.0f}, target, {}, 8);
            dispatchPendingMessages();

            const auto links = linksOf (channel, "d7Drive");
            ASSERT_EQ (links.size(), (size_t) c.links);

            if (c.links > 0)
            {
                EXPECT_EQ (links[0]["m"], juce::var (4));
                EXPECT_EQ (links[0]["amt"], juce::var (0.5));
                EXPECT_EQ (undoSteps(), 1);
                processor.undoManager.undo();
                EXPECT_TRUE (linksOf (channel, "d7Drive").empty());
                processor.undoManager.clearUndoHistory();
            }

            EXPECT_EQ (changes, 1) << "a drop reports a change even when it links nothing";
            // The knob belongs to the fixture and joins a new DropHost in the next pass, so it is
            // taken out before this one goes.
            drop.removeChildComponent (&knob);
        }
    }

} // namespace
} // namespace kolvaray
