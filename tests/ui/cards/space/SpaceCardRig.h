#pragma once

#include "ui/ControlRig.h"
#include "ui/UiHarness.h"
#include "ui/cards/framework/CardFactory.h"

#include <memory>

// A space card in its holder at its size in the ENGINE page's selected-module pane at the editor's design
// size, over a channel tree of its own (CardOnChannel) or over a real processor's channel, so that edits meet
// its undo session (CardOnProcessor; pointer tests, on the desktop).
namespace kolvaray::testing
{

constexpr int cardDesignWidth = 704, cardDesignHeight = 352;

template <class Card>
std::unique_ptr<ui::CardBody> holderOf (const ui::Palette& palette, const char* prefix, ui::LiveSource source = {})
{
    return ui::makeHolder<Card> (&palette, prefix, std::move (source));
}

template <class Card> Card& cardIn (ui::CardBody& holder)
{
    return dynamic_cast<ui::CardOf<Card>&> (holder).card;
}

template <class Card, const char* Prefix> class CardOnChannel : public UiTest
{
protected:
    ui::Palette palette;
    juce::ValueTree channel{"MASTER"};
    std::unique_ptr<ui::CardBody> holder = holderOf<Card> (palette, Prefix);
    Card& card = cardIn<Card> (*holder);

    void SetUp() override
    {
        holder->setSlotState (channel, 20.0f, 20000.0f);
        holder->setBounds (0, 0, cardDesignWidth, cardDesignHeight);
    }
};

template <class Card, const char* Prefix> class CardOnProcessor : public UiTest
{
protected:
    ControlRig rig;
    ui::Palette palette;
    std::unique_ptr<ui::CardBody> holder = holderOf<Card> (palette, Prefix);
    Card& card = cardIn<Card> (*holder);
    std::unique_ptr<DesktopHost> host;

    void SetUp() override
    {
        holder->setSlotState (rig.channel, 20.0f, 20000.0f);
        host = std::make_unique<DesktopHost> (*holder, cardDesignWidth, cardDesignHeight);
        holder->setBounds (0, 0, cardDesignWidth, cardDesignHeight);
    }

    // Where a knob's face is, in the card's coordinates.
    static juce::Point<float> faceOf (const ui::Knob& knob)
    {
        return knob.getFace().getCentre() + knob.getPosition().toFloat();
    }
};

} // namespace kolvaray::testing
