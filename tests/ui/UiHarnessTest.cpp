/*
 * Checks the GUI test harness against JUCE itself: painting into images without a window, and
 * clicks, drags, wheels and popup menus through a real one. A recording component stores each
 * mouse callback it handles as an Event, in order of delivery, and the tests read that list back
 * by kind or by index. In the pointer tests a DesktopHost comes first, since a Pointer needs its
 * target on the desktop. Menu results travel a second path: they reach the recorder in a callback
 * that runs only once messages are dispatched.
 */
#include "ui/UiHarness.h"

#include "ui/toolkit/look/Look.h"

#include <vector>

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::dispatchPendingMessages;
    using testing::isBlank;
    using testing::paintToImage;
    using testing::Pointer;

    // A copy of the parts of a juce::MouseEvent the tests read, since the original is only good
    // during its callback. The order of the fields matters: record () fills them by position and
    // leaves the wheel to its default.
    struct Event
    {
        juce::String kind;
        juce::Point<float> position;
        juce::ModifierKeys mods;
        int clicks = 0;
        bool dragged = false;
        // The braces zero it, so events other than wheel moves hold defined values.
        juce::MouseWheelDetails wheel{};
    };

    // Records what JUCE delivers; right-clicks open a menu the way widgets do, asynchronously.
    class Recorder : public juce::Component
    {
    public:
        std::vector<Event> events;
        // Starts at -1 because JUCE reports 0 for a menu closed without a choice; the two must
        // stay distinct.
        int menuResult = -1;
        // Counts callbacks, so a test can tell a result that has not come yet from one that came,
        // or came twice.
        int menuResults = 0;
        bool fill = true;

        // With a filter the result holds the same word over and over, so its size is the number of
        // such events. An empty filter lets every event through and gives the whole sequence.
        std::vector<juce::String> kinds (const juce::String& filter = {}) const
        {
            std::vector<juce::String> result;

            for (const auto& e : events)
                if (filter.isEmpty() || e.kind == filter)
                    result.push_back (e.kind);

            return result;
        }

        // The pointer leads into the events vector: it is good only until the next event is
        // recorded or the list is cleared. Null when no event has this kind.
        const Event* first (const juce::String& kind) const
        {
            for (const auto& e : events)
                if (e.kind == kind)
                    return &e;

            return nullptr;
        }

        void paint (juce::Graphics& g) override
        {
            // The 4 px border left unpainted matters: a component filled to its edges would give
            // an image of one colour, which isBlank () takes for nothing drawn. At 40 x 30 the
            // filled part is 32 x 22.
            if (fill)
                g.fillRect (getLocalBounds().reduced (4));
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            record ("down", e);

            if (e.mods.isPopupMenu())
            {
                // One item of each sort the tests read: a heading, a plain item, a ticked one, a
                // disabled one and a submenu. The IDs are the results the callback gets, so they
                // must not be 0 and must differ across the submenu too.
                juce::PopupMenu menu;
                menu.addSectionHeader ("Macro");
                menu.addItem (1, "One");
                menu.addItem (2, "Two", true, true);
                menu.addItem (3, "Three", false);
                juce::PopupMenu more;
                more.addItem (4, "Four");
                menu.addSubMenu ("More", more);

                // The callback runs from the message loop, perhaps after the recorder is gone; the
                // SafePointer is null by then and the result is dropped.
                juce::Component::SafePointer<Recorder> self (this);
                menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                    [self] (int result)
                                    {
                                        if (self != nullptr)
                                        {
                                            self->menuResult = result;
                                            ++self->menuResults;
                                        }
                                    });
            }
        }

        void mouseDrag (const juce::MouseEvent& e) override { record ("drag", e); }
        void mouseUp (const juce::MouseEvent& e) override { record ("up", e); }
        // JUCE calls this after the mouseUp of the second press, so "double" comes last in a
        // recorded double-click.
        void mouseDoubleClick (const juce::MouseEvent& e) override { record ("double", e); }

        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
        {
            record ("wheel", e);
            // Must follow record (), which has just appended this event; before it, back () would
            // be an older event or none.
            events.back().wheel = wheel;
        }

    private:
        void record (const char* kind, const juce::MouseEvent& e)
        {
            events.push_back ({kind, e.position, e.mods, e.getNumberOfClicks(), e.mouseWasDraggedSinceMouseDown()});
        }
    };

    // For painting alone: these tests make no window and no pointer, so they need no display.
    class UiHarness : public testing::UiTest
    {
    };

    TEST_F (UiHarness, PaintsAComponentIntoAnImageAtItsSizeAndScale)
    {
        Recorder recorder;
        recorder.setSize (40, 30);

        const auto image = paintToImage (recorder);
        EXPECT_EQ (image.getWidth(), 40);
        EXPECT_EQ (image.getHeight(), 30);
        EXPECT_FALSE (isBlank (image));

        // The scale changes the pixels of the image and not the component: 40 x 30 at 2.0 gives 80
        // x 60.
        const auto doubled = paintToImage (recorder, 2.0f);
        EXPECT_EQ (doubled.getWidth(), 80);
        EXPECT_EQ (doubled.getHeight(), 60);

        recorder.fill = false;
        EXPECT_TRUE (isBlank (paintToImage (recorder)));
        EXPECT_TRUE (isBlank (juce::Image()));
    }

    class UiHarnessDesktop : public testing::UiTest
    {
    protected:
        // New for each test, as gtest makes a fixture object per test. As a member it also
        // outlives the DesktopHost in the test's body, which keeps a reference to its content.
        Recorder recorder;
    };

    TEST_F (UiHarnessDesktop, AClickArrivesAtItsPositionWithTheLeftButton)
    {
        DesktopHost host (recorder, 120, 80);
        Pointer pointer (recorder);
        pointer.click ({30.0f, 20.0f});

        EXPECT_EQ (recorder.kinds(), (std::vector<juce::String>{"down", "up"}));
        const auto* down = recorder.first ("down");
        ASSERT_NE (down, nullptr);
        EXPECT_EQ (down->position, juce::Point<float> (30.0f, 20.0f));
        EXPECT_TRUE (down->mods.isLeftButtonDown());
        EXPECT_FALSE (down->mods.isAnyModifierKeyDown());
        EXPECT_EQ (down->clicks, 1);
        EXPECT_FALSE (recorder.events.back().dragged);
        // The current modifiers are static in JUCE, so a button left down here would leak into the
        // next test.
        EXPECT_FALSE (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()) << "the button is up again";
    }

    TEST_F (UiHarnessDesktop, ADoubleClickIsCountedByJuce)
    {
        DesktopHost host (recorder, 120, 80);
        Pointer pointer (recorder);
        pointer.doubleClick ({50.0f, 40.0f});

        EXPECT_EQ (recorder.kinds(), (std::vector<juce::String>{"down", "up", "down", "up", "double"}));
        // Index 2 is the second press: down, up, then this one.
        EXPECT_EQ (recorder.events[2].clicks, 2);

        // Two clicks made one after the other are separate gestures.
        recorder.events.clear();
        pointer.click ({50.0f, 40.0f});
        pointer.click ({50.0f, 40.0f});
        EXPECT_TRUE (recorder.kinds ("double").empty());
    }

    TEST_F (UiHarnessDesktop, DragsCarryModifiersAndPassTheDragThreshold)
    {
        DesktopHost host (recorder, 120, 80);
        Pointer pointer (recorder);

        pointer.down ({20.0f, 40.0f}, juce::ModifierKeys::shiftModifier);
        // JUCE delivers a drag event for this 1 px move too; only its dragged flag stays false.
        pointer.dragTo ({21.0f, 41.0f});
        ASSERT_FALSE (recorder.events.empty());
        EXPECT_FALSE (recorder.events.back().dragged) << "a wobble of a pixel is not a drag";

        pointer.dragTo ({20.0f, 10.0f}, 3);
        pointer.setKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);
        pointer.dragTo ({20.0f, 5.0f});
        pointer.up();

        const auto drags = recorder.kinds ("drag");
        // One drag for the wobble, three for the stepped move and one after setKeys () make 5, so
        // setKeys () itself adds no drag.
        ASSERT_EQ (drags.size(), 5u);
        const auto& last = recorder.events.back();
        EXPECT_EQ (last.kind, "up");
        EXPECT_EQ (last.position, juce::Point<float> (20.0f, 5.0f));
        EXPECT_TRUE (last.dragged);
        // The release still carries both keys, so they are cleared only after it.
        EXPECT_TRUE (last.mods.isShiftDown());
        EXPECT_TRUE (last.mods.isCtrlDown());

        const auto& firstDrag = *recorder.first ("drag");
        EXPECT_TRUE (firstDrag.mods.isShiftDown());
        EXPECT_FALSE (firstDrag.mods.isCtrlDown());
        EXPECT_TRUE (firstDrag.mods.isLeftButtonDown());
        EXPECT_FALSE (juce::ModifierKeys::currentModifiers.isAnyModifierKeyDown()) << "the keys are let go at the end";
    }

    TEST_F (UiHarnessDesktop, EventsReachAChildInItsOwnCoordinates)
    {
        juce::Component parent;
        parent.addAndMakeVisible (recorder);
        // The child's (5, 6) is (35, 26) in the window. Without the conversion the press would
        // land at (5, 6) of the parent, outside the child, and the recorder would get nothing.
        recorder.setBounds (30, 20, 50, 40);
        DesktopHost host (parent, 120, 80);

        Pointer pointer (recorder);
        pointer.click ({5.0f, 6.0f}, juce::ModifierKeys::altModifier);

        const auto* down = recorder.first ("down");
        ASSERT_NE (down, nullptr);
        EXPECT_EQ (down->position, juce::Point<float> (5.0f, 6.0f));
        EXPECT_TRUE (down->mods.isAltDown());
    }

    TEST_F (UiHarnessDesktop, WheelNotchesAndSmoothWheelsWithModifiers)
    {
        DesktopHost host (recorder, 120, 80);
        Pointer pointer (recorder);

        // Two notches arrive as two events of -50/256 each, not as one of twice the size, which
        // puts the smooth wheel at index 2.
        pointer.wheel ({10.0f, 10.0f}, -2, juce::ModifierKeys::ctrlModifier);
        pointer.smoothWheel ({15.0f, 12.0f}, 0.05f,
                             juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);

        const auto wheels = recorder.kinds ("wheel");
        ASSERT_EQ (wheels.size(), 3u);
        const auto& notch = recorder.events[0];
        EXPECT_FLOAT_EQ (notch.wheel.deltaY, -50.0f / 256.0f);
        EXPECT_FALSE (notch.wheel.isSmooth);
        EXPECT_TRUE (notch.mods.isCtrlDown());
        EXPECT_EQ (notch.position, juce::Point<float> (10.0f, 10.0f));

        const auto& smooth = recorder.events[2];
        EXPECT_FLOAT_EQ (smooth.wheel.deltaY, 0.05f);
        EXPECT_TRUE (smooth.wheel.isSmooth);
        EXPECT_TRUE (smooth.mods.isShiftDown());
        EXPECT_TRUE (smooth.mods.isAltDown());
        // The Ctrl of the notches before must not carry over into the next gesture.
        EXPECT_FALSE (smooth.mods.isCtrlDown());
        EXPECT_FALSE (juce::ModifierKeys::currentModifiers.isAnyModifierKeyDown());
    }

    TEST_F (UiHarnessDesktop, ARightClickMenuCanBeReadAndPicked)
    {
        DesktopHost host (recorder, 120, 80);
        Pointer pointer (recorder);
        pointer.rightClick ({20.0f, 20.0f});

        ASSERT_NE (testing::shownMenu(), nullptr);
        const auto entries = testing::shownMenuEntries();
        // The heading counts as an entry, so "One" is at index 1 and the submenu at index 4.
        ASSERT_EQ (entries.size(), 5u);
        EXPECT_EQ (entries[0].text, "Macro");
        EXPECT_FALSE (entries[0].enabled) << "a heading cannot be picked";
        EXPECT_EQ (entries[2].text, "Two");
        EXPECT_TRUE (entries[2].ticked);
        EXPECT_FALSE (entries[1].ticked);
        EXPECT_FALSE (entries[3].enabled);
        EXPECT_TRUE (entries[4].hasSubMenu);

        EXPECT_FALSE (isBlank (paintToImage (*testing::shownMenu()))) << "the menu draws its text in the embedded face";

        // A refused pick leaves the menu open, which lets the next line pick from the same menu.
        EXPECT_FALSE (testing::pickMenuItem ("Three")) << "disabled";
        EXPECT_TRUE (testing::pickMenuItem ("Two"));
        EXPECT_EQ (recorder.menuResults, 0) << "the result arrives asynchronously";
        dispatchPendingMessages();
        EXPECT_EQ (recorder.menuResult, 2);
        EXPECT_EQ (recorder.menuResults, 1);
        EXPECT_EQ (testing::shownMenu(), nullptr);
    }

    TEST_F (UiHarnessDesktop, SubmenusAndDismissals)
    {
        DesktopHost host (recorder, 120, 80);
        Pointer pointer (recorder);

        pointer.rightClick ({20.0f, 20.0f});
        // Kept only to compare addresses, as the menu window may be deleted later.
        auto* top = testing::shownMenu();
        ASSERT_TRUE (testing::pickMenuItem ("More"));
        ASSERT_NE (testing::shownMenu(), top) << "the submenu shows over its parent";
        // Found in the submenu, which is now the shown menu; its ID comes back through the
        // callback of the parent menu.
        EXPECT_TRUE (testing::pickMenuItem ("Four"));
        dispatchPendingMessages();
        EXPECT_EQ (recorder.menuResult, 4);

        pointer.rightClick ({20.0f, 20.0f});
        ASSERT_NE (testing::shownMenu(), nullptr);
        testing::dismissMenus();
        dispatchPendingMessages();
        // The 0 replaces the 4 of the first menu, which shows that the callback ran again, and the
        // count of 2 that it ran once per menu.
        EXPECT_EQ (recorder.menuResult, 0) << "a dismissed menu reports no choice";
        EXPECT_EQ (recorder.menuResults, 2);
    }
} // namespace
} // namespace kolvaray
