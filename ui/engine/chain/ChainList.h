#pragma once

#include "ui/engine/chain/AddMenuLook.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kolvaray::ui
{

// Where the rows of a chain list lie for its size: eleven steps (ten component rows and the add row) fill
// the height, each row followed by a 4 px gap.
struct ChainListGeometry
{
    static ChainListGeometry forSize (float width, float height);

    float width = 0.0f;
    float height = 0.0f;
    float rowStep = 40.0f;
    float ringSide = 18.0f;

    float rowHeight() const noexcept { return rowStep - 4.0f; }
    juce::Rectangle<float> row (int place) const;
    juce::Rectangle<float> lampColumn (int place) const;
    juce::Rectangle<float> removeButton (int place) const;
    juce::Rectangle<float> mixRing (int place) const;
    juce::Rectangle<float> mixHitArea (int place) const { return mixRing (place).expanded (3.0f); }
    juce::Rectangle<float> addRow (int count) const { return row (juce::jmin (count, 10)); }

    // The component row (0..count-1) under a point; the gaps, the add row and the empty places below it
    // belong to none (-1).
    int rowAt (juce::Point<float> point, int count) const;
    // The place a dragged component lands on, 0..max(count - 1, 0).
    int dropIndexAt (float y, int count) const;
};

// What lies under the pointer, in the order the list tests it.
enum class ChainListArea
{
    none,
    addRow,
    removeButton,
    lamp,
    mixRing,
    row
};

ChainListArea chainListAreaAt (const ChainListGeometry& geometry, juce::Point<float> point, int count);
juce::String chainListTooltip (ChainListArea area);

// The boxes of a row's number and label: the label gets what the number, the MIX ring and the remove
// button leave.
struct ChainRowText
{
    juce::Rectangle<float> number, label;
};

ChainRowText chainRowTextBoxes (juce::Rectangle<float> row);

// A row's label: "MIX 40%" while its ring is dragged, else the slot's name, with "  OFF" when it is off.
juce::String chainRowLabel (const juce::String& slotId, bool on, bool mixDragged, float mix);

// Where the component that ends a reorder drag over place t lands, as a gap index of the chain before the
// move: the place under the pointer, past the component's own gap when it moves down.
int reorderGapIndex (const juce::StringArray& ids, const juce::String& draggedId, int dropPlace);

// The Mix a ring drag gives: up 200 px (1000 px fine) raises it by 1; dy is the pointer's travel down.
float mixAfterDrag (float mixAtGrab, float dy, bool fine);

// The component menu's items for a component that is on or off.
juce::PopupMenu chainComponentMenu (bool on);

// Carries out a pick from chainComponentMenu on a slot of the channel, each as one undo step; true when it
// changed something. The menu is asynchronous: a slot that left the chain meanwhile (an undo, another view)
// is left alone, since a reset would wipe the settings the channel keeps for its return.
bool applyChainComponentChoice (juce::ValueTree channel, bool isBand, const juce::String& slotId, int item);

// The vertical list of a channel's components in the channel editor: one row per component with its lamp,
// number, name, MIX ring and remove cross, and the add row below. It keeps no chain of its own: every paint
// and pointer event reads "order" anew, and every chain change goes through the chain operations.
class ChainList : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit ChainList (const Palette* palette);
    ~ChainList() override;

    std::function<void (const juce::String&)> onSelect; // a row clicked, or a component added
    juce::String selectedId;                            // written by the channel editor

    // Written by the channel editor when it opens a channel.
    juce::ValueTree channel;
    bool isBand = false;
    int hoverRow = -1;

    bool isOn (const juce::String& slotId) const;
    void setOn (const juce::String& slotId, bool on);
    // The slot's own Mix, 0..1; a slot of no kind or without a Mix writes nothing.
    float getMix (const juce::String& slotId) const;
    void setMix (const juce::String& slotId, float value);
    bool canAdd() const;

    ChainListGeometry geometry() const;
    bool isReorderDragging() const noexcept { return reorderDragging; }
    bool isMixDragging() const noexcept { return mixDragging; }
    // Runs the component menu's action for a result (0 or less: dismissed).
    void handleMenuResult (const juce::String& slotId, int result);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    juce::StringArray chainIds() const;
    void openComponentMenu (const juce::String& slotId);
    void openAddMenu();
    void paintRow (juce::Graphics& g, const juce::String& slotId, int chainIndex, juce::Rectangle<float> bounds,
                   bool hovered, bool dragged);
    void paintAddRow (juce::Graphics& g, juce::Rectangle<float> bounds, bool full);

    const Palette* palette;
    addmenu::MenuLook menuLook;
    juce::String pressedId;
    bool reorderDragging = false;
    bool mixDragging = false;
    float dragY = 0.0f;
    float mixAtGrab = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainList)
};

} // namespace kolvaray::ui
