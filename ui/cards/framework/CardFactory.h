#pragma once

#include "ui/cards/LiveSnapshot.h"
#include "ui/toolkit/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>

namespace kolvaray::ui
{

using LiveSource = std::function<Live()>;

// What the channel editor holds of a module card: a component it places, hands the channel tree (with the
// edges of the channel's band, for the cards that shade it) and destroys when the selection moves on.
class CardBody : public juce::Component
{
public:
    CardBody() = default;

    virtual void setSlotState (juce::ValueTree channel, float bandLo, float bandHi) = 0;
};

// The holder of one card class, holding the card by value and keeping it at its own size. A card whose
// setSlotState takes the band edges gets them; the others get the tree alone.
template <class Card> class CardOf final : public CardBody
{
public:
    template <class... Args> explicit CardOf (Args&&... args) : card (std::forward<Args> (args)...)
    {
        addAndMakeVisible (card);
    }

    void resized() override { card.setBounds (getLocalBounds()); }

    void setSlotState (juce::ValueTree channel, float bandLo, float bandHi) override
    {
        if constexpr (requires { card.setSlotState (channel, bandLo, bandHi); })
            card.setSlotState (channel, bandLo, bandHi);
        else
            card.setSlotState (channel);
    }

    Card card;
};

// The card area a slot shows until its kind has a card of its own: it keeps what the factory hands a card
// and draws nothing.
class EmptyCard : public juce::Component
{
public:
    EmptyCard (const Palette* palette, LiveSource liveSource, juce::String prefix);

    void setSlotState (juce::ValueTree channel) { slotState = std::move (channel); }

    const Palette* palette;
    LiveSource liveSource;
    juce::String prefix; // the slot id, as in "d1"
    juce::ValueTree slotState;
};

// The holder of the card of the slot's kind, or none for a prefix that names no kind. The channel tree only
// chooses between the variants of a kind; the caller hands it to the holder afterwards.
std::unique_ptr<CardBody> makeCard (const Palette* palette, const juce::String& prefix, LiveSource liveSource,
                                    const juce::ValueTree& channel);

} // namespace kolvaray::ui
