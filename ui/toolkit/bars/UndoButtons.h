#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The header's undo and redo buttons, side by side, drawn as curved arrows. They drive the processor's undo
// manager and follow it through its change broadcasts.
namespace kolvaray::ui
{

class UndoButtons : public juce::Component, public juce::TooltipClient, private juce::ChangeListener
{
public:
    // Button codes shared by the hit test, the hover state, the tooltip and the click.
    static constexpr int undoCode = -1;
    static constexpr int redoCode = 1;
    static constexpr int noButton = 0;

    enum class Arrow
    {
        undo,
        redo
    };

    explicit UndoButtons (juce::UndoManager& undoManager);
    ~UndoButtons() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;

    int buttonAt (juce::Point<float> point) const;
    juce::String tipFor (int buttonCode) const;
    juce::Rectangle<float> buttonBounds (int buttonCode) const;
    int getHoverButton() const noexcept { return hoverButton; }

    static void drawArrow (juce::Graphics& g, juce::Rectangle<float> r, Arrow which, bool enabled, bool hovered);
    static juce::Colour arrowColour (bool enabled, bool hovered);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }

    juce::UndoManager& undoManager;
    int hoverButton = noButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoButtons)
};

} // namespace kolvaray::ui
