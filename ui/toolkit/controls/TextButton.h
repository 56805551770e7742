#pragma once

#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kolvaray::ui
{

// A caption button on the house plate, lit while its owner shows it as active (the header's SAVE button).
class TextButton : public juce::Component
{
public:
    TextButton (const Palette* palette, juce::String caption);
    ~TextButton() override;

    std::function<void()> onClick;
    bool lit = false; // the owner sets it and repaints

    // What the face shows: the caption upper-cased, bright while lit or hovered.
    juce::String shownCaption() const { return caption.toUpperCase(); }
    static juce::Colour captionColour (bool lit, bool hover);

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    const Palette* palette;
    juce::String caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextButton)
};

} // namespace kolvaray::ui
