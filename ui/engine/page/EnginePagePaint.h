#pragma once

#include "ui/engine/page/LayerCache.h"
#include "ui/engine/spectrum/SpectrumPaint.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/Palette.h"

#include <functional>
#include <vector>

// What the ENGINE page draws itself, under its child components, as one model painted by one function: the
// background and accent wash, the lines under the top bar, the caption strip with its hint and zoom pill, the
// chains section headers and the spectrum. The page fills the model from its state on each paint.
namespace kolvaray::ui
{

// The page's colours of the moment, from its shaded palette and how live the edited scene is.
struct PageColours
{
    juce::Colour accent;  // the page accent: the edited side's
    look::Shades shade;   // of the palette's ice
    juce::Colour caption; // the shade's base, dimmed with the liveness
    juce::Colour band;    // the shade's base, greyed with the liveness
};

PageColours pageColoursFor (const Palette& palette, float liveness);

// The zoom shows less than 20 Hz..20 kHz.
bool isZoomed (float lo, float hi) noexcept;

// "ZOOM 3.0X  -  RESET": how much narrower the shown range is than 1000 : 1.
juce::String zoomPillText (float lo, float hi);

// The pill at the right end of the caption strip; also where a click resets the zoom.
juce::Rectangle<float> zoomPillBounds (juce::Rectangle<int> caption) noexcept;

juce::String spectrumCaptionText (bool multi);
juce::String spectrumHintText (bool multi, int bandCount);

// The hint's box: the strip less 160 px at its right while the pill shows, else 2 px.
juce::Rectangle<float> spectrumHintBounds (juce::Rectangle<int> caption, bool zoomed) noexcept;

juce::String bandsHeaderSubtitle (int bandCount);
juce::String masterHeaderSubtitle (int componentCount);

inline constexpr const char* bandBlockHint =
    "Your bands appear here as chains, in frequency order, above the MASTER chain";

struct EnginePageModel
{
    juce::Rectangle<int> bounds, topBar, spectrumCaption, spectrumArea, bandsHeader, masterHeader, bandBlock;
    const Palette* palette = nullptr; // the page's shaded palette; its aux says the edited side
    const juce::Image* grain = nullptr;

    int editIndex = 0; // 0 SCENE_D, 1 SCENE_E
    bool multi = false;
    float liveness = 1.0f;
    float zoomLo = 20.0f, zoomHi = 20000.0f;

    SpectrumCurves curves{};
    float addedAmount = 0.0f;

    std::vector<SpectrumBand> bands; // frequency order
    bool drafting = false;           // a band is being drawn from draftFromX to draftToX
    float draftFromX = 0.0f, draftToX = 0.0f;
    juce::String draftText;

    bool masterOn = true;
    int masterComponents = 0;

    juce::String flashText; // shown when not empty

    // The band strip and level bubbles of the band controls, drawn at their places in the band layer: the
    // strip for band i after its tab, the bubbles after all glue marks. Either may be empty.
    std::function<void (juce::Graphics&, int band, juce::Colour bandColour)> paintBandStrip;
    std::function<void (juce::Graphics&)> paintBandBubbles;
};

// The caches the page keeps for its layer: the background with its accent wash and top-bar line, which change
// with the accent and the liveness only, and the spectrum background.
struct EnginePageCaches
{
    LayerCache& page;
    juce::Image& spectrum;
    juce::String& spectrumKey;
};

// The whole page layer; the backgrounds come from the caches and are rendered again only when their keys change.
void paintEnginePage (juce::Graphics& g, const EnginePageModel& model, const EnginePageCaches& caches);

// What the cached page background shows besides its size: the accent and the wash's strength.
juce::String pageBackgroundKey (juce::Colour accent, float liveness);

// Its parts, in paint order: the page background with the wash and the top-bar line (cached), the heat line.
void paintPageWash (juce::Graphics& g, const EnginePageModel& model, const PageColours& colours);
void paintHeatLine (juce::Graphics& g, const EnginePageModel& model);
void paintCaptionStrip (juce::Graphics& g, const EnginePageModel& model, const PageColours& colours);
void paintSectionHeader (juce::Graphics& g, juce::Rectangle<int> rect, const juce::String& title,
                         const juce::String& subtitle, bool lampShown, bool lampOn, const PageColours& colours);
void paintBandLayer (juce::Graphics& g, const EnginePageModel& model, const PageColours& colours);

} // namespace kolvaray::ui
