#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the editor window's children go: rectangles in the window's design pixels (1000 x 620), placed at a
// scale s = width / 1000 either by scaling their bounds or by giving them their design size under a transform.
namespace kolvaray::ui::editorlayout
{

inline constexpr int designWidth = 1000;
inline constexpr int designHeight = 620;
inline constexpr int minWidth = 720;
inline constexpr int minHeight = 446;
inline constexpr int maxWidth = 3200;
inline constexpr int maxHeight = 1984;
inline constexpr double aspectRatio = (double) designWidth / (double) designHeight;

inline constexpr float headerHeight = 44.0f;
inline constexpr float footerTop = 564.0f;
inline constexpr float footerHeight = 56.0f;

enum class Child
{
    reactorFace,
    engineView,
    viewToggle,
    mixDial,
    inDial,
    outDial,
    inMeter,
    outMeter,
    levelMatchToggle,
    oversampleSelector,
    macrosButton,
    ceilingControl,
    limiterToggle,
    statusStrip,
    presetBar,
    undoButtons,
    saveButton,
    gearButton
};

// What the layout depends on besides the child: the output stage and the two measured button widths.
struct Inputs
{
    bool usesV144Output = true;
    bool hasOversampleSelector = true;
    int oversampleWidth = 0; // the widest oversampling caption, rounded up, plus 36
    int macrosWidth = 0;     // "MACROS", rounded up, plus 32
};

juce::Rectangle<float> designRect (Child child, const Inputs& inputs);

// Scaled children get their rectangle with each value times s, rounded; transformed ones keep their design size.
bool isTransformed (Child child) noexcept;

juce::Rectangle<int> scaledBounds (juce::Rectangle<float> design, float scale);
juce::AffineTransform placementTransform (juce::Rectangle<float> design, float scale);

// The two widths measured in the buttons' caption styles (they need JUCE's GUI running for the fonts).
int measureOversampleWidth();
int measureMacrosWidth();

} // namespace kolvaray::ui::editorlayout
