#include "ui/cards/framework/CardFactory.h"

#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/SlotRecords.h"

#include <array>
#include <utility>

namespace kolvaray::ui
{

// The card class of each kind (type); REVERB has two (plain and room), chosen by the slot's "Model".
template <int Kind> struct CardOfKind;

EmptyCard::EmptyCard (const Palette* paletteToUse, LiveSource source, juce::String slotPrefix)
    : palette (paletteToUse), liveSource (std::move (source)), prefix (std::move (slotPrefix))
{
    setInterceptsMouseClicks (false, false);
}

} // namespace kolvaray::ui

// One block per kind, in kind order. A card comes in by its header and one line in its kind's block; the
// comment lines between the blocks keep each card's change apart from its neighbours'.
#define KOLVARAY_CARD_OF_KIND(kind, Card)                                                                              \
    template <> struct kolvaray::ui::CardOfKind<kolvaray::ModuleType::kind>                                            \
    {                                                                                                                  \
        using type = kolvaray::ui::Card;                                                                               \
    }

#define KOLVARAY_REVERB_CARDS(PlainCard, RoomCard)                                                                     \
    template <> struct kolvaray::ui::CardOfKind<kolvaray::ModuleType::reverb>                                          \
    {                                                                                                                  \
        using plain = kolvaray::ui::PlainCard;                                                                         \
        using room = kolvaray::ui::RoomCard;                                                                           \
    }

// AMP
#include "ui/cards/drive/AmpCard.h"
KOLVARAY_CARD_OF_KIND (amp, AmpCard);

// CLIP
#include "ui/cards/dynamics/ClipCard.h"
KOLVARAY_CARD_OF_KIND (clip, ClipCard);

// COMP
#include "ui/cards/dynamics/CompCard.h"
KOLVARAY_CARD_OF_KIND (comp, CompCard);

// DELAY
#include "ui/cards/space/DelayCard.h"
KOLVARAY_CARD_OF_KIND (delay, DelayCard);

// DISTORT
#include "ui/cards/drive/DistCard.h"
KOLVARAY_CARD_OF_KIND (distort, DistCard);

// EQ
#include "ui/cards/eq/EqStage.h"
KOLVARAY_CARD_OF_KIND (eq, EqStage);

// FILTER
#include "ui/cards/tone/FilterCard.h"
KOLVARAY_CARD_OF_KIND (filter, FilterCard);

// GATE
#include "ui/cards/dynamics/GateCard.h"
KOLVARAY_CARD_OF_KIND (gate, GateCard);

// LIMITER
#include "ui/cards/dynamics/LimiterCard.h"
KOLVARAY_CARD_OF_KIND (limiter, LimiterCard);

// OTT
#include "ui/cards/dynamics/OttCard.h"
KOLVARAY_CARD_OF_KIND (ott, OttCard);

// PHASER
#include "ui/cards/tone/PhaserCard.h"
KOLVARAY_CARD_OF_KIND (phaser, PhaserCard);

// REVERB: the plain card for "Model" 0, the room-model card for the others
#include "ui/cards/space/ReverbCard.h"
#include "ui/cards/space/RoomCard.h"
KOLVARAY_REVERB_CARDS (ReverbCard, RoomCard);

// SPREADER
#include "ui/cards/space/SpreaderCard.h"
KOLVARAY_CARD_OF_KIND (spreader, SpreaderCard);

// TRANSIENT
#include "ui/cards/dynamics/TransCard.h"
KOLVARAY_CARD_OF_KIND (transient, TransCard);

// UTILITY
#include "ui/cards/space/UtilityCard.h"
KOLVARAY_CARD_OF_KIND (utility, UtilityCard);

// WIDTH
#include "ui/cards/space/WidthCard.h"
KOLVARAY_CARD_OF_KIND (width, WidthCard);

// End of the kinds.

#undef KOLVARAY_CARD_OF_KIND
#undef KOLVARAY_REVERB_CARDS

namespace kolvaray::ui
{

namespace
{
    using Maker = std::unique_ptr<CardBody> (*) (const Palette*, const juce::String&, const LiveSource&,
                                                 const juce::ValueTree&);

    template <int Kind>
    std::unique_ptr<CardBody> makeOfKind (const Palette* palette, const juce::String& prefix,
                                          const LiveSource& liveSource, const juce::ValueTree& channel)
    {
        if constexpr (Kind == ModuleType::reverb)
        {
            using Cards = CardOfKind<Kind>;

            if (usesRoomCard (channel, prefix))
                return makeHolder<typename Cards::room> (palette, prefix, liveSource);

            return makeHolder<typename Cards::plain> (palette, prefix, liveSource);
        }
        else
        {
            juce::ignoreUnused (channel);
            return makeHolder<typename CardOfKind<Kind>::type> (palette, prefix, liveSource);
        }
    }

    template <int... Kinds> constexpr auto makerTable (std::integer_sequence<int, Kinds...>)
    {
        return std::array<Maker, sizeof...(Kinds)>{makeOfKind<Kinds + 1>...};
    }

    // Kind k at index k - 1.
    constexpr auto makers = makerTable (std::make_integer_sequence<int, kNumModuleTypes>{});
} // namespace

bool usesRoomCard (const juce::ValueTree& channel, const juce::String& prefix)
{
    return readSlotChoice (channel, prefix + "Model", 0) != 0;
}

std::unique_ptr<CardBody> makeCard (const Palette* palette, const juce::String& prefix, LiveSource liveSource,
                                    const juce::ValueTree& channel)
{
    int kind = 0, instance = 0;
    juce::String name;

    // A parameter id ("d1Drive") is not a slot id: its card would address properties of no slot.
    if (!parseParamId (prefix, kind, instance, &name) || name.isNotEmpty() || kind < 1 || kind > kNumModuleTypes)
        return {};

    return makers[(size_t) kind - 1](palette, prefix, liveSource, channel);
}

} // namespace kolvaray::ui
