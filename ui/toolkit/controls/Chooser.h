#pragma once

#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace kolvaray::ui
{

// A drop-down field with step arrows for one choice property of a slot's state tree (a DISTORT algorithm,
// an amp model, a cabinet). It reads the property at each paint and does not listen to the tree: the owner
// hands it the slot's tree whenever the slot changes and repaints it.
class Chooser : public juce::Component
{
public:
    using TextOf = std::function<juce::String (int)>;
    using IndexOf = std::function<int (int)>;

    explicit Chooser (const Palette* palette);
    ~Chooser() override;

    // visibleCount 0 or less means every choice; an empty orderToIndex shows the choices in index order.
    void setup (const juce::Identifier& id, int count, int defaultIndex, TextOf itemText, TextOf groupText,
                IndexOf orderToIndex, int visibleCount);
    void setState (const juce::ValueTree& slotState);

    // The stored choice as the audio reads it (a module parameter's default when absent or not a number),
    // clamped to the choices; without a tree the default.
    int getIndex() const;
    const juce::Identifier& getId() const noexcept { return id; }
    void setIndex (int index);
    void step (int delta);
    void showPopup();

    std::function<void()> onChange;
    juce::String caption;

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

private:
    int indexAt (int position) const;

    const Palette* palette;
    juce::ValueTree state;
    juce::Identifier id{"x"};
    int count = 1;
    int defaultIndex = 0;
    int visibleCount = 1;
    TextOf itemText, groupText;
    IndexOf orderToIndex;
    float wheelAccumulator = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chooser)
};

enum class ChooserZone
{
    stepBack,
    popup,
    stepForward
};

// Where a release lands: the 26 px at either end step, the middle opens the list.
ChooserZone chooserZoneAt (float x, float width) noexcept;

// Where the arrows go from the current choice: its neighbour in the visible order, wrapping. From a choice
// that is not visible, forward goes to the first visible choice and back to the last.
int chooserStepTarget (int current, int delta, int visibleCount, const std::function<int (int)>& orderToIndex);

// The step a wheel event makes, -1, 0 or +1 (turning down steps forward). A wheel with notches steps once per
// event: one X11 notch is 50/256, too little to fill the accumulator. Smooth scrolling adds up until it has
// moved 0.2, and turning back starts again from 0.
int chooserWheelStep (float& accumulator, const juce::MouseWheelDetails& wheel) noexcept;

struct ChooserMenuItem
{
    int index = 0;
    juce::String text;
    bool ticked = false;
};

// One submenu: consecutive visible choices of the same group.
struct ChooserMenuSection
{
    juce::String group;
    std::vector<ChooserMenuItem> items;
};

struct ChooserMenu
{
    std::vector<ChooserMenuSection> sections;
    std::optional<ChooserMenuItem> hidden; // the current choice when it is not in the visible order
};

ChooserMenu chooserMenu (int current, int visibleCount, const std::function<juce::String (int)>& itemText,
                         const std::function<juce::String (int)>& groupText,
                         const std::function<int (int)>& orderToIndex);

} // namespace kolvaray::ui
