#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <array>

// The control strip of a band on the ENGINE page's spectrum: S, M and X under its tab and a level track across
// its column with the line and handle of the band channel's "gain" (-36..+36 dB shown).
namespace kolvaray::ui
{

struct BandStripGeometry
{
    bool hasButtons = false;
    std::array<juce::Rectangle<float>, 3> buttons; // S, M, X
    bool hasTrack = false;
    float trackTop = 0.0f, trackHeight = 0.0f;

    float levelY (float gainDb) const noexcept;
    float handleWidth (juce::Rectangle<float> tab) const noexcept;
    juce::Rectangle<float> handle (juce::Rectangle<float> tab, float gainDb) const noexcept;
};

BandStripGeometry bandStripGeometry (juce::Rectangle<float> column, juce::Rectangle<float> tab);

// The button under a point: 0 S, 1 M, 2 X, -1 none.
int bandStripButtonAt (juce::Rectangle<float> column, juce::Rectangle<float> tab, juce::Point<float> point);

bool gainHandleHit (juce::Rectangle<float> column, juce::Rectangle<float> tab, float gainDb, juce::Point<float> point);

// "+3.5 dB", "-12.0 dB", "0.0"; withUnit adds " dB".
juce::String formatGainDb (float value, bool withUnit);

// The handle's text for its width: the full value from 44 px, the whole dB from 26 px, else none.
juce::String handleText (float gainDb, float handleWidth);

// A band's "gain" as shown: 0 when missing or not finite, clamped to -36..+36.
float bandGainDb (const juce::ValueTree& band);

// A pointer drag on the level line: 72 dB over the track height, ten times finer with fine.
double gainAfterDrag (float startGain, float dy, float trackHeight, bool fine);

void drawBandStrip (juce::Graphics& g, juce::Rectangle<float> column, juce::Rectangle<float> tab,
                    const juce::ValueTree& band, juce::Colour accent, bool active, bool showButtons);
void drawGainBubble (juce::Graphics& g, juce::Rectangle<float> column, juce::Rectangle<float> tab, float gainDb);

// Writes the negation of the bool property (defaultValue when absent) through undo::undoManagerForEdit.
void toggleBandFlag (juce::ValueTree band, const juce::Identifier& id, bool defaultValue);

} // namespace kolvaray::ui
