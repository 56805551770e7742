/*
 * Checks the chooser, a box that steps through a list with its two ends or the wheel and opens a
 * grouped menu from its middle. The model tests call the free functions for zones, steps, menu
 * contents and wheel motion; the widget tests read and write a choice stored in a ValueTree; the
 * desktop tests click, scroll and pick, then compare the stored value, the change count and the
 * undo history. Much of it uses a list in descending order with gaps, so that a position in the
 * list and the index of a choice can't be mistaken for each other.
 */
#include "ui/ControlRig.h"

#include "ui/toolkit/controls/Chooser.h"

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

    // 44 choices shown in descending order without four of them, grouped by tens.
    constexpr int numChoices = 44;
    // One each from groups 0, 1, 3 and 4, so no group disappears. A hidden choice can still be the
    // stored one, as 17 and 41 are in tests below.
    constexpr int hiddenChoices[] = {5, 17, 30, 41};

    // Built on first use and then shared: 43, 42, 40, 39 and so on down to 0, 40 entries in all.
    const std::vector<int>& visibleOrder()
    {
        static const auto order = []
        {
            std::vector<int> o;

            // Counts down before the test, so it runs from 43 to 0 and includes both.
            for (int i = numChoices; --i >= 0;)
                if (std::find (std::begin (hiddenChoices), std::end (hiddenChoices), i) == std::end (hiddenChoices))
                    o.push_back (i);

            return o;
        }();
        return order;
    }

    // Turns a list position into a choice index: 0 gives 43 and 2 gives 40. There is no range
    // check, so the position must be below 40.
    int orderToIndex (int position)
    {
        return visibleOrder()[(size_t) position];
    }

    juce::String itemText (int index)
    {
        return "Algo " + juce::String (index);
    }

    // Integer division forms the tens: 40 to 43 are group 4, 0 to 9 group 0.
    juce::String groupText (int index)
    {
        return "Group " + juce::String (index / 10);
    }

    const ui::Palette palette;

    // The default choice is 0. The last argument is the number of visible positions, 40 and not
    // 44, because orderToIndex has no entry for more.
    void setUpAlgorithms (ui::Chooser& chooser)
    {
        chooser.setup ("d1Algo", numChoices, 0, itemText, groupText, orderToIndex, (int) visibleOrder().size());
    }

    TEST (ChooserModel, ClickZonesAreTheEndsAndTheMiddle)
    {
        using Zone = ui::ChooserZone;
        // Each end zone is 26 px wide: at a width of 200, x below 26 steps back and x above 174
        // steps forward, while 26 and 174 themselves open the list. At 40 px the zones overlap and
        // leave no middle; 20 belongs to both and goes to the back zone.
        const struct
        {
            float x, width;
            Zone zone;
        } cases[] = {
            {0.0f, 200.0f, Zone::stepBack},      {25.9f, 200.0f, Zone::stepBack}, {26.0f, 200.0f, Zone::popup},
            {100.0f, 200.0f, Zone::popup},       {174.0f, 200.0f, Zone::popup},   {174.1f, 200.0f, Zone::stepForward},
            {199.9f, 200.0f, Zone::stepForward}, {20.0f, 40.0f, Zone::stepBack}, // narrow: the back zone comes first
            {30.0f, 40.0f, Zone::stepForward},
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::chooserZoneAt (c.x, c.width), c.zone) << c.x << " of " << c.width;
    }

    TEST (ChooserModel, ArrowsStepThroughTheVisibleOrderAndWrap)
    {
        const auto& order = visibleOrder();
        const int n = (int) order.size();
        ASSERT_EQ (n, 40);

        // order[0] is choice 43 and order[39] is choice 0. A current choice that isn't in the
        // order has no position to step from, so forward goes to the first entry and back to the
        // last.
        const struct
        {
            int current, delta, expected;
        } cases[] = {
            {order[0], 1, order[1]},  {order[1], -1, order[0]},  {order[0], -1, order[39]},
            {order[39], 1, order[0]}, {order[20], 1, order[21]}, {17, 1, order[0]},   // hidden: forward to the first
            {17, -1, order[39]},      {41, 1, order[0]},         {99, -1, order[39]}, // not a choice at all
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::chooserStepTarget (c.current, c.delta, n, orderToIndex), c.expected)
                << c.current << " by " << c.delta;

        // Forty steps forward visit every visible choice once and come back.
        std::vector<int> visited;
        // The start itself is not recorded; it has to come up as the fortieth step.
        int current = order[0];

        for (int i = 0; i < n; ++i)
            visited.push_back (current = ui::chooserStepTarget (current, 1, n, orderToIndex));

        EXPECT_EQ (current, order[0]);
        // Both lists have 40 entries, so once sorted they are equal only if no choice was skipped
        // or visited twice.
        std::sort (visited.begin(), visited.end());
        auto sortedOrder = order;
        std::sort (sortedOrder.begin(), sortedOrder.end());
        EXPECT_EQ (visited, sortedOrder);

        // Without an order the indexes are the order.
        EXPECT_EQ (ui::chooserStepTarget (4, 1, 5, {}), 0);
        EXPECT_EQ (ui::chooserStepTarget (0, -1, 5, {}), 4);
        // A single choice wraps onto itself.
        EXPECT_EQ (ui::chooserStepTarget (0, 1, 1, {}), 0);
    }

    TEST (ChooserModel, MenuGroupsTheVisibleOrderAndAppendsAHiddenCurrentChoice)
    {
        const int n = (int) visibleOrder().size();
        // 17 is one of the hidden choices, so it can't be ticked in any section and has to appear
        // on its own.
        const auto menu = ui::chooserMenu (17, n, itemText, groupText, orderToIndex);

        std::vector<juce::String> groups;
        int items = 0;

        for (const auto& section : menu.sections)
        {
            groups.push_back (section.group);

            for (const auto& item : section.items)
            {
                EXPECT_EQ (groupText (item.index), section.group);
                EXPECT_EQ (item.text, itemText (item.index));
                EXPECT_FALSE (item.ticked);
                ++items;
            }
        }

        // Groups come in the order in which the descending list first reaches them.
        EXPECT_EQ (groups, (std::vector<juce::String>{"Group 4", "Group 3", "Group 2", "Group 1", "Group 0"}));
        EXPECT_EQ (items, 40);
        // Must hold before the value is read through the arrow below.
        ASSERT_TRUE (menu.hidden.has_value());
        EXPECT_EQ (menu.hidden->index, 17);
        EXPECT_EQ (menu.hidden->text, "Algo 17  (hidden)");
        EXPECT_TRUE (menu.hidden->ticked);

        // A visible current choice is ticked in its submenu and nothing is appended.
        const auto shown = ui::chooserMenu (42, n, itemText, groupText, orderToIndex);
        EXPECT_FALSE (shown.hidden.has_value());
        int ticked = 0;

        for (const auto& section : shown.sections)
            for (const auto& item : section.items)
                if (item.ticked)
                {
                    ++ticked;
                    EXPECT_EQ (item.index, 42);
                    EXPECT_EQ (section.group, "Group 4");
                }

        // Counted over all sections, so a second tick anywhere would show.
        EXPECT_EQ (ticked, 1);
    }

    TEST (ChooserModel, AGroupThatComesBackIsASecondSubmenuAndNoGroupsMakeOne)
    {
        // Gives A, A, B, A for the indexes 0 to 3. A section ends as soon as the group changes,
        // and the later A is not merged with the first.
        const auto groupOf = [] (int index) { return juce::String (index == 2 ? "B" : "A"); };
        const auto menu = ui::chooserMenu (0, 4, itemText, groupOf, {});

        ASSERT_EQ (menu.sections.size(), 3u);
        EXPECT_EQ (menu.sections[0].group, "A");
        EXPECT_EQ (menu.sections[0].items.size(), 2u);
        EXPECT_EQ (menu.sections[1].group, "B");
        EXPECT_EQ (menu.sections[2].group, "A");
        EXPECT_EQ (menu.sections[2].items[0].index, 3);

        // Without a group callback everything goes into one section with an empty name, and the
        // current choice is still ticked there.
        const auto ungrouped = ui::chooserMenu (1, 5, itemText, {}, {});
        ASSERT_EQ (ungrouped.sections.size(), 1u);
        EXPECT_EQ (ungrouped.sections[0].group, "");
        EXPECT_EQ (ungrouped.sections[0].items.size(), 5u);
        EXPECT_TRUE (ungrouped.sections[0].items[1].ticked);
    }

    TEST (ChooserModel, WheelStepsOncePerNotchAndAddsUpSmoothScrolling)
    {
        constexpr float notch = testing::Pointer::notch;
        // The fourth field marks smooth scrolling and is the one difference between these two
        // helpers.
        const auto notched = [] (float dy) { return juce::MouseWheelDetails{0.0f, dy, false, false, false}; };
        const auto smooth = [] (float dy) { return juce::MouseWheelDetails{0.0f, dy, false, true, false}; };

        const struct
        {
            const char* name;
            std::vector<juce::MouseWheelDetails> events;
            // One result per event: 1 is forward, -1 back, 0 no step. Smooth motion adds up until
            // 0.1 + 0.1 = 0.2 is enough. On a reversal the old 0.1 is dropped, so two events of
            // -0.1 step; merely adding would leave -0.1 and no step. After the notch 0.1 alone is
            // too little, though 0.15 + 0.1 would have been enough.
            std::vector<int> steps;
        } cases[] = {
            {"one notch down steps forward", {notched (-notch)}, {1}},
            {"one notch up steps back", {notched (notch)}, {-1}},
            {"every notch steps", {notched (-notch), notched (-notch), notched (notch)}, {1, 1, -1}},
            {"smooth 0.1 and 0.1 step once", {smooth (0.1f), smooth (0.1f)}, {0, -1}},
            {"a reversal starts again", {smooth (0.1f), smooth (-0.1f), smooth (-0.1f)}, {0, 0, 1}},
            {"smooth motion of a notch's size is not enough", {smooth (notch)}, {0}},
            {"a notch empties the accumulator", {smooth (0.15f), notched (-notch), smooth (0.1f)}, {0, 1, 0}},
            {"sideways scrolling is ignored",
             {{0.5f, 0.3f, false, true, false}, {-notch, 0.0f, false, false, false}},
             {0, 0}},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Belongs to the caller and is updated by each call. Starting at 0 for every case
            // keeps leftover motion out of the next one.
            float accumulator = 0.0f;
            std::vector<int> steps;

            for (const auto& e : c.events)
                steps.push_back (ui::chooserWheelStep (accumulator, e));

            EXPECT_EQ (steps, c.steps);
        }
    }

    // Shares its name with the control, so the code below has to write ui::Chooser for the class
    // under test.
    class Chooser : public testing::UiTest
    {
    };

    TEST_F (Chooser, ReadsTheStoredChoiceClampedAndTheDefaultWithoutATree)
    {
        ui::Chooser chooser (&palette);
        chooser.setup ("d1Algo", numChoices, 50, itemText, groupText, {}, 0);
        EXPECT_EQ (chooser.getIndex(), 50) << "without a tree the default is not clamped";

        juce::ValueTree slot ("MASTER");
        // The property is not set yet. For a known parameter its own default, 0, now replaces the
        // 50 given to setup.
        chooser.setState (slot);
        EXPECT_EQ (chooser.getIndex(), 0) << "an absent parameter reads its default, as the audio does";

        // Values outside 0 to 43 stop at the ends, and halves go to the even neighbour: 12.5 to
        // 12, 13.5 to 14. The two strings stand for a number that is not finite and read as 0.
        for (const auto& [stored, shown] : std::vector<std::pair<juce::var, int>>{
                 {99, 43}, {-3, 0}, {12, 12}, {12.5, 12}, {13.5, 14}, {"nan", 0}, {"1e999", 0}})
        {
            slot.setProperty ("d1Algo", stored, nullptr);
            EXPECT_EQ (chooser.getIndex(), shown) << stored.toString();
        }

        ui::Chooser other (&palette);
        // 50 is beyond the last choice, 43, and with a tree attached it is clamped.
        other.setup ("pick", numChoices, 50, itemText, groupText, {}, 0);
        other.setState (slot);
        EXPECT_EQ (other.getIndex(), 43) << "a property that is no parameter reads the chooser's default, clamped";

        // A tree no processor owns is written without undo.
        chooser.setIndex (7);
        EXPECT_EQ ((int) slot["d1Algo"], 7);
    }

    TEST_F (Chooser, PaintsAtTwoSizesWithAndWithoutATree)
    {
        ui::Chooser chooser (&palette);
        setUpAlgorithms (chooser);
        chooser.caption = "ALGORITHM";

        juce::ValueTree slot ("MASTER");
        // Out of range on purpose, so painting also meets a stored value that has no text of its
        // own.
        slot.setProperty ("d1Algo", 99, nullptr);

        for (const bool withTree : {false, true})
        {
            // A default-constructed ValueTree is invalid, which the chooser treats as having none.
            chooser.setState (withTree ? slot : juce::ValueTree());

            for (const auto& size : {juce::Point<int> (180, 40), juce::Point<int> (320, 56)})
            {
                chooser.setSize (size.x, size.y);
                EXPECT_FALSE (isBlank (paintToImage (chooser)));
            }
        }

        // No palette, no setup and no size: painting has to cope with all three at once, and the
        // empty area gives no image to check.
        ui::Chooser bare (nullptr);
        bare.setSize (0, 0);
        paintToImage (bare);
        bare.setSize (20, 4);
        EXPECT_FALSE (isBlank (paintToImage (bare)));
    }

    class ChooserDesktop : public testing::UiTest
    {
    protected:
        // Declared before the chooser and so destroyed after it, which keeps the tree alive while
        // the chooser is attached.
        ControlRig rig;
        ui::Chooser chooser{&palette};
        int changes = 0;

        void SetUp() override
        {
            setUpAlgorithms (chooser);
            chooser.setState (rig.channel);
            // Set after the tree, so the count covers what a test does and not the attaching.
            chooser.onChange = [this] { ++changes; };
        }
    };

    TEST_F (ChooserDesktop, ArrowsStepAndTheMiddleOpensTheList)
    {
        DesktopHost host (chooser, 200, 44);
        Pointer pointer (chooser);
        const auto& order = visibleOrder();
        // Written without an undo manager, so the history is still empty when the first click
        // comes.
        rig.channel.setProperty ("d1Algo", order[5], nullptr);

        // 25.9 and, in the next call, 174.1 are just inside the end zones. The second call starts
        // from order[5] again, so the first step has to be undone in between.
        rig.expectOneUndoStep ("d1Algo", order[5], order[4], [&] { pointer.click ({25.9f, 22.0f}); });
        rig.expectOneUndoStep ("d1Algo", order[5], order[6], [&] { pointer.click ({200.0f - 25.9f, 22.0f}); });
        EXPECT_EQ (changes, 2);

        // x = 174 is the last point of the middle zone.
        pointer.click ({200.0f - 26.0f, 22.0f});
        EXPECT_NE (testing::shownMenu(), nullptr);
        testing::dismissMenus();
        // The menu reports its result through the message queue, so a wrong write would happen
        // here and not before.
        dispatchPendingMessages();
        EXPECT_EQ ((int) rig.channel["d1Algo"], order[5]) << "a dismissed menu changes nothing";
        EXPECT_EQ (changes, 2);
        EXPECT_FALSE (rig.processor.undoManager.canUndo());

        // Press and release are both in the back zone, but the 18 px between them make it a drag.
        pointer.drag ({20.0f, 22.0f}, {20.0f, 40.0f});
        EXPECT_EQ ((int) rig.channel["d1Algo"], order[5]) << "a drag is no click";
        EXPECT_EQ (testing::shownMenu(), nullptr);
    }

    TEST_F (ChooserDesktop, AWheelNotchStepsOnceAndIsOneUndoStep)
    {
        DesktopHost host (chooser, 200, 44);
        Pointer pointer (chooser);
        rig.spaceEditsApart();
        const auto& order = visibleOrder();
        rig.channel.setProperty ("d1Algo", order[10], nullptr);

        // A notch down moves down the list, from order[10] to order[11], which is from choice 32
        // to 31.
        rig.expectOneUndoStep ("d1Algo", order[10], order[11], [&] { pointer.wheel ({100.0f, 22.0f}, -1); });
        rig.expectOneUndoStep ("d1Algo", order[10], order[9], [&] { pointer.wheel ({100.0f, 22.0f}, 1); });

        // Half of what a step needs: the value must hold still now and move back with the second
        // 0.1.
        pointer.smoothWheel ({100.0f, 22.0f}, 0.1f);
        EXPECT_EQ ((int) rig.channel["d1Algo"], order[10]);
        pointer.smoothWheel ({100.0f, 22.0f}, 0.1f);
        EXPECT_EQ ((int) rig.channel["d1Algo"], order[9]);
        // Two notches and one smooth step; motion that only adds up does not call onChange.
        EXPECT_EQ (changes, 3);
    }

    TEST_F (ChooserDesktop, APickFromAGroupSubmenuIsOneUndoStep)
    {
        DesktopHost host (chooser, 200, 44);
        Pointer pointer (chooser);
        EXPECT_EQ ((int) rig.channel["d1Algo"], 41) << "\"Default\" stores a hidden algorithm";

        pointer.click ({100.0f, 22.0f});
        const auto entries = testing::shownMenuEntries();
        // Five groups and the hidden current choice. The loop and the checks below index into the
        // entries, so the test must stop if there are fewer.
        ASSERT_EQ (entries.size(), 6u);

        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (entries[(size_t) i].text, "Group " + juce::String (4 - i));
            EXPECT_TRUE (entries[(size_t) i].hasSubMenu);
        }

        EXPECT_EQ (entries[5].text, "Algo 41  (hidden)");
        EXPECT_TRUE (entries[5].ticked);

        // The submenu has to be opened before its item can be picked, and the pick takes effect
        // once messages are dispatched. An ASSERT in here leaves just the lambda, after which the
        // undo check fails as well.
        rig.expectOneUndoStep ("d1Algo", 41, 23,
                               [&]
                               {
                                   ASSERT_TRUE (testing::pickMenuItem ("Group 2"));
                                   ASSERT_TRUE (testing::pickMenuItem ("Algo 23"));
                                   dispatchPendingMessages();
                               });
        EXPECT_EQ (changes, 1);
    }

    TEST_F (ChooserDesktop, APickAfterTheChooserWentAwayWritesNothing)
    {
        // The host holds this box and not the chooser, so the window stays when the chooser is
        // deleted.
        juce::Component box;
        auto doomed = std::make_unique<ui::Chooser> (&palette);
        setUpAlgorithms (*doomed);
        doomed->setState (rig.channel);
        box.addAndMakeVisible (*doomed);
        doomed->setBounds (0, 0, 200, 44);

        DesktopHost host (box, 200, 44);
        // Refers to the chooser, so it must not be used after the reset below.
        Pointer pointer (*doomed);
        pointer.click ({100.0f, 22.0f});
        ASSERT_TRUE (testing::pickMenuItem ("Group 1"));

        // The menu and its submenu are open at this point and outlive the chooser. The pending
        // callback must notice that its owner is gone instead of using it.
        doomed.reset();
        ASSERT_TRUE (testing::pickMenuItem ("Algo 12"));
        // Lets that callback run; before this the final check would pass without testing anything.
        dispatchPendingMessages();
        EXPECT_EQ ((int) rig.channel["d1Algo"], 41);
    }

    TEST_F (ChooserDesktop, WithoutATreeClicksAndTheWheelDoNothing)
    {
        // Detaches the tree that SetUp attached.
        chooser.setState ({});
        DesktopHost host (chooser, 200, 44);
        Pointer pointer (chooser);

        // One click for each zone: back, middle and forward.
        pointer.click ({10.0f, 22.0f});
        pointer.click ({100.0f, 22.0f});
        pointer.click ({190.0f, 22.0f});
        pointer.wheel ({100.0f, 22.0f}, 1);

        EXPECT_EQ (testing::shownMenu(), nullptr);
        EXPECT_EQ (changes, 0);
        // The channel is no longer attached, so its stored choice must be the one it began with.
        EXPECT_EQ ((int) rig.channel["d1Algo"], 41);
    }
} // namespace
} // namespace kolvaray
