#pragma once

#include "engine/model/ModuleTypes.h"
#include "engine/model/SlotRecords.h"
#include "ui/engine/chain/TileLiveLevels.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace kolvaray::ui
{

// How the band blocks share the space: 1..3 rows, and dots in place of mini tiles when compact.
struct BandGridShape
{
    int rows = 1;
    bool compact = false;
};

// The live values of one band, all 0..1: its chain's level, then per chain position a level and a heat.
struct BandLiveState
{
    float level = 0.0f;
    std::array<float, kMaxModulesPerChannel> tileLevels{};
    std::array<float, kMaxModulesPerChannel> tileHeats{};
};

// The bands of the edited scene in MULTI mode, one block each in a grid, drawn by this one component: the
// band's lamp, name, range, its chain as ten mini tiles (dots when compact) and its level. It acts on mouse
// up: the lamp switches the band, a tile opens the band on that component, the rest of the block opens the
// band, a right click asks for the band menu. The page writes the public inputs, sets dirty and repaints.
class BandChainBlock : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr float columnGap = 6.0f;

    BandChainBlock (const Palette* palette, LiveChainFn liveChain);
    ~BandChainBlock() override;

    std::function<void (int band)> onOpenBand;
    std::function<void (int band, const juce::String& slotId)> onOpenSlot;
    std::function<void (int band, juce::Point<float> position)> onBandMenu;
    const juce::Image* grain = nullptr;
    const Palette* palette;
    LiveChainFn liveChain;              // read by the page's timer, never by the block
    juce::Array<juce::ValueTree> bands; // display order: ascending "lo"
    bool destroySide = true;
    float heatDrive = 0.0f;
    float liveness = 1.0f;
    int hoverBand = -1;
    bool dirty = true;
    std::vector<ChannelRecord> records;
    std::vector<BandLiveState> liveStates;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void refreshRecords();
    // An index outside the bands gives an empty record.
    const ChannelRecord& channelRecordOf (int band);

    // Rows and form for a band count across a width; the page lays its chains section out by it too.
    static BandGridShape gridShape (int bandCount, float width) noexcept;

    juce::Rectangle<float> blockBounds (int band) const noexcept;
    juce::Rectangle<float> headerBounds (int band) const noexcept;
    juce::Rectangle<float> lampBounds (int band) const noexcept;
    juce::Rectangle<float> lampHitArea (int band) const noexcept;
    juce::Rectangle<float> tilesBounds (int band) const noexcept;
    juce::Rectangle<float> meterBounds (int band) const noexcept;
    juce::Rectangle<float> miniTileBounds (int band, int tile) const noexcept;
    int blockAt (juce::Point<float> point) const noexcept;
    int tileAt (int band, juce::Point<float> point);
    juce::String slotIdAt (int band, int tile);
    juce::String tooltipAt (int band, juce::Point<float> point);

    // "BAND 2  S", "BAND 3  MUTE  OFF"; compact "B2 S", "B3 M" (an off band shows only by its lamp and alpha).
    static juce::String blockName (int band, bool on, bool solo, bool mute, bool compact);

    // The timer's step: band and tile levels from the live chains; repaints only the blocks that moved.
    void updateLiveLevels();

    void paintBlock (juce::Graphics& g, int band);
    void paintCompactBlock (juce::Graphics& g, int band, const ChannelRecord& record, float alpha);
    void paintBlockTiles (juce::Graphics& g, int band, const ChannelRecord& record, float alpha);

private:
    bool isCompact() const noexcept;
    const BandLiveState& liveStateOf (int band) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandChainBlock)
};

} // namespace kolvaray::ui
