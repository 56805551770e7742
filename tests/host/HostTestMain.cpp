#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdio>

#if KOLVARAY_KEEP_PLUGIN_LOADED
#include <dlfcn.h>
#endif

// JUCE's plug-in hosting expects the message manager on the thread that creates, prepares and
// saves the instances: here, the test thread, for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

#if KOLVARAY_KEEP_PLUGIN_LOADED
    // LeakSanitizer looks for pointers to the heap only in modules still loaded when the process ends: once
    // JUCE unloads the plug-in, what its statics hold would be reported as leaked. A handle that never
    // lets go keeps the plug-in's library mapped to the end.
    const auto binary = juce::File (KOLVARAY_VST3_BUNDLE)
                            .getChildFile ("Contents/x86_64-linux")
                            .getChildFile (juce::File (KOLVARAY_VST3_BUNDLE).getFileNameWithoutExtension() + ".so");

    if (dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NODELETE) == nullptr)
    {
        std::fprintf (stderr, "cannot keep the plug-in loaded: %s\n", dlerror());
        return 1;
    }
#endif

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
