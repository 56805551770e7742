#pragma once

// The GUI test harness: build a component, paint it headless, and drive it with a pointer through JUCE's own
// mouse paths.
//
// JUCE's GUI
//   Derive the fixture from UiTest, or call ensureGui () first: JUCE's GUI starts once per test process,
//   before any font is made, and the embedded Plex Regular becomes the default look-and-feel's sans-serif
//   face, so JUCE's own menus, tooltips and alert windows have glyphs on a machine without fonts.
//
// Painting (no display needed)
//   auto image = paintToImage (component);              // at the component's size, or paintToImage (c, 2.0f)
//   auto image = paintToImage (60, 60, [] (juce::Graphics& g) { drawKnob (...); });
//   EXPECT_FALSE (isBlank (image));                      // never compare whole images; where a colour at a
//                                                        // place is the reading, sample it (PixelProbe.h)
//
// Pointer input (needs the X display: ctest runs under xvfb-run)
//   Only in test suites whose name ends in "Desktop" (TEST_F (KnobDesktop, ...)): ctest runs those one at a
//   time, since they share the display's focus. DesktopHost puts the component in a window of its own;
//   Pointer sends events through that window's ComponentPeer with explicit times, so MouseInputSource does
//   the real double-click, drag-threshold and button logic:
//     DesktopHost host (knob, 60, 80);
//     Pointer pointer (knob);                               // positions are in the component's coordinates
//     pointer.click ({30, 30});  pointer.doubleClick ({30, 30});  pointer.rightClick ({30, 30});
//     pointer.click ({30, 30});  pointer.pressAgain ({30, 30});  pointer.dragTo ({30, 27});  pointer.up ();
//     pointer.down ({30, 30}, juce::ModifierKeys::shiftModifier);  pointer.dragTo ({30, 10});  pointer.up ();
//     pointer.drag ({30, 30}, {30, 10}, juce::ModifierKeys::ctrlModifier);
//     pointer.wheel ({30, 30}, 1);                         // one X11 notch: deltaY 50/256, not smooth
//     pointer.smoothWheel ({30, 30}, 0.05f, juce::ModifierKeys::altModifier);
//   Modifiers are juce::ModifierKeys flags (shift, ctrl, alt); a button flag among them picks the button,
//   left when there is none. They are cleared when a gesture ends. Every press starts a new gesture (it
//   comes later than the double-click time), except the second press of doubleClick. The real X pointer is
//   parked in a screen corner, away from the test windows: isMouseOver () is false in these tests, so test
//   hover through a widget's model (ButtonState), not through its painting.
//   pressKey (component, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)) types a key into its window.
//
// Undo steps
//   undo::undoManagerForEdit groups edits by the last press of the main mouse source (every Pointer press is a
//   new one), the buttons held and the real millisecond counter: two wheel steps less than 400 ms of real
//   time apart, with no press between, are one undo step. Give the session a clock of the test's own
//   (undo::Session::setInputClock) to keep them apart.
//
// Async work
//   dispatchPendingMessages () (MessageLoop.h) runs async updaters and callbacks posted until now.
//
// Popup menus (shown asynchronously)
//   After the event that opens one: shownMenu () is its window, shownMenuEntries () its items,
//   pickMenuItem ("Remove") presses an item as a user would (a submenu item opens the submenu, which then is
//   the shown menu), dismissMenus () closes all menus with no choice. The menu's result callback runs on the
//   next dispatchPendingMessages (). A menu stays open across dispatches because the host window holds the
//   display's focus (JUCE closes the menus of a process that loses it). menuComponentOfType<T> () finds a
//   custom item component (an amount slider, say); findComponent () searches any component tree.

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kolvaray::testing
{

// Starts JUCE's GUI for this process once (again after shutDownGui); it is shut down after the last test.
void ensureGui();

// Shuts JUCE's GUI down now, as a host does when it closes the last plug-in: for tests of what outlives it.
void shutDownGui();

class UiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureGui(); }
};

juce::Image paintToImage (juce::Component& component, float scale = 1.0f);
juce::Image paintToImage (int width, int height, const std::function<void (juce::Graphics&)>& paint);

// True when every pixel is the same: nothing was drawn, or the image is empty.
bool isBlank (const juce::Image& image);

// Puts a component in a top-level window of its own at the screen's top left, with keyboard focus.
class DesktopHost
{
public:
    DesktopHost (juce::Component& content, int width, int height);
    ~DesktopHost();

    juce::Component& window() noexcept { return frame; }

private:
    struct Frame : juce::Component
    {
        Frame() { setWantsKeyboardFocus (true); }
    };

    juce::Component& content;
    Frame frame;

    JUCE_DECLARE_NON_COPYABLE (DesktopHost)
};

class Pointer
{
public:
    // The target must be on the desktop (in a DesktopHost or a window of its own).
    explicit Pointer (juce::Component& target);

    void move (juce::Point<float> p);
    void down (juce::Point<float> p, juce::ModifierKeys mods = {});
    void dragTo (juce::Point<float> p, int steps = 1);
    void up();

    void click (juce::Point<float> p, juce::ModifierKeys mods = {});
    void rightClick (juce::Point<float> p, juce::ModifierKeys mods = {});
    void doubleClick (juce::Point<float> p, juce::ModifierKeys mods = {});
    // A press within the double-click time of the last one: after click (), the second press of a double-click,
    // held until up (), with room for what happens between the two.
    void pressAgain (juce::Point<float> p, juce::ModifierKeys mods = {});
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {}, int steps = 4);

    // Notches of an X11 wheel (50/256 each, not smooth); positive turns away from the user.
    void wheel (juce::Point<float> p, int notches, juce::ModifierKeys mods = {});
    void smoothWheel (juce::Point<float> p, float deltaY, juce::ModifierKeys mods = {});
    void wheelEvent (juce::Point<float> p, const juce::MouseWheelDetails& details, juce::ModifierKeys mods = {});

    // Changes the keyboard modifiers mid-gesture (Shift pressed during a drag, say).
    void setKeys (juce::ModifierKeys keys);

    // Moves the event clock on without an event.
    void wait (int milliseconds) noexcept { time += milliseconds; }
    juce::int64 now() const noexcept { return time; }

    static constexpr float notch = 50.0f / 256.0f;

private:
    void press (juce::Point<float> p, juce::ModifierKeys mods, int gapMs);
    void send (juce::Point<float> p);
    juce::ComponentPeer* peer() const;
    juce::Point<float> inPeer (juce::Point<float> p) const;

    juce::Component& target;
    juce::int64 time;
    juce::ModifierKeys keys, buttons;
    juce::Point<float> last;
};

// Sends a key press through the component's window as its peer does: to the component with keyboard focus, then
// up through its parents until one uses it. True when one did.
bool pressKey (juce::Component& inWindow, const juce::KeyPress& key);

struct MenuEntry
{
    juce::String text;
    bool enabled = false; // can be picked
    bool ticked = false;
    bool hasSubMenu = false;
};

// The popup menu window on top (a submenu over its parent), null when no menu shows.
juce::Component* shownMenu();
std::vector<MenuEntry> shownMenuEntries();
// Presses the first enabled item of the shown menu with this text; false when there is none.
bool pickMenuItem (const juce::String& text);
void dismissMenus();

// The first component in a tree (depth first, the root included) that the predicate accepts.
juce::Component* findComponent (juce::Component& root, const std::function<bool (juce::Component&)>& accepts);

template <class ComponentType> ComponentType* menuComponentOfType()
{
    auto* menu = shownMenu();
    const auto isType = [] (juce::Component& c) { return dynamic_cast<ComponentType*> (&c) != nullptr; };
    return menu == nullptr ? nullptr : dynamic_cast<ComponentType*> (findComponent (*menu, isType));
}

} // namespace kolvaray::testing
