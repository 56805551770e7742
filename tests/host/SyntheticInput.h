#pragma once

#include <dlfcn.h>

// Pointer and key input through the X server's test extension, as a user's own hands give it: the events reach
// whichever window is under the pointer, the plug-in's own included, whatever copy of JUCE drives it. Xlib and
// the extension are loaded at run time, as JUCE loads Xlib.
namespace kolvaray::testing
{

class SyntheticInput
{
public:
    SyntheticInput()
    {
        x11 = dlopen ("libX11.so.6", RTLD_NOW);
        xtst = dlopen ("libXtst.so.6", RTLD_NOW);

        if (x11 == nullptr || xtst == nullptr)
            return;

        openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
        sync = reinterpret_cast<Sync> (dlsym (x11, "XSync"));
        stringToKeysym = reinterpret_cast<StringToKeysym> (dlsym (x11, "XStringToKeysym"));
        keysymToKeycode = reinterpret_cast<KeysymToKeycode> (dlsym (x11, "XKeysymToKeycode"));
        fakeMotion = reinterpret_cast<FakeMotion> (dlsym (xtst, "XTestFakeMotionEvent"));
        fakeButton = reinterpret_cast<FakeButton> (dlsym (xtst, "XTestFakeButtonEvent"));
        fakeKey = reinterpret_cast<FakeKey> (dlsym (xtst, "XTestFakeKeyEvent"));

        if (openDisplay != nullptr && closeDisplay != nullptr && sync != nullptr && stringToKeysym != nullptr &&
            keysymToKeycode != nullptr && fakeMotion != nullptr && fakeButton != nullptr && fakeKey != nullptr)
            display = openDisplay (nullptr);
    }

    ~SyntheticInput()
    {
        if (display != nullptr)
            closeDisplay (display);

        if (xtst != nullptr)
            dlclose (xtst);

        if (x11 != nullptr)
            dlclose (x11);
    }

    bool isReady() const noexcept { return display != nullptr; }

    // Screen coordinates; the events are in the server's queue when these return.
    void moveTo (int x, int y)
    {
        fakeMotion (display, -1, x, y, 0);
        sync (display, 0);
    }

    void click (int x, int y)
    {
        moveTo (x, y);
        fakeButton (display, 1, 1, 0);
        fakeButton (display, 1, 0, 0);
        sync (display, 0);
    }

    // A key by its X name: "d", "Return", "Escape".
    void key (const char* name)
    {
        const auto code = keysymToKeycode (display, stringToKeysym (name));
        fakeKey (display, code, 1, 0);
        fakeKey (display, code, 0, 0);
        sync (display, 0);
    }

private:
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using Sync = int (*) (void*, int);
    using StringToKeysym = unsigned long (*) (const char*);
    using KeysymToKeycode = unsigned char (*) (void*, unsigned long);
    using FakeMotion = int (*) (void*, int, int, int, unsigned long);
    using FakeButton = int (*) (void*, unsigned int, int, unsigned long);
    using FakeKey = int (*) (void*, unsigned int, int, unsigned long);

    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Sync sync = nullptr;
    StringToKeysym stringToKeysym = nullptr;
    KeysymToKeycode keysymToKeycode = nullptr;
    FakeMotion fakeMotion = nullptr;
    FakeButton fakeButton = nullptr;
    FakeKey fakeKey = nullptr;

    SyntheticInput (const SyntheticInput&) = delete;
    SyntheticInput& operator= (const SyntheticInput&) = delete;
};

} // namespace kolvaray::testing
