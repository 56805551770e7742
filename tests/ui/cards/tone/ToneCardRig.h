#pragma once

#include "../CardTestRig.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/SlotRecords.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/UiHarness.h"
#include "ui/cards/framework/CardFactory.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace kolvaray::testing
{

// A card of the class on its holder over a real processor's MASTER, shown in a window of its own at the pane's
// size, so every edit goes through the real undo session and pointer events reach it.
template <class Card> class CardOnProcessor : public UiTest
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<KolvaRayProcessor>();
        channel = processor->getScene (0).getChildWithName (EngineIds::master);
        holder = ui::makeHolder<Card> (&palette, prefix(), ui::LiveSource{});
        card = &dynamic_cast<ui::CardOf<Card>&> (*holder).card;
        holder->setSlotState (channel, 20.0f, 20000.0f);
        host = std::make_unique<DesktopHost> (*holder, width, height);
        holder->setBounds (0, 0, width, height);
        processor->undoManager.clearUndoHistory();
    }

    void TearDown() override
    {
        host.reset();
        holder.reset();
        processor.reset();
    }

    // The slot id the card is made for.
    virtual juce::String prefix() const = 0;

    // Puts a property on the channel as stored state, with no undo history.
    void store (const char* name, juce::var value)
    {
        channel.setProperty (name, value, nullptr);
        processor->undoManager.clearUndoHistory();
    }

    int undoSteps() const { return processor->undoManager.getUndoDescriptions().size(); }

    static constexpr int width = 704, height = 352;

    const ui::Palette palette;
    std::unique_ptr<KolvaRayProcessor> processor;
    juce::ValueTree channel;
    std::unique_ptr<ui::CardBody> holder;
    Card* card = nullptr;
    std::unique_ptr<DesktopHost> host;
};

} // namespace kolvaray::testing

namespace kolvaray::testing
{

// A kind's card from the factory over a running chain of that module alone, with the settings given, shown in a
// window at the pane's size; its snapshots come from the chain as the channel editor's do.
template <class Card> struct CardOverChain
{
    CardOverChain (int kindToUse, std::initializer_list<std::pair<const char*, double>> settings)
        : kind (kindToUse), stage (stageIdOf (kind, 1)), audio ({kind}, 0.5f)
    {
        const auto prefix = juce::String::charToString (getModuleTypeInfo (kind).code) + "1";

        for (const auto& [name, value] : settings)
            audio.channel.setProperty (prefix + name, value, nullptr);

        audio.record = readChannelRecord (audio.channel, false);
        syncChain (audio.chain, audio.record);

        holder = ui::makeCard (
            &palette, prefix, [this] { return ui::fetchLive (&audio.chain, kind, stage); }, audio.channel);
        card = holder != nullptr ? dynamic_cast<Card*> (holder->getChildComponent (0)) : nullptr;

        if (holder != nullptr)
        {
            holder->setSlotState (audio.channel, 20.0f, 20000.0f);
            host = std::make_unique<DesktopHost> (*holder, 704, 352);
            holder->setBounds (0, 0, 704, 352);
        }
    }

    // Takes the settings' changes to the running chain.
    void sync()
    {
        audio.record = readChannelRecord (audio.channel, false);
        syncChain (audio.chain, audio.record);
    }

    const int kind, stage;
    AudioRunner audio;
    const ui::Palette palette;
    std::unique_ptr<ui::CardBody> holder;
    Card* card = nullptr; // null when the factory made another class
    std::unique_ptr<DesktopHost> host;
};

} // namespace kolvaray::testing
