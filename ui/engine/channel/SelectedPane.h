#pragma once

#include "ui/cards/framework/CardFactory.h"
#include "ui/engine/page/LayerCache.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kolvaray::ui
{

// The right side of the channel editor: a panel named after the selected component, with the slot's place in
// the chain, holding the component's card; the empty-channel hint when nothing is selected. The channel editor
// writes its members.
class SelectedPane : public juce::Component
{
public:
    explicit SelectedPane (const Palette* palette);

    juce::String slotId;  // empty when none
    juce::String caption; // "slot 2 of 3"
    CardBody* card = nullptr;
    const Palette* palette;
    std::unique_ptr<CardBody> owner;

    // Shows a new card, or none: the new one is in place before the old one goes.
    void takeCard (std::unique_ptr<CardBody> newCard);

    // The card's place in a pane of this size.
    static juce::Rectangle<int> cardBounds (int width, int height);

    juce::String headerTitle() const;

    void resized() override;
    void paint (juce::Graphics& g) override;

    const LayerCache& getPanelCache() const noexcept { return panelCache; }

private:
    LayerCache panelCache;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectedPane)
};

} // namespace kolvaray::ui
