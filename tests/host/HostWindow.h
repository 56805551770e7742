#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kolvaray::testing
{

// The window a host gives the plug-in's view: a top-level window holding JUCE's VST3 view component.
struct HostWindow : juce::Component
{
    explicit HostWindow (juce::AudioProcessorEditor& view) : editor (view)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }

    ~HostWindow() override
    {
        removeChildComponent (&editor);
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    // Resizes as a host does on a user's drag of its frame: the view asks the plug-in for the size it
    // accepts and takes that.
    void resizeBy (int width, int height)
    {
        editor.setSize (width, height);
        setSize (editor.getWidth(), editor.getHeight());
    }

    juce::AudioProcessorEditor& editor;
};

} // namespace kolvaray::testing
