#pragma once

// The card holder and the card factory: the channel editor asks makeCard for the holder of the selected slot's
// card, hands it the channel tree and the band edges through setSlotState, places it and destroys it when the
// selection moves on. It never sees card classes.
//
// A card class has a constructor (palette, liveSource, prefix) (or, as the EQ's, (palette, prefix,
// liveSource)) and a setSlotState (juce::ValueTree) (or setSlotState (juce::ValueTree, float lo, float hi) to
// receive the band edges too). It comes into the factory with one line in its kind's block of CardFactory.cpp,
// with its header above the line:
//
//   // COMP
//   #include "ui/cards/dynamics/CompCard.h"
//   KOLVARAY_CARD_OF_KIND (comp, CompCard);
//
// The class is named as it is inside namespace kolvaray::ui. Every kind needs its block (the factory does not
// compile without it); a kind whose card does not exist yet names EmptyCard there.
// REVERB's block names its two cards: KOLVARAY_REVERB_CARDS (ReverbCard, RoomCard).

#include "ui/cards/framework/LiveCard.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace kolvaray::ui
{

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

// The holder of a card class built from what the factory hands every card, in the order the class takes it.
template <class Card>
std::unique_ptr<CardBody> makeHolder (const Palette* palette, const juce::String& prefix, const LiveSource& liveSource)
{
    if constexpr (std::is_constructible_v<Card, const Palette*, LiveSource, juce::String>)
        return std::make_unique<CardOf<Card>> (palette, liveSource, prefix);
    else
        return std::make_unique<CardOf<Card>> (palette, prefix, liveSource);
}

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

// Whether a REVERB slot shows the room-model card: its "Model", as the audio reads it, is not 0.
bool usesRoomCard (const juce::ValueTree& channel, const juce::String& prefix);

// The holder of the card of the slot's kind, or none for a prefix that is not a slot id (a kind's letter and
// an instance 1 to 10). The channel tree only chooses between the variants of a kind (REVERB's "Model"); the
// caller hands it to the holder afterwards. The factory neither sizes the holder nor hands it the tree.
std::unique_ptr<CardBody> makeCard (const Palette* palette, const juce::String& prefix, LiveSource liveSource,
                                    const juce::ValueTree& channel);

} // namespace kolvaray::ui
