#include "ui/cards/framework/CardFactory.h"

#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"

namespace kolvaray::ui
{

EmptyCard::EmptyCard (const Palette* paletteToUse, LiveSource source, juce::String slotPrefix)
    : palette (paletteToUse), liveSource (std::move (source)), prefix (std::move (slotPrefix))
{
    setInterceptsMouseClicks (false, false);
}

std::unique_ptr<CardBody> makeCard (const Palette* palette, const juce::String& prefix, LiveSource liveSource,
                                    const juce::ValueTree&)
{
    int kind = 0, instance = 0;

    if (!parseParamId (prefix, kind, instance) || kind < 1 || kind > kNumModuleTypes)
        return {};

    return std::make_unique<CardOf<EmptyCard>> (palette, std::move (liveSource), prefix);
}

} // namespace kolvaray::ui
