#pragma once

#include "ui/cards/framework/CardFactory.h"

#include "../CardTestRig.h"
#include "engine/model/Identifiers.h"
#include "ui/ControlRig.h"
#include "ui/UiHarness.h"
#include "ui/cards/LiveSnapshot.h"
#include "ui/engine/chain/ChainOps.h"

#include <memory>

// What the COMP, LIMITER and CLIP card tests share: a card of a kind on a real processor's channel (so that its
// drags go through the real undo session), on the desktop so that it ticks, with a clock of the test's own.
namespace kolvaray::testing
{

struct TestClock
{
    static inline double nowMs = 1000.0;
    static double now() { return nowMs; }
};

template <class Card> struct CardOnChannel
{
    static constexpr int width = 704, height = 352; // the channel editor's card area at its design size

    explicit CardOnChannel (int kind, ui::LiveSource source = {})
    {
        prefix = eng::addComponent (rig.channel, false, kind);
        dispatchPendingMessages();
        rig.processor.undoManager.clearUndoHistory();

        holder = ui::makeHolder<Card> (&palette, prefix, source);
        holder->setSlotState (rig.channel, 20.0f, 20000.0f);
        holder->setBounds (0, 0, width, height);
        card().setTickClock (TestClock::now);
    }

    Card& card() { return dynamic_cast<ui::CardOf<Card>&> (*holder).card; }

    // Puts the card in a window so that its ticks run (a card that does not show takes no snapshot).
    void show() { host = std::make_unique<DesktopHost> (*holder, width, height); }

    // A tick of the card's timer at a time TestClock moved on by the step.
    void tick (double stepMs = 33.0)
    {
        TestClock::nowMs += stepMs;
        card().timerCallback();
    }

    juce::Identifier id (const char* name) const { return prefix + name; }

    // Stores a property as saved state, outside the undo history.
    void store (const char* name, const juce::var& value)
    {
        rig.channel.setProperty (id (name), value, nullptr);
        dispatchPendingMessages();
    }

    ControlRig rig;
    ui::Palette palette;
    juce::String prefix;
    std::unique_ptr<ui::CardBody> holder;
    std::unique_ptr<DesktopHost> host;
};

// The live source of a slot in a running chain, as the channel editor builds it.
inline ui::LiveSource liveSourceOf (AudioRunner& audio, int kind, int instance = 1)
{
    return [&audio, kind, instance] { return ui::fetchLive (&audio.chain, kind, stageIdOf (kind, instance)); };
}

} // namespace kolvaray::testing
