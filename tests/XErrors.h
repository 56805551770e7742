#pragma once

#include <dlfcn.h>

namespace kolvaray::testing
{

// Without a window manager the virtual display lacks atoms such as WM_PROTOCOLS that JUCE sets on every
// window, and Xlib's default handler ends the process on the error; JUCE's standalone program ignores X
// errors the same way. Xlib is loaded at run time (by JUCE, and in a host test by the plug-in's JUCE too),
// so the handler goes in through the loaded library.
inline void tolerateXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    [[maybe_unused]] static const bool installed = []
    {
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW);
        auto* setHandler = x11 != nullptr ? reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")) : nullptr;

        if (setHandler != nullptr)
            setHandler ([] (void*, void*) { return 0; });

        return setHandler != nullptr;
    }();
}

} // namespace kolvaray::testing
