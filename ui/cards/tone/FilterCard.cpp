/*
 * Plots a filter's frequency response and lets the user drag a ring on it to set cutoff and
 * resonance. currentSettings reads the slot, and the curve, caption, chips and ring are all
 * derived from that reading. The curve at the set cutoff is kept as an image under responseKey,
 * while the live marker, the curve at the live cutoff and the ring are drawn over it on each
 * paint. The tick runs updateLive, which brings labels and knobs in line with the chosen character
 * and moves markerHz. Ring drags write through the cutoff and resonance knobs, so the knobs and
 * the plot share one source.
 */
#include "ui/cards/tone/FilterCard.h"

#include "dsp/modules/FilterCharacters.h"
#include "engine/model/ModuleTypes.h"
#include "processor/UndoSession.h"
#include "ui/cards/tone/FilterResponse.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/Tokens.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};
    const juce::Colour valueWhite{0xFFF2F4F7};

    // How far from the ring's centre, in px, the mouse still grabs it.
    constexpr float ringRadius = 9.0f;

    // The FILTER parameters the card reads, by their place in the kind's table.
    enum : int
    {
        // These index both the FILTER row's params in the module table and the slot record's
        // params, so they have to follow the table's order.
        modeParam = 0,
        slopeParam = 1,
        cutoffParam = 2,
        resoParam = 3,
        driveParam = 4,
        mixParam = 8,
        charParam = 9
    };

    // A label list cut to the choices of its FILTER parameter.
    juce::StringArray choicesOf (int param, juce::StringArray labels)
    {
        // maxValue is the highest index, so one more label than that stays: a maximum of 2 keeps
        // three labels, and a selector can't offer a choice its parameter doesn't have.
        const auto& row = getModuleTypeInfo (ModuleType::filter).params[param];
        labels.removeRange ((int) row.maxValue + 1, labels.size());
        return labels;
    }

    const char* modeName (int mode)
    {
        static const char* names[] = {"LP", "HP", "BP", "NOTCH"};
        // The clamp keeps an index from outside the table within the four names: -1 reads as LP, 7
        // as NOTCH.
        return names[std::clamp (mode, 0, 3)];
    }

    const char* characterName (int character)
    {
        static const char* names[] = {"SVF", "LADDER", "MS-20", "FORMANT"};
        return names[std::clamp (character, 0, 3)];
    }

    // A colour's 24-bit RGB as a key input.
    float rgbOf (juce::Colour c)
    {
        // A float holds every whole number up to 2^24 exactly, so two different RGB values can't
        // merge into one key input.
        return (float) (c.getARGB() & 0xFFFFFFu);
    }

    juce::Colour withAlphaByte (juce::Colour c, int alpha)
    {
        // The cast picks the byte overload of withAlpha; the float one expects 0 to 1. 0x40 is 64
        // of 255, about a quarter.
        return c.withAlpha ((juce::uint8) alpha);
    }

    // The curve of a setting across the graph, every step columns; y on the plot's dB axis.
    juce::Path responsePath (const FilterCard::Settings& s, double cutoff, juce::Rectangle<float> graph, int step)
    {
        const auto axis = filterDbAxis (graph);
        const auto freq = filterFreqAxis (graph);
        const int columns = std::max ((int) graph.getWidth(), 1);
        juce::Path path;

        for (int i = 0; i <= columns; i += step)
        {
            const float x = graph.getX() + (float) i;
            // The floor lies below the axis's -48 dB end, so a deep notch still runs off the
            // bottom of the scale, but an infinitely low level can't put an infinite y into the
            // path.
            const auto db = std::max (filterResponseDb (s.character, s.mode, s.slope, logAxisValue (freq, x), cutoff,
                                                        s.reso, s.drive, s.mix, s.expResonance),
                                      -60.0);
            const float y = dbToPixel (axis, (float) db);

            if (i == 0)
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }

        return path;
    }

} // namespace

juce::String vowelPositionText (float position)
{
    static const char letters[] = "AEIOU";
    // Stopping at 3 keeps letters[i + 1] on a vowel. Position 4 becomes i = 3 with t = 1 and reads
    // "U"; 1.4 reads "E-I 40%". Within a tenth of a vowel its letter stands alone, so 0.95 is "E".
    const int i = std::clamp ((int) position, 0, 3);
    const float t = position - (float) i;

    if (t < 0.1f)
        return juce::String::charToString ((juce::juce_wchar) letters[i]);
    if (t > 0.9f)
        return juce::String::charToString ((juce::juce_wchar) letters[i + 1]);

    return juce::String::charToString ((juce::juce_wchar) letters[i]) + "-" +
           juce::String::charToString ((juce::juce_wchar) letters[i + 1]) + " " +
           juce::String (juce::roundToInt (t * 100.0f)) + "%";
}

juce::String filterVowelText (float hz)
{
    return vowelPositionText (cutoffToVowelPosition (hz));
}

juce::String filterCaption (int character, int mode, int slope)
{
    const juce::String head = "RESPONSE  -  ";

    // Each character names just the settings that shape it. Slope is an index, so 1 gives "LP 24
    // dB/OCT" for the SVF; LADDER and MS-20 show their mode without a slope, and FORMANT shows
    // neither.
    switch (std::clamp (character, 0, 3))
    {
        case 0:
            return head + modeName (mode) + " " + juce::String ((slope + 1) * 12) + " dB/OCT";
        case 3:
            return head + "FORMANT  -  VOWEL";
        default:
            return head + characterName (character) + " " + modeName (mode);
    }
}

bool filterLiveDiffers (float liveHz, float settingHz) noexcept
{
    // The tolerance is 1 % of the setting, so it is equally wide in musical terms across the
    // range: at 1000 Hz a live value of 1005 counts as the same and 1020 as different.
    return std::abs (liveHz - settingHz) > 0.01f * settingHz;
}

juce::String filterChipTitle (bool hasSlotTree, int character, float liveHz, float settingHz)
{
    if (!hasSlotTree)
        return "CUTOFF";
    // Tested before the character, so a moving FORMANT cutoff is titled LIVE as well.
    if (filterLiveDiffers (liveHz, settingHz))
        return "LIVE";
    return character == 3 ? "VOWEL" : "CUTOFF";
}

// Adds 4 px, 2 px per gap between labels, 16 px beside each label's text and 24 px on top. Four
// labels of 20 px text need 4 + 6 + 4 * 36 + 24 = 178. Text is measured in upper case and rounded
// up per label, so the sum doesn't fall short by fractions.
int segmentsNeededWidth (const juce::StringArray& labels)
{
    const auto font = look::font (house::tokens::buttonCaption, 0.0f);
    float sum = 4.0f + 2.0f * (float) std::max (labels.size() - 1, 0);

    for (const auto& label : labels)
        sum += std::ceil (font.getStringWidthFloat (label.toUpperCase())) + 16.0f;

    return (int) std::ceil (sum) + 24;
}

// Hands out space by priority and gives the remainder to the graph. Each size is cut to what is
// left before the next is taken, so a small card shrinks parts to 0 instead of letting them
// overlap or turn negative. A 500 x 300 area at the origin puts the plate at y 52, 248 px high,
// with a 448 x 200 graph inside.
FilterLayout layoutFilterCard (juce::Rectangle<int> area, int modeNeed, int slopeNeed, int characterNeed)
{
    FilterLayout l;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // The selector row.
    const int hh = std::min (h, 26);
    const int top = y + 1, height = std::max (hh - 2, 0);
    const int m = std::min (modeNeed, w);
    l.mode = {x, top, m, height};
    int cursor = x + m, rest = w - m;
    // Grants at most what is left of the row and moves the cursor past it, so the parts can't run
    // beyond the right edge.
    const auto take = [&] (int amount)
    {
        const int taken = std::min (rest, amount);
        cursor += taken;
        rest -= taken;
        return taken;
    };

    take (8);
    const int slopeX = cursor;
    l.slope = {slopeX, top, take (slopeNeed), height};
    take (6);
    // Saved before take moves the cursor: the order in which a call's arguments are evaluated is
    // not fixed, so reading cursor beside take in one call could give either position.
    const int unitX = cursor;
    l.slopeUnit = juce::Rectangle<int> (unitX, y, take (60), hh).toFloat();

    // Placed at the right edge and only at full width; otherwise the optional stays empty. With 94
    // px left and 220 needed there is no place for it.
    if (rest >= characterNeed)
        l.character = juce::Rectangle<int> (x + w - characterNeed, top, characterNeed, height);

    // The caption and the plate below it.
    const int gap = std::min (h - hh, 8);
    const int below = h - hh - gap;
    const int captionHeight = std::min (below, 18);
    l.caption = juce::Rectangle<int> (x, y + hh + gap, w, captionHeight).toFloat();
    l.plot = juce::Rectangle<int> (x, y + hh + gap + captionHeight, w, below - captionHeight).toFloat();

    // Inside the plate: the dB column, the graph, the frequency labels and the chip row at the bottom.
    const float iw = std::max (l.plot.getWidth() - 16.0f, 0.0f);
    const float ih = std::max (l.plot.getHeight() - 12.0f, 0.0f);
    const float left = l.plot.getX() + 8.0f, inTop = l.plot.getY() + 6.0f;
    // The chip row is served first, then its gap and the frequency labels. Of 236 px inside the
    // plate they take 20 + 2 + 14, which leaves the graph 200.
    const float b = std::min (ih, 20.0f);
    const float rowGap = std::min (ih - b, 2.0f);
    const float labels = std::min (ih - b - rowGap, 14.0f);
    const float graphHeight = ih - b - rowGap - labels;

    const float d = std::min (iw, 26.0f);
    const float dGap = std::min (iw - d, 4.0f);
    const float graphWidth = iw - d - dGap - std::min (iw - d - dGap, 6.0f);
    l.dbScale = {left, inTop, d, std::max (graphHeight, 0.0f)};
    l.graph = {left + d + dGap, inTop, graphWidth, graphHeight};
    l.freqLabels = {l.graph.getX(), inTop + graphHeight, std::max (l.graph.getWidth(), 0.0f), labels};

    const float rowY = inTop + ih - b;
    // The resonance chip takes its 104 px first and sits at the right; the cutoff chip lies to its
    // left and is the one that narrows first. At 484 px inside, the cutoff chip has 374 to draw on
    // and uses 166.
    const float c = std::min (iw, 104.0f);
    l.resoChip = {left + iw - c, rowY, c, b};
    const float chipGap = std::min (iw - c, 6.0f);
    const float chipRest = iw - c - chipGap;
    const float cw = std::min (chipRest, 166.0f);
    l.cutoffChip = {left + chipRest - cw, rowY, cw, b};

    return l;
}

// The curve, the grid, the dB labels and the ring all take their scale from here, so a change of
// range moves them together.
DbAxis filterDbAxis (juce::Rectangle<float> graph) noexcept
{
    return {18.0f, -48.0f, graph.getY(), graph.getBottom(), 0.0f, 0.0f};
}

FreqAxis filterFreqAxis (juce::Rectangle<float> graph) noexcept
{
    return {20.0f, 20000.0f, graph.getX(), graph.getRight()};
}

// Cutoff follows the mouse's x directly, while resonance is counted from where the drag began. Its
// whole range spans 0.8 of the graph's height: on a 200 px graph that is 160 px, so 40 px upwards
// from 0.2 gives 0.45. A graph without height keeps the starting resonance, which avoids a
// division by zero.
RingDragValues filterRingDrag (juce::Rectangle<float> graph, float startY, float startReso,
                               juce::Point<float> mouse) noexcept
{
    const auto freq = filterFreqAxis (graph);
    const auto cutoff = (float) std::clamp (logAxisValue (freq, mouse.x), 20.0, 20000.0);
    if (graph.getHeight() <= 0.0f)
        return {cutoff, startReso};

    return {cutoff, std::clamp ((startY - mouse.y) / (0.8f * graph.getHeight()) + startReso, 0.0f, 1.0f)};
}

// The watch list names the parameters that currentSettings reads. One added to Settings needs an
// entry here, so that its change repaints the plot, and one in responseKey, so that the cached
// curve is drawn anew.
FilterCard::FilterCard (const Palette* p, LiveSource source, juce::String slot)
    : LiveCard (p, std::move (source), std::move (slot)), modeSelector (p), slopeSelector (p), characterSelector (p),
      modeLabels (choicesOf (modeParam, {"LP", "HP", "BP", "NOTCH"})),
      slopeLabels (choicesOf (slopeParam, {"12", "24", "36", "48"})),
      characterLabels (choicesOf (charParam, {"SVF", "LADDER", "MS-20", "FORMANT"})), cutoffKnob (p), resoKnob (p),
      driveKnob (p), envKnob (p), attackKnob (p), releaseKnob (p), mixKnob (p),
      settingsWatch (prefix, {"Mode", "Slope", "Freq", "Reso", "Drive", "Mix", "Char"},
                     [this] (const juce::String&) { repaintPlot(); })
{
    shownModeLabels = modeLabels;
    modeSelector.setup (paramIdentifier ("Mode"), modeLabels, 0);
    slopeSelector.setup (paramIdentifier ("Slope"), slopeLabels, 1);
    characterSelector.setup (paramIdentifier ("Char"), characterLabels, 0);

    setUpCutoffKnob (0);
    resoKnob.setup ("RESO", paramIdentifier ("Reso"), 0.0f, 1.0f, 0.2f, 1.0f, {}, 1);
    resoKnob.textFromValue = percentText;
    driveKnob.setup ("DRIVE", paramIdentifier ("Drive"), 0.0f, 24.0f, 0.0f, 1.0f, " dB", 1);
    envKnob.setup ("ENV", paramIdentifier ("Env"), -4.0f, 4.0f, 0.0f, 1.0f, " oct", 1);
    attackKnob.setup ("ATTACK", paramIdentifier ("Atk"), 0.5f, 200.0f, 5.0f, 0.4f, " ms", 1);
    releaseKnob.setup ("RELEASE", paramIdentifier ("Rel"), 10.0f, 2000.0f, 150.0f, 0.4f, " ms", 0);
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, {}, 1);
    mixKnob.textFromValue = percentText;

    characterSelector.onChange = [this]
    {
        // Applied at once, so a click on the selector doesn't wait for the next tick.
        applyMode();
        repaint();
    };

    for (auto* s : {&modeSelector, &slopeSelector, &characterSelector})
        addAndMakeVisible (*s);
    for (auto* k : knobs())
        addAndMakeVisible (*k);

    startLiveTimer();
}

FilterCard::~FilterCard() = default;

// Both faces drive the same Freq parameter; for FORMANT the knob keeps its range in Hz and merely
// shows the value as a vowel position.
void FilterCard::setUpCutoffKnob (int character)
{
    const bool vowel = character == 3;
    cutoffKnob.setup (vowel ? "VOWEL" : "CUTOFF", paramIdentifier ("Freq"), 20.0f, 20000.0f, 4000.0f, 1.0f, {}, 1);
    cutoffKnob.useParameterSpec();
    cutoffKnob.textFromValue = vowel ? filterVowelText : hzText;
}

void FilterCard::setSlotState (juce::ValueTree tree)
{
    slotState = std::move (tree);

    for (auto* s : {&modeSelector, &slopeSelector, &characterSelector})
        s->setState (slotState);
    for (auto* k : knobs())
        k->setState (slotState);

    // The watch has to move to the new tree along with the controls, or the plot would go on
    // following the old slot. Labels that depend on the character follow at the latest when
    // updateLive next calls applyMode.
    settingsWatch.watch (slotState);
    repaint();
}

FilterCard::Settings FilterCard::currentSettings() const
{
    const auto record = currentSlotRecord();
    Settings s;
    // Choices are stored as floats and cut to whole indices here. They are not limited to their
    // range; the name helpers do that themselves.
    s.mode = (int) record.params[modeParam];
    s.slope = (int) record.params[slopeParam];
    s.cutoff = record.params[cutoffParam];
    s.reso = record.params[resoParam];
    s.drive = record.params[driveParam];
    s.mix = record.params[mixParam];
    s.character = (int) record.params[charParam];
    s.expResonance = record.behaviour.filterExponentialResonance;
    return s;
}

// Brings the cutoff knob, the mode list and the dimming of the selectors in line with the
// character. It is called on each live update, so it returns at once while the character is the
// one already shown.
void FilterCard::applyMode()
{
    const int c = characterSelector.getIndex();

    if (c == shownCharacter)
        return;

    shownCharacter = c;
    setUpCutoffKnob (c);
    // Setting the knob up again is followed by handing it the slot again, so that it shows the
    // slot's value under its new title.
    if (slotState.isValid())
        cutoffKnob.setState (slotState);

    shownModeLabels = c == 1 ? choicesOf (modeParam, {"LP", "HP", "BP"}) : modeLabels;
    modeSelector.setup (paramIdentifier ("Mode"), shownModeLabels, 0);

    // A LADDER has no NOTCH: the slot moves to LP in the same undo step as the character's change.
    if (slotState.isValid() && c == 1 && (int) paramValue ("Mode") == 3)
        slotState.setProperty (paramIdentifier ("Mode"), 0, undo::undoManagerForEdit (slotState));

    // Slope counts for the SVF alone and mode for all but FORMANT, the same split as in
    // filterCaption.
    const bool slopeRelevant = c == 0, modeRelevant = c != 3;
    if (slopeSelector.relevant != slopeRelevant)
    {
        slopeSelector.relevant = slopeRelevant;
        slopeSelector.repaint();
    }
    if (modeSelector.relevant != modeRelevant)
    {
        modeSelector.relevant = modeRelevant;
        modeSelector.repaint();
    }

    repaint();
}

void FilterCard::resized()
{
    auto area = getLocalBounds();
    layoutKnobGrid (area, knobs(), 0, 0);

    // Measured with the full mode list and not the shorter LADDER one, so the slope selector stays
    // put when the character changes.
    const auto l = layoutFilterCard (area, segmentsNeededWidth (modeLabels), segmentsNeededWidth (slopeLabels),
                                     segmentsNeededWidth (characterLabels));
    modeSelector.setBounds (l.mode);
    slopeSelector.setBounds (l.slope);
    if (l.character)
        characterSelector.setBounds (*l.character);

    slopeUnitArea = l.slopeUnit;
    captionArea = l.caption;
    plotArea = l.plot;
    graphArea = l.graph;
    dbScaleArea = l.dbScale;
    freqLabelArea = l.freqLabels;
    cutoffChipArea = l.cutoffChip;
    resoChipArea = l.resoChip;
}

// Covers what renderResponse draws from: the settings, both accent shades and the plate's size.
// Anything else it comes to depend on has to be added, or an outdated image stays up. The live
// cutoff is left out on purpose, since it would force a new render whenever it moves.
std::uint64_t FilterCard::responseKey() const
{
    const auto s = currentSettings();
    const auto shades = look::accentShades (palette->ice);
    PlotKey key;
    key.add ((float) s.mode).add ((float) s.slope).add ((float) s.character).add (s.cutoff).add (s.reso).add (s.mix);
    key.add (s.drive).add (s.expResonance ? 1.0f : 0.0f).add (rgbOf (shades.base)).add (rgbOf (shades.light));
    key.add (plotArea.getWidth()).add (plotArea.getHeight());
    return key.value;
}

void FilterCard::renderResponse (juce::Graphics& g, const Settings& s) const
{
    const auto graph = graphArea;
    const auto shades = look::accentShades (palette->ice);

    drawWell (g, plotArea, 6.0f);

    const auto axis = filterDbAxis (graph);
    drawDbGridLines (g, graph.getX(), graph.getRight(), axis, 6.0f, 12.0f);
    drawFreqGridLines (g, graph, filterFreqAxis (graph));
    drawDbScaleLabels (g, dbScaleArea, axis, 12.0f, dimGrey, juce::Justification::right, 13.0f, {});
    drawFreqAxisLabels (g, freqLabelArea, filterFreqAxis (graph), 34.0f);

    if (graph.isEmpty())
        return;

    const auto curve = responsePath (s, s.cutoff, graph, 1);
    // The fill is a closed copy, run down to both bottom corners. The curve itself stays open, so
    // its strokes don't trace the graph's sides and bottom.
    auto fill = curve;
    fill.lineTo (graph.getRight(), graph.getBottom());
    fill.lineTo (graph.getX(), graph.getBottom());
    fill.closeSubPath();

    g.setColour (juce::Colour (0x529C9C9Cu));
    g.fillPath (fill);
    // A wide, faint stroke under the thin bright one gives the line a soft edge.
    g.setColour (withAlphaByte (shades.base, 0x40));
    g.strokePath (curve, juce::PathStrokeType (4.0f));
    g.setColour (shades.light);
    g.strokePath (curve, juce::PathStrokeType (1.6f));
}

// The ring sits at the set cutoff and not the live one, so an envelope can't pull it away from the
// mouse. Its height is the response at that same frequency, hence the cutoff passed twice, which
// keeps it on the curve. Without a slot it rests at mid-height.
juce::Point<float> FilterCard::ringPosition() const
{
    const auto s = currentSettings();
    const auto freq = filterFreqAxis (graphArea);
    const auto x = (float) logAxisPixel (freq, s.cutoff);

    if (!slotState.isValid())
        return {x, graphArea.getCentreY()};

    const auto db =
        filterResponseDb (s.character, s.mode, s.slope, s.cutoff, s.cutoff, s.reso, s.drive, s.mix, s.expResonance);
    return {x, dbToPixel (filterDbAxis (graphArea), (float) db)};
}

juce::String FilterCard::captionText() const
{
    const auto s = currentSettings();
    return filterCaption (s.character, s.mode, s.slope);
}

juce::String FilterCard::chipTitle() const
{
    const auto s = currentSettings();
    return filterChipTitle (slotState.isValid(), s.character, markerHz, s.cutoff);
}

juce::String FilterCard::chipValue() const
{
    return currentSettings().character == 3 ? filterVowelText (markerHz) : formatHz (markerHz);
}

void FilterCard::paint (juce::Graphics& g)
{
    const auto s = currentSettings();
    const auto shades = look::accentShades (palette->ice);

    drawSmallText (g, captionArea, filterCaption (s.character, s.mode, s.slope), juce::Justification::centredLeft,
                   dimGrey);

    // The counter goes up only when the image was really drawn again, not when the cached one was
    // reused.
    if (drawPlotImage (responseImage, g, plotArea, responseKey(), [&] (juce::Graphics& ig) { renderResponse (ig, s); }))
        ++responseRenders;

    if (!graphArea.isEmpty())
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // Keeps the live curve, the marker and the ring from spilling over the labels and chips
        // around the graph.
        g.reduceClipRegion (graphArea.getSmallestIntegerContainer());

        // While live and set cutoff agree, this curve would just cover the main one. It is worked
        // out afresh on each paint, so it samples every second column.
        if (filterLiveDiffers (markerHz, s.cutoff))
        {
            g.setColour (withAlphaByte (shades.light, 0x73));
            g.strokePath (responsePath (s, markerHz, graphArea, 2), juce::PathStrokeType (1.0f));
        }

        g.setColour (withAlphaByte (shades.light, 0xE6));
        // Rounded to a whole pixel so the 1 px line stays sharp.
        g.fillRect (juce::Rectangle<float> (
            (float) juce::roundToInt ((float) logAxisPixel (filterFreqAxis (graphArea), markerHz)), graphArea.getY(),
            1.0f, graphArea.getHeight()));

        drawPlotHandle (g, ringPosition(), shades.light, ringHot || dragging);
    }

    drawPlotFrame (g, cutoffChipArea, chipTitle(), chipValue(), valueWhite, dragging);
    drawPlotFrame (g, resoChipArea, "RESO", juce::String (juce::roundToInt (s.reso * 100.0f)) + "%", valueWhite, false);
}

// Runs after the child components have painted, so the unit text lies on top of them.
void FilterCard::paintOverChildren (juce::Graphics& g)
{
    g.setColour (dimGrey);
    g.setFont (look::font (house::tokens::knobCaption, 0.0f));
    g.drawText ("dB / OCT", slopeUnitArea, juce::Justification::centredLeft, true);
}

void FilterCard::timerCallback()
{
    if (beginTick())
        updateLive();
}

void FilterCard::updateLive()
{

    if (slotState.isValid())
    {
        applyMode();
        updateKnobRelevance (currentSlotRecord(), {&attackKnob, &releaseKnob});
    }

    const float setting = currentSettings().cutoff;
    // Without a valid live value of at least 1 Hz the marker falls back to the knob's cutoff.
    const float m = live.valid && live.liveHz >= 1.0f ? live.liveHz : setting;

    // Changes up to 0.05 % are skipped, 0.5 Hz at 1000 Hz. The comparison is with the value last
    // shown, not the last tick's, so a slow drift adds up until it does repaint.
    if (std::abs (m - markerHz) > 0.0005f * markerHz)
    {
        markerHz = m;
        repaintPlot();
    }
}

juce::String FilterCard::tipTextAt (juce::Point<float> point)
{
    // Asked before the graph, because the ring lies inside it and would otherwise get the graph's
    // tip.
    if (nearRing (point))
        return "Drag the ring: left and right set the cutoff, up and down set the resonance.";
    if (cutoffChipArea.contains (point))
        return "The cutoff the filter is running at right now. An envelope (ENV) moves it away from the knob.";
    if (graphArea.contains (point))
        return "The filter's response: level against frequency. The vertical line is the live cutoff; the ring is "
               "the CUTOFF knob.";
    return {};
}

bool FilterCard::nearRing (juce::Point<float> p) const
{
    return slotState.isValid() && p.getDistanceFrom (ringPosition()) <= ringRadius;
}

void FilterCard::setRingHot (bool hot)
{
    // mouseMove calls this for every movement; only a real change touches the cursor and repaints.
    if (hot == ringHot)
        return;

    ringHot = hot;
    setMouseCursor (hot ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
    repaint (graphArea.getSmallestIntegerContainer());
}

void FilterCard::mouseMove (const juce::MouseEvent& e)
{
    setRingHot (nearRing (e.position));
}

void FilterCard::mouseExit (const juce::MouseEvent&)
{
    setRingHot (false);
}

void FilterCard::mouseDown (const juce::MouseEvent& e)
{
    if (!nearRing (e.position))
        return;

    dragging = true;
    // The start is the mouse's own y and not the ring's centre, so grabbing the ring off-centre
    // leaves the resonance as it was. The cutoff goes to the mouse's x at once.
    dragStartY = e.position.y;
    dragStartReso = resoKnob.getValue();
    applyRingDrag (e.position);
}

void FilterCard::mouseDrag (const juce::MouseEvent& e)
{
    // A press that missed the ring also sends drags here; they must not change anything.
    if (dragging)
        applyRingDrag (e.position);
}

void FilterCard::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    // Draws the cutoff chip without its dragging look, and the ring too unless the mouse is still
    // over it.
    repaintPlot();
}

void FilterCard::applyRingDrag (juce::Point<float> mouse)
{
    const auto values = filterRingDrag (graphArea, dragStartY, dragStartReso, mouse);
    cutoffKnob.setValue (values.cutoff);
    resoKnob.setValue (values.reso);
}

} // namespace kolvaray::ui
