/*
 * Lays out, hit-tests and paints the strip under a band's tab, and converts between its gain and
 * pixels. bandStripGeometry is the common source: painting and hit tests each rebuild the layout
 * from the same column and tab, so they agree without stored state. The level track maps -36..+36
 * dB linearly from bottom to top, with 0 dB in the middle. A drag goes the other way through
 * gainAfterDrag, which returns a gain and leaves the writing to its caller. Only toggleBandFlag
 * changes a tree.
 */
#include "ui/engine/bands/BandStrip.h"

#include "engine/model/EngineTree.h"
#include "processor/UndoSession.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // Half the span of the track in dB. The 72 in gainAfterDrag and the limits in bandGainDb
    // repeat this range as plain numbers, so change them together.
    constexpr float gainRange = 36.0f;
    // The three buttons with their gaps take 54 px, which leaves 1 px on each side at this width.
    constexpr float buttonsFromWidth = 56.0f;
    constexpr juce::uint32 textColour = 0xFFF2F4F7;
    constexpr juce::uint32 letterColour = 0xFFC3C9D2;

    // Indexed like the buttons array, the lit flags in drawBandStrip and the result of
    // bandStripButtonAt; the order must stay the same in all of them.
    const char* const letters[3] = {"S", "M", "X"};

    void fillLine (juce::Graphics& g, float left, float right, float y, juce::Colour colour)
    {
        // The y is floored so that the line fills one whole pixel row instead of blurring over
        // two.
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (left, std::floor (y), right - left, 1.0f));
    }
} // namespace

float BandStripGeometry::levelY (float gainDb) const noexcept
{
    // With trackTop 50 and trackHeight 144 each dB is 2 px: +36 lies at 50, +12 at 98, 0 at 122
    // and -36 at 194. Gains beyond the range stay on the track's ends.
    return trackTop + trackHeight -
           (juce::jlimit (-gainRange, gainRange, gainDb) + gainRange) / (2.0f * gainRange) * trackHeight;
}

float BandStripGeometry::handleWidth (juce::Rectangle<float> tab) const noexcept
{
    return juce::jmin (tab.getWidth(), 66.0f);
}

juce::Rectangle<float> BandStripGeometry::handle (juce::Rectangle<float> tab, float gainDb) const noexcept
{
    const float hw = handleWidth (tab);
    return {tab.getCentreX() - hw * 0.5f, levelY (gainDb) - 8.0f, hw, 16.0f};
}

// The rectangles are filled in even when the flags are false, so check hasButtons and hasTrack
// before using them. An empty tab turns both off.
BandStripGeometry bandStripGeometry (juce::Rectangle<float> column, juce::Rectangle<float> tab)
{
    BandStripGeometry geometry;
    const bool wide = tab.getWidth() >= buttonsFromWidth;
    geometry.hasButtons = !tab.isEmpty() && wide;

    // Buttons are 16 px wide at a pitch of 19, so they run from 27 px left of the tab's centre to
    // 27 px right of it.
    for (int k = 0; k < 3; ++k)
        geometry.buttons[(size_t) k] = {tab.getCentreX() - 27.0f + 19.0f * (float) k, tab.getBottom() + 3.0f, 16.0f,
                                        16.0f};

    // The track starts 6 px below the buttons, or 8 px below a tab too narrow for them, and stops
    // 10 px above the column's bottom. With the tab's bottom at 28 and the column's at 200, a wide
    // tab gives a top of 53 and a height of 137.
    geometry.trackTop = tab.getBottom() + (wide ? 25.0f : 8.0f);
    geometry.trackHeight = juce::jmax (juce::jmax (column.getBottom() - geometry.trackTop, 0.0f) - 10.0f, 0.0f);
    geometry.hasTrack = !tab.isEmpty() && column.getWidth() > 0.0f && geometry.trackHeight > 0.0f;
    return geometry;
}

// Depends on the geometry alone; the showButtons argument of drawBandStrip plays no part. The 3 px
// gaps between buttons give -1.
int bandStripButtonAt (juce::Rectangle<float> column, juce::Rectangle<float> tab, juce::Point<float> point)
{
    const auto geometry = bandStripGeometry (column, tab);

    if (geometry.hasButtons)
        for (int k = 0; k < 3; ++k)
            if (geometry.buttons[(size_t) k].contains (point))
                return k;

    return -1;
}

bool gainHandleHit (juce::Rectangle<float> column, juce::Rectangle<float> tab, float gainDb, juce::Point<float> point)
{
    const auto geometry = bandStripGeometry (column, tab);

    // The outer 8 px on each side of the column never hit, not even over the handle, so a column
    // narrower than 16 px has no gain grab at all.
    if (!geometry.hasTrack || point.x < column.getX() + 8.0f || point.x > column.getRight() - 8.0f)
        return false;

    if (geometry.handle (tab, gainDb).expanded (2.0f).contains (point))
        return true;

    // The area reaches 8 px beyond the track at both ends, so the line can still be caught from
    // outside it at +36 or -36 dB. Away from the handle the pointer must be within 6 px of the
    // line.
    const juce::Rectangle<float> lineArea (column.getX(), geometry.trackTop - 8.0f, column.getWidth(),
                                           geometry.trackHeight + 16.0f);
    return lineArea.contains (point) && std::abs (point.y - geometry.levelY (gainDb)) <= 6.0f;
}

juce::String formatGainDb (float value, bool withUnit)
{
    // Only the plus sign is added here; the number brings its own minus.
    return (value > 0.0f ? "+" : "") + juce::String (value, 1) + (withUnit ? " dB" : "");
}

juce::String handleText (float gainDb, float handleWidth)
{
    if (handleWidth >= 44.0f)
        return formatGainDb (gainDb, true);

    if (handleWidth >= 26.0f)
    {
        // Rounded before the sign is chosen, so 0.3 dB shows as "0" and not "+0".
        const int whole = juce::roundToInt (gainDb);
        return (whole > 0 ? "+" : "") + juce::String (whole);
    }

    return {};
}

float bandGainDb (const juce::ValueTree& band)
{
    const auto gain = static_cast<double> (band.getProperty (EngineIds::gain, 0.0));
    // The finite test comes first because clamping would turn an infinite gain into a full boost
    // or cut instead of 0.
    return std::isfinite (gain) ? (float) juce::jlimit (-36.0, 36.0, gain) : 0.0f;
}

// Here dy is the whole distance from the start of the drag, positive downwards, so rounding does
// not build up between moves. On a 144 px track from 0 dB, 7 px up gives +3.5 dB, or +0.35 with
// fine. Results are rounded to 0.1 dB, or to 0.01 with fine.
double gainAfterDrag (float startGain, float dy, float trackHeight, bool fine)
{
    // The floor of 1 px avoids a division by zero on a collapsed track.
    const double moved = (double) dy * 72.0 / juce::jmax ((double) trackHeight, 1.0);
    const double gain = fine ? std::round (((double) startGain - 0.1 * moved) * 100.0) / 100.0
                             : std::round (((double) startGain - moved) * 10.0) / 10.0;
    return juce::jlimit ((double) -gainRange, (double) gainRange, gain);
}

void drawBandStrip (juce::Graphics& g, juce::Rectangle<float> column, juce::Rectangle<float> tab,
                    const juce::ValueTree& band, juce::Colour accent, bool active, bool showButtons)
{
    if (tab.isEmpty())
        return;

    const bool solo = band.getProperty (EngineIds::solo, false);
    const bool mute = band.getProperty (EngineIds::mute, false);
    const float gain = bandGainDb (band);
    const auto geometry = bandStripGeometry (column, tab);

    if (showButtons && geometry.hasButtons)
    {
        // X stands for no stored state, so it is never lit.
        const bool lit[3] = {solo, mute, false};
        g.setFont (look::font (house::tokens::buttonCaption, 0.0f));

        for (int k = 0; k < 3; ++k)
        {
            const auto r = geometry.buttons[(size_t) k];
            drawLitButton (g, r, lit[k], accent, {});

            if (lit[k])
            {
                g.setColour (accent.withAlpha ((juce::uint8) 0x47));
                g.fillRoundedRectangle (r.reduced (2.0f), 3.0f);
            }

            g.setColour (juce::Colour (lit[k] ? textColour : letterColour));
            g.drawText (letters[k], r, juce::Justification::centred, true);
        }
    }

    if (!geometry.hasTrack)
        return;

    const float left = column.getX() + 4.0f, right = column.getRight() - 4.0f;
    // The same height as levelY (0), the base from which the gain fill grows.
    const float mid = geometry.trackTop + geometry.trackHeight - geometry.trackHeight * 0.5f;
    const float y = geometry.levelY (gain);

    if (right > left)
    {
        fillLine (g, left, right, mid, juce::Colours::white.withAlpha ((juce::uint8) 0x17));

        for (const float reference : {-24.0f, -12.0f, 12.0f, 24.0f})
            fillLine (g, left, right, geometry.levelY (reference), juce::Colours::white.withAlpha ((juce::uint8) 0x0B));
    }

    // The fill spans from the 0 dB line to the gain, above it for a boost and below it for a cut;
    // at 0 dB it would have no height.
    if (gain != 0.0f)
    {
        g.setColour (accent.withAlpha (mute ? 0.05f : 0.14f));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (column.getX() + 2.0f, juce::jmin (mid, y),
                                                                column.getRight() - 2.0f, juce::jmax (mid, y)));
    }

    // Painted after the guides and the fill, and before the handle, so the line covers the former
    // and runs beneath the latter.
    g.setColour (accent.withAlpha (mute ? 0.35f : 0.95f));
    g.fillRect (juce::Rectangle<float> (column.getX() + 2.0f, y - 1.0f, column.getWidth() - 4.0f, 2.0f));

    const auto handle = geometry.handle (tab, gain);
    drawButtonPlate (g, handle, {}, 6.0f, accent.withAlpha (active ? 0.95f : 0.65f));

    g.setColour (juce::Colour (textColour));
    g.setFont (look::font (house::tokens::readout, 11.0f));
    g.drawText (handleText (gain, handle.getWidth()), handle, juce::Justification::centred, true);
}

void drawGainBubble (juce::Graphics& g, juce::Rectangle<float> column, juce::Rectangle<float> tab, float gainDb)
{
    const auto geometry = bandStripGeometry (column, tab);
    const float hw = geometry.handleWidth (tab);

    // Uses the same 44 px limit as handleText: the bubble appears just when the handle is too
    // narrow for the full value. Change both together.
    if (!geometry.hasTrack || hw <= 0.0f || hw >= 44.0f)
        return;

    // The box ends 11 px above the level and the handle starts 8 px above it, which leaves a 3 px
    // gap.
    const juce::Rectangle<float> box (tab.getCentreX() - 30.0f, geometry.levelY (gainDb) - 27.0f, 60.0f, 16.0f);
    drawButtonPlate (g, box, {}, 6.0f, juce::Colours::white);
    g.setColour (juce::Colour (textColour));
    g.setFont (look::font (house::tokens::readout, 11.0f));
    // levelY clamps the position by itself, but the text needs its own clamp to match it.
    g.drawText (formatGainDb (juce::jlimit (-gainRange, gainRange, gainDb), true), box, juce::Justification::centred,
                true);
}

// The tree is passed by value but refers to the same node, so the change reaches the scene. An
// absent flag with a default of true is written as false.
void toggleBandFlag (juce::ValueTree band, const juce::Identifier& id, bool defaultValue)
{
    const bool value = band.getProperty (id, defaultValue);
    band.setProperty (id, !value, undo::undoManagerForEdit (band));
}

} // namespace kolvaray::ui
