#pragma once

#include "engine/model/SlotRecords.h"
#include "ui/engine/chain/AddMenuLook.h"
#include "ui/engine/chain/TileLiveLevels.h"
#include "ui/engine/chain/TilePainters.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace kolvaray::ui
{

// The ten positions of one channel's chain (the ENGINE page's MASTER row): a tile per component, then the add
// tile, then numbered empty places. A click opens a component, a drag reorders the chain, the lamp bypasses,
// an empty place adds, a right click offers the chain commands. The page writes the public inputs, sets dirty
// and repaints; the row reads its chain again only when dirty and keeps no copy of "order".
class ChainTileRow : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int numPositions = 10;
    static constexpr float gap = 6.0f;

    ChainTileRow (const Palette* palette, LiveChainFn liveChain);
    ~ChainTileRow() override;

    std::function<void (const juce::String& slotId)> onOpen;
    const juce::Image* grain = nullptr;
    const Palette* palette;
    addmenu::MenuLook menuLook; // the add menu's look; the menu must close before it goes
    LiveChainFn liveChain;      // read by the page's timer with channelIndex, never by the row
    juce::ValueTree channel;
    bool isBand = false;
    bool destroySide = true;
    bool dragging = false;
    int channelIndex = 20;
    int hover = -1;
    int pressedIndex = -1;
    float heatDrive = 0.0f;
    float dragX = 0.0f;
    float liveness = 1.0f;
    juce::String pressedId;
    bool dirty = true;
    ChannelRecord record;
    std::array<TileLevels, numPositions> levels{};

    // One rendered tile body per position, kept while its key holds.
    struct CachedTile
    {
        juce::Image image;
        juce::String key;
    };

    std::array<CachedTile, numPositions> imageCache;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void refreshRecord();

    // Geometry in the row's coordinates.
    float tileWidth() const noexcept;
    juce::Rectangle<float> tileBounds (int position) const noexcept;
    int positionAt (juce::Point<float> point) const noexcept;
    int dropPositionAt (float x) const noexcept;
    juce::Rectangle<float> lampHitArea (int position) const noexcept;

    bool isSlotOn (const juce::String& slotId) const;
    void setSlotOn (const juce::String& slotId, bool on);

    juce::String tooltipAt (int position, juce::Point<float> point) const;

    void showComponentMenu (const juce::String& slotId);
    void applyComponentMenuChoice (const juce::String& slotId, int item);

    // The timer's step: the tiles' levels and heats from the live chain; repaints only the tiles that moved.
    void updateLiveLevels();

    struct TileArgs
    {
        const SlotRecord& slot;
        int chainIndex;
        float heat;
        const TileColours& colours;
        bool hovered;
    };

    // What a cached body shows, as one printable value.
    static juce::String componentTileKey (const TileArgs& args, const juce::String& summary);
    static juce::String emptyTileKey (int position, bool isAddTile);

    void drawCachedTile (juce::Graphics& g, int position, juce::Rectangle<float> bounds, float pixelScale,
                         const juce::String& contentKey, const TileArgs& args);
    void drawCachedEmptyTile (juce::Graphics& g, int position, juce::Rectangle<float> bounds, float pixelScale,
                              const juce::String& contentKey, bool isAddTile);

private:
    void drawThroughCache (juce::Graphics& g, int position, juce::Rectangle<float> bounds, float pixelScale,
                           const juce::String& contentKey,
                           const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& body);
    void drawMeter (juce::Graphics& g, juce::Rectangle<float> bounds, int chainIndex);
    bool isComponentTile (int position) const noexcept { return position >= 0 && position < record.slotCount; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainTileRow)
};

} // namespace kolvaray::ui
