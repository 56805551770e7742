/*
 * Holds the defaults and shared steps of a module card. The constructor works out from the slot id
 * whether the kind is a module, which decides if the pass-through note is drawn. Settings are read
 * from slotState under the prefix, while live values come from the snapshot that beginTick stores
 * in live, so a tick calls it before using live.
 */
#include "ui/cards/framework/LiveCard.h"

#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/toolkit/look/Look.h"

#include <algorithm>

namespace kolvaray::ui
{

namespace
{
    double hiResMilliseconds()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }
} // namespace

LiveCard::LiveCard (const Palette* paletteToUse, LiveSource source, juce::String slotPrefix)
    : palette (paletteToUse), prefix (std::move (slotPrefix)), liveSource (std::move (source)),
      clock (hiResMilliseconds)
{
    int kind = 0, instance = 0;
    parseParamId (prefix, kind, instance);
    isModule = getModuleTypeInfo (kind).isModule;
}

LiveCard::~LiveCard()
{
    stopTimer();
}

juce::String LiveCard::tipTextAt (juce::Point<float>)
{
    return {};
}

std::vector<juce::Rectangle<float>> LiveCard::resetAreas()
{
    return {};
}

juce::Rectangle<float> LiveCard::mainPlotArea()
{
    return getLocalBounds().toFloat();
}

std::vector<juce::Rectangle<float>> LiveCard::plotAreas()
{
    // Goes through the virtual mainPlotArea, so a card that overrides just that one gets its own
    // plot listed here.
    return {mainPlotArea()};
}

juce::String LiveCard::getTooltip()
{
    return tipTextAt (getMouseXYRelative().toFloat());
}

juce::Identifier LiveCard::paramIdentifier (const char* suffix) const
{
    return prefix + suffix;
}

SlotRecord LiveCard::currentSlotRecord() const
{
    return readSlotRecord (slotState, prefix);
}

float LiveCard::paramValue (const char* suffix) const
{
    return readSlotParam (slotState, prefix + suffix, 0.0f);
}

const char* LiveCard::passThroughNoteText() noexcept
{
    return "Pass-through in this build: settings are saved, metering arrives with the sound";
}

// At 30 px high the note gets min (16, 30 - 10 - 17) = 3 px, starting 22 px down; from 43 px it
// has its full 16.
juce::Rectangle<float> LiveCard::passThroughNoteArea (juce::Rectangle<float> area) noexcept
{
    // A body lower than the note's margins keeps it at no height, inside the body.
    const auto height = std::min (16.0f, std::max (0.0f, std::max (0.0f, area.getHeight() - 10.0f) - 17.0f));
    const auto top = std::min (area.getY() + 22.0f, area.getY() + std::max (0.0f, area.getHeight()));
    return {area.getX() + 8.0f, top, std::max (0.0f, area.getWidth() - 16.0f), height};
}

void LiveCard::paintPassThroughNote (juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (isModule)
        return;

    g.setColour (juce::Colour (0xFF949DAB));
    g.setFont (look::font (house::tokens::hintText, 11.0f));
    g.drawText (passThroughNoteText(), passThroughNoteArea (area), juce::Justification::centredLeft, true);
}

std::optional<double> LiveCard::beginTick()
{
    // A hidden card keeps its old snapshot, so live may be out of date until a tick finds the card
    // showing.
    if (!isShowing())
        return std::nullopt;

    live = liveSource ? liveSource() : Live{};
    return clock();
}

} // namespace kolvaray::ui
