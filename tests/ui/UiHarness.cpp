/*
 * Runs JUCE components inside googletest, either painted to an image without a window or hosted in
 * a real X11 window and driven by synthetic input. One GUI session is shared by all tests:
 * ensureGui starts it when needed, and a global test environment ends it after the last test. A
 * DesktopHost puts the content on screen, then a Pointer feeds mouse events to the window's peer,
 * with a clock of its own that decides what counts as a double click. Popup menus are found among
 * the desktop's windows and read through their accessibility handlers.
 */
#include "ui/UiHarness.h"

#include "XErrors.h"
#include "ui/toolkit/look/Look.h"

#include <memory>
#include <typeinfo>

namespace kolvaray::testing
{

namespace
{
    // Returns the holder by reference, so that ensureGui can fill it and shutDownGui can empty it.
    // Being a local static, it exists from the first call, whatever the order of static
    // initialisation.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI>& guiSession()
    {
        // Never destroyed: an exit () from inside a test must not run JUCE's shutdown among destroyed statics.
        static auto* session = new std::unique_ptr<juce::ScopedJuceInitialiser_GUI>();
        return *session;
    }

    // JUCE's shutdown runs after the last test, while everything it deletes still exists; at static
    // destruction some of JUCE's own statics would already be gone.
    struct GuiShutdown : ::testing::Environment
    {
        void TearDown() override { shutDownGui(); }
    };

    // Registered during static initialisation, before the tests run. googletest owns the
    // environment and deletes it, so nothing here may.
    [[maybe_unused]] const auto* const guiShutdown = ::testing::AddGlobalTestEnvironment (new GuiShutdown);

    bool hasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }

    // False outside a running test, where there is no test info. A parameterised suite still
    // matches, because its instantiation name goes in front, as in "Table/MenuDesktop".
    bool inDesktopSuite()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return info != nullptr && juce::String (info->test_suite_name()).endsWith ("Desktop");
    }

    juce::Rectangle<int> screenArea()
    {
        return juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
    }

    // JUCE's menu classes are private to it, so they can be recognised only by their run-time type
    // name. That name may be mangled, with the class name somewhere inside it, hence a search and
    // not a comparison; a longer name containing the text matches too.
    bool isNamed (juce::Component& c, const char* className)
    {
        return juce::String (typeid (c).name()).contains (className);
    }

    // The handlers belong to the menu's item components, so the pointers are good only while the
    // menu is open.
    std::vector<juce::AccessibilityHandler*> menuItemHandlers (juce::Component& menu)
    {
        // A menu opened for a component that is not accessible turns its accessibility off.
        if (!menu.isAccessible())
            menu.setAccessible (true);

        std::vector<juce::AccessibilityHandler*> handlers;

        for (auto* child : menu.getChildren())
            if (isNamed (*child, "ItemComponent"))
                if (auto* handler = child->getAccessibilityHandler())
                    handlers.push_back (handler);

        return handlers;
    }
} // namespace

void ensureGui()
{
    auto& session = guiSession();

    if (session == nullptr)
    {
        tolerateXErrors();
        session = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    // Done on each call, not just the first, so that a default look replaced since then gets the
    // font too.
    look::useEmbeddedSansSerif (juce::LookAndFeel::getDefaultLookAndFeel());
}

// Does nothing when no session was started. A later ensureGui would start a new one.
void shutDownGui()
{
    guiSession().reset();
}

// Needs no window. The image grows with the scale, so a 200 x 30 component at 3.0 gives 600 x 90
// pixels with strokes drawn at that size, not enlarged afterwards. The component's own alpha is
// ignored.
juce::Image paintToImage (juce::Component& component, float scale)
{
    return paintToImage (juce::roundToInt ((float) component.getWidth() * scale),
                         juce::roundToInt ((float) component.getHeight() * scale),
                         [&] (juce::Graphics& g)
                         {
                             g.addTransform (juce::AffineTransform::scale (scale));
                             component.paintEntireComponent (g, true);
                         });
}

juce::Image paintToImage (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    // At least one pixel each way, so that an empty component still gives a valid image. It starts
    // out transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

// Blank means one colour throughout, whichever it is: a plain opaque fill counts as blank, and so
// does an invalid image.
bool isBlank (const juce::Image& image)
{
    if (!image.isValid())
        return true;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto first = pixels.getPixelColour (0, 0);

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour (x, y) != first)
                return false;

    return true;
}

// Both checks record a failure and carry on, since a constructor cannot return early with a fatal
// assertion. The content is not owned and must outlive the host.
DesktopHost::DesktopHost (juce::Component& contentToHost, int width, int height) : content (contentToHost)
{
    if (!hasDisplay())
        ADD_FAILURE() << "pointer tests need an X display: run them under xvfb-run";

    if (!inDesktopSuite())
        ADD_FAILURE() << "put tests that use the desktop in a suite whose name ends in \"Desktop\": ctest runs those "
                         "one at a time";

    ensureGui();

    // Real pointer events would reach the window at the parked pointer's place and mix with the synthetic ones.
    const auto screen = screenArea();
    // The bottom right corner lies just outside the screen, so one pixel is taken off: a 1280 x
    // 1024 screen parks the pointer at (1279, 1023).
    juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));

    content.setBounds (0, 0, width, height);
    frame.addAndMakeVisible (content);
    frame.setBounds (screen.getX(), screen.getY(), width, height);
    // On X11 a temporary window bypasses the window manager, which could otherwise move or
    // decorate it.
    frame.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    frame.setVisible (true);

    // Focus makes this process the active one, which JUCE's popup menus ask for before they stay open.
    frame.grabKeyboardFocus();
}

DesktopHost::~DesktopHost()
{
    // Menus go first and their pending messages are delivered while the content is still in its
    // window, since a menu's callback may refer to it.
    juce::PopupMenu::dismissAllActiveMenus();
    dispatchPendingMessages();
    frame.removeChildComponent (&content);
    frame.removeFromDesktop();
}

// The clock starts at the present and is then moved on by hand, so tests set the time between
// events without waiting.
Pointer::Pointer (juce::Component& targetComponent) : target (targetComponent), time (juce::Time::currentTimeMillis())
{
}

juce::ComponentPeer* Pointer::peer() const
{
    return target.getPeer();
}

// From the target's coordinates to those of the window's top component, which the peer expects.
// The peer must exist, so callers check for it first.
juce::Point<float> Pointer::inPeer (juce::Point<float> p) const
{
    return peer()->getComponent().getLocalPoint (&target, p);
}

void Pointer::send (juce::Point<float> p)
{
    auto* windowPeer = peer();

    if (windowPeer == nullptr)
    {
        ADD_FAILURE() << "the pointer's target is not on the desktop";
        return;
    }

    // What the X11 peer does before it hands an event on: the modifiers JUCE reads for the event.
    juce::ModifierKeys::currentModifiers = keys.withFlags (buttons.getRawFlags());
    // The window finds the component under the point itself, so an event can land on something
    // that covers the target.
    windowPeer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer (p),
                                  juce::ModifierKeys::currentModifiers, juce::MouseInputSource::defaultPressure,
                                  juce::MouseInputSource::defaultOrientation, time);
    last = p;
}

void Pointer::move (juce::Point<float> p)
{
    time += 10;
    buttons = {};
    send (p);
}

// Splits `mods` into held keys and buttons. They stay in force for the drags that follow, until
// up() clears them.
void Pointer::press (juce::Point<float> p, juce::ModifierKeys mods, int gapMs)
{
    time += gapMs;
    keys = mods.withoutMouseButtons();
    buttons = mods.withOnlyMouseButtons();

    // Without a button in `mods` the press is a left click, so callers can pass just shift or
    // ctrl.
    if (!buttons.isAnyMouseButtonDown())
        buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    send (p);
}

// The gap is longer than the double-click time, so this press never joins an earlier click.
void Pointer::down (juce::Point<float> p, juce::ModifierKeys mods)
{
    press (p, mods, juce::MouseEvent::getDoubleClickTimeout() + 100);
}

// Needs a press before it, otherwise the events are plain moves. From (0, 0) to (40, 0) in 4 steps
// it sends x = 10, 20, 30 and 40.
void Pointer::dragTo (juce::Point<float> p, int steps)
{
    // Copied because send() changes `last` at every step.
    const auto from = last;
    steps = juce::jmax (1, steps);

    for (int i = 1; i <= steps; ++i)
    {
        time += 10;
        send (from + (p - from) * ((float) i / (float) steps));
    }
}

void Pointer::up()
{
    time += 10;
    buttons = {};
    // The release still carries the held keys, so a mouseUp handler sees them. They are dropped
    // afterwards, because JUCE's current modifiers are global and would reach later events.
    send (last);
    setKeys ({});
}

void Pointer::click (juce::Point<float> p, juce::ModifierKeys mods)
{
    down (p, mods);
    up();
}

void Pointer::rightClick (juce::Point<float> p, juce::ModifierKeys mods)
{
    click (p, mods.withoutMouseButtons().withFlags (juce::ModifierKeys::rightButtonModifier));
}

// The second press comes 40 ms after the first: 10 ms to the release and 30 ms more.
void Pointer::doubleClick (juce::Point<float> p, juce::ModifierKeys mods)
{
    click (p, mods);
    pressAgain (p, mods);
    up();
}

// Leaves the button down, so a test can drag from the second press. The caller ends it with up().
void Pointer::pressAgain (juce::Point<float> p, juce::ModifierKeys mods)
{
    press (p, mods, 30);
}

void Pointer::drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods, int steps)
{
    down (from, mods);
    dragTo (to, steps);
    up();
}

// One event per notch, so -3 sends three events downwards and 0 sends none.
void Pointer::wheel (juce::Point<float> p, int notches, juce::ModifierKeys mods)
{
    for (int i = 0; i < std::abs (notches); ++i)
        wheelEvent (p, {0.0f, notches < 0 ? -notch : notch, false, false, false}, mods);
}

void Pointer::smoothWheel (juce::Point<float> p, float deltaY, juce::ModifierKeys mods)
{
    // The fourth value marks the movement as smooth, as from a trackpad, which a component may
    // treat differently from notches.
    wheelEvent (p, {0.0f, deltaY, false, true, false}, mods);
}

void Pointer::wheelEvent (juce::Point<float> p, const juce::MouseWheelDetails& details, juce::ModifierKeys mods)
{
    auto* windowPeer = peer();

    if (windowPeer == nullptr)
    {
        ADD_FAILURE() << "the pointer's target is not on the desktop";
        return;
    }

    time += 10;
    // handleMouseWheel takes no modifiers, so the keys have to be in JUCE's global state before
    // the call.
    setKeys (mods.withoutMouseButtons());
    windowPeer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer (p), time, details);
    last = p;
    setKeys ({});
}

void Pointer::setKeys (juce::ModifierKeys newKeys)
{
    keys = newKeys.withoutMouseButtons();
    juce::ModifierKeys::currentModifiers = keys.withFlags (buttons.getRawFlags());
}

juce::Component* shownMenu()
{
    auto& desktop = juce::Desktop::getInstance();

    // Runs from the front window backwards, so with a submenu open the submenu is found before its
    // parent.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isVisible() && isNamed (*c, "MenuWindow"))
            return c;

    return nullptr;
}

std::vector<MenuEntry> shownMenuEntries()
{
    std::vector<MenuEntry> entries;

    if (auto* menu = shownMenu())
    {
        for (auto* handler : menuItemHandlers (*menu))
        {
            const auto state = handler->getCurrentState();
            // Whether an item can be chosen is read from its press action, which an item that
            // cannot be triggered does not offer.
            entries.push_back ({handler->getTitle(),
                                handler->getActions().contains (juce::AccessibilityActionType::press),
                                state.isChecked(), state.isExpandable()});
        }
    }

    return entries;
}

bool pickMenuItem (const juce::String& text)
{
    auto* menu = shownMenu();

    if (menu == nullptr)
        return false;

    for (auto* handler : menuItemHandlers (*menu))
        if (handler->getTitle() == text && handler->getActions().contains (juce::AccessibilityActionType::press))
            return handler->getActions().invoke (juce::AccessibilityActionType::press);

    return false;
}

void dismissMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
}

// The key goes to whichever component has the keyboard focus; `inWindow` merely selects the
// window. Returns whether the key was used.
bool pressKey (juce::Component& inWindow, const juce::KeyPress& key)
{
    auto* peer = inWindow.getPeer();

    if (peer == nullptr)
    {
        ADD_FAILURE() << "the key's target is not on the desktop";
        return false;
    }

    return peer->handleKeyPress (key);
}

// Depth first, with a parent tested before its children, so the outermost match on a branch wins.
// Null when nothing matches.
juce::Component* findComponent (juce::Component& root, const std::function<bool (juce::Component&)>& accepts)
{
    if (accepts (root))
        return &root;

    for (auto* child : root.getChildren())
        if (auto* found = findComponent (*child, accepts))
            return found;

    return nullptr;
}

} // namespace kolvaray::testing
