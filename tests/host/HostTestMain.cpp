#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE's plug-in hosting expects the message manager on the thread that creates, prepares and
// saves the instances: here, the test thread, for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
