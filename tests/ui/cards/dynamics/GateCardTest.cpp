/*
 * Checks the GATE card from its pure helpers up to the card on the desktop. The first tests feed
 * tables of numbers to the free functions that make texts, colours, columns, layout and drag
 * values. The paint tests then build a card without audio, set its state or tree directly and look
 * at its areas, tips and pixels. The desktop tests drive it with a pointer over a real undo
 * session, or with an audio chain stepped by hand between calls of timerCallback(). In those the
 * first tick only attaches the card, so blocks must run after it before anything is measured.
 */
#include "ui/cards/dynamics/GateCard.h"

#include "../CardTestRig.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/ControlRig.h"
#include "ui/PixelProbe.h"
#include "ui/UiHarness.h"
#include "ui/cards/dynamics/EnvelopeScope.h"
#include "ui/cards/framework/CardFactory.h"
#include "ui/toolkit/look/Look.h"

#include <cmath>

namespace kolvaray::ui
{
namespace
{
    const juce::Colour dimGrey (0xFF949DAB);
    const juce::Colour accent (0xFFFF2D3E);

    // The card's design size: the selected-module pane of the ENGINE page less its margins.
    constexpr int designWidth = 704, designHeight = 352;

    TEST (GateReadouts, KnobTextsTagAndChip)
    {
        // OFF is decided on the raw value, not on the rounded text: -79.96 reads "-80.0 dB" and is
        // still on, while -80 and below read OFF. The tag keeps the number even when the gate is
        // off, and drops trailing zeros.
        const struct
        {
            float db;
            const char* threshold;
            const char* tag;
        } thresholds[] = {
            {-80.0f, "OFF", "THRESH -80"},          {-95.0f, "OFF", "THRESH -95"},
            {-79.96f, "-80.0 dB", "THRESH -79.96"}, {-50.0f, "-50.0 dB", "THRESH -50"},
            {-12.5f, "-12.5 dB", "THRESH -12.5"},   {0.0f, "0.0 dB", "THRESH 0"},
        };

        for (const auto& c : thresholds)
        {
            EXPECT_EQ (gateThresholdText (c.db), c.threshold) << c.db;
            EXPECT_EQ (gateThresholdTag (c.db), c.tag) << c.db;
        }

        // The range is rounded to whole decibels with halves going up, so 39.5 reads "40 dB" and
        // 0.4 reads "0 dB".
        for (const auto& [db, text] : {std::pair{40.0f, "40 dB"}, {39.5f, "40 dB"}, {0.4f, "0 dB"}, {80.0f, "80 dB"}})
            EXPECT_EQ (gateRangeText (db), text) << db;

        // The expected shade comes from look::accentShades itself, so this table tests only which
        // colour is chosen. The paint test further down has the shades written out as numbers.
        const auto light = look::accentShades (accent).light;
        // The colour follows the unrounded reduction and changes strictly above 0.5 dB: 0.5 and
        // 0.51 share the text "-0.5 dB" but not the colour. A reduction that rounds to nothing,
        // such as 0.04, must read "0.0 dB" without a minus sign.
        const struct
        {
            float reduction;
            const char* text;
            juce::Colour colour;
        } chips[] = {
            {0.0f, "0.0 dB", dimGrey}, {0.04f, "0.0 dB", dimGrey}, {0.5f, "-0.5 dB", dimGrey},
            {0.51f, "-0.5 dB", light}, {20.0f, "-20.0 dB", light}, {12.34f, "-12.3 dB", light},
        };

        for (const auto& c : chips)
        {
            const auto chip = gateChipFor (c.reduction, accent);
            EXPECT_EQ (chip.text, c.text) << c.reduction;
            EXPECT_EQ (chip.colour, c.colour) << c.reduction;
        }
    }

    TEST (GateReadouts, ReductionOfAPull)
    {
        // The reduction is the level lost from in to out: 0.5 to 0.05 is a factor of ten, so 20
        // dB. An output louder than the input counts as 0, and a silent output stops at 80 instead
        // of running to infinity. An input of 0.001 is already too quiet to measure, so it gives 0
        // even with nothing coming out.
        const struct
        {
            float in, out, reduction;
        } cases[] = {
            {0.5f, 0.05f, 20.0f}, {0.5f, 0.5f, 0.0f},   {0.5f, 1.0f, 0.0f},
            {0.5f, 0.0f, 80.0f},  {0.001f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
        };

        for (const auto& c : cases)
            EXPECT_NEAR (gateReductionDb (c.in, c.out), c.reduction, 1e-3f) << c.in << " " << c.out;
    }

    TEST (GateColumns, GainOpenStretchAndStateStrip)
    {
        // Gain is 20 log10 (out / in), so 0.4 from 0.5 gives -1.94 dB, which still counts as open,
        // while -6.02 dB does not. The strip's alpha falls with the gain, 255 at 0 dB, 241 at
        // -1.94 and 213 at -6.02, and rests at 0x29 in the cases that are not lit. A silent output
        // is held at -80 dB.
        const struct
        {
            float in, out, previous;
            float gainDb;
            bool open, lit;
            int alpha;
        } cases[] = {
            {0.5f, 0.25f, 0.0f, -6.02f, false, true, 213}, // just shut: not tinted, the strip still lit
            {0.5f, 0.5f, -40.0f, 0.0f, true, true, 255},
            {0.5f, 0.4f, 0.0f, -1.94f, true, true, 241},
            {0.5f, 0.005f, 0.0f, -40.0f, false, false, 0x29}, // shut by the range: dark
            {0.5f, 0.0f, 0.0f, -80.0f, false, false, 0x29},
            {0.0005f, 0.0005f, -12.0f, 0.0f, false, false, 0x29}, // measured, but too quiet to count as open
            {0.00005f, 0.0f, -12.0f, -12.0f, false, false, 0x29}, // silence keeps the last gain
        };

        for (const auto& c : cases)
        {
            // The previous gain matters only for an input too quiet to measure: 0.00005 returns
            // the -12 it was given, while 0.0005 is measured afresh and gives 0.
            const auto column = gateColumnFor (c.in, c.out, c.previous);
            EXPECT_NEAR (column.gainDb, c.gainDb, 0.01f) << c.in << " " << c.out;
            EXPECT_EQ (column.open, c.open) << c.in << " " << c.out;
            EXPECT_EQ (column.lit, c.lit) << c.in << " " << c.out;
            EXPECT_EQ ((int) column.stateAlpha, c.alpha) << c.in << " " << c.out;
        }
    }

    TEST (GateLayout, AtTheDesignSizeAndSmaller)
    {
        // The numbers depend on one another. The header takes 18 px and the plot the other 208.
        // Inside the plot, 8 px are kept free at each side, so the scale runs from 8 to 38 and,
        // after a gap of 4, the scope from 42 to 696, which is 654 wide. The strip must share the
        // scope's x and width so that both show the same moment in the same column.
        const auto l = gateLayoutFor ({0.0f, 0.0f, 704.0f, 226.0f});
        EXPECT_EQ (l.header, juce::Rectangle<float> (0, 0, 704, 18));
        EXPECT_EQ (l.chip, juce::Rectangle<float> (572, 0, 132, 18));
        EXPECT_EQ (l.plot, juce::Rectangle<float> (0, 18, 704, 208));
        EXPECT_EQ (l.stateRow, juce::Rectangle<float> (8, 210, 688, 10));
        EXPECT_EQ (l.scale, juce::Rectangle<float> (8, 24, 30, 177));
        EXPECT_EQ (l.scope, juce::Rectangle<float> (42, 24, 654, 177));
        EXPECT_EQ (l.state, juce::Rectangle<float> (42, 210, 654, 10)) << "the strip runs under the scope only";

        // The chip keeps its 132 px. At full width it sits at the right edge (704 - 132 = 572),
        // but in 100 px it is centred instead, at (100 - 132) / 2 = -16.
        const auto narrow = gateLayoutFor ({0.0f, 0.0f, 100.0f, 60.0f});
        EXPECT_EQ (narrow.chip, juce::Rectangle<float> (-16, 0, 132, 18)) << "centred, overhanging";

        // These areas are smaller than the fixed heights and margins, the first even lower than
        // the 18 px header. Sizes must stop at zero and nothing may reach below the area. The
        // small tolerance allows for float rounding.
        for (const auto& area : {juce::Rectangle<float> (0, 0, 20, 12), juce::Rectangle<float> (0, 0, 0, 0),
                                 juce::Rectangle<float> (0, 0, 30, 30)})
        {
            const auto s = gateLayoutFor (area);

            for (const auto& r : {s.header, s.plot, s.scale, s.stateRow, s.state})
            {
                EXPECT_GE (r.getWidth(), 0.0f) << area.toString();
                EXPECT_GE (r.getHeight(), 0.0f) << area.toString();
                EXPECT_LE (r.getBottom(), area.getBottom() + 0.001f) << area.toString();
            }
        }
    }

    TEST (GateLayout, TheScopeSpansFourSeconds)
    {
        // The scope shows 1000 frames of 4 ms, spread over its columns, so 654 columns take about
        // 1.53 frames each. The ratio never drops under 1: at 1400 columns the scope covers 5.6 s
        // instead of stretching frames. A width of 0 must still give a finite number, here the
        // same as for one column.
        EXPECT_NEAR (envelopeFramesPerColumn (654), 1000.0f / 654.0f, 1e-4f);
        EXPECT_EQ (envelopeFramesPerColumn (1000), 1.0f);
        EXPECT_EQ (envelopeFramesPerColumn (1400), 1.0f) << "one frame a column: the scope spans width x 4 ms";
        EXPECT_NEAR (envelopeFramesPerColumn (0), 1000.0f, 0.01f);
    }

    TEST (GateThreshold, HitTestAndDragRule)
    {
        const juce::Rectangle<float> scope (10, 0, 200, 100); // half 50, centre line at 50

        // The threshold maps linearly from -60 dB at the centre line to 0 dB at the edge, mirrored
        // below. At -30 the lines are therefore at y 25 and 75, and a hit reaches 6 px to either
        // side: 31 is in, 32 is out. An x of 5 lies left of the scope. At -80 and below there is
        // no line to hit, although -60 can still be grabbed at the centre.
        const struct
        {
            float threshold, x, y;
            bool hit;
        } hits[] = {
            {-30.0f, 50, 25, true},  {-30.0f, 50, 75, true},  {-30.0f, 50, 31, true},  {-30.0f, 50, 19, true},
            {-30.0f, 50, 32, false}, {-30.0f, 5, 25, false},  {-80.0f, 50, 50, false}, {-60.0f, 50, 50, true},
            {0.0f, 50, 1, true},     {-85.0f, 50, 50, false},
        };

        for (const auto& c : hits)
            EXPECT_EQ (hitGateThreshold (scope, c.threshold, {c.x, c.y}), c.hit) << c.threshold << " at " << c.y;

        // A drag reads the distance from the centre line and rounds to whole decibels: y 35 is 15
        // of 50 px, so 0.3 x 60 - 60 = -42. Closer than 2 px to the centre means OFF, so on this
        // scope the value jumps from -58 at y 52 to -80 at 51.9. Beyond the edge it stays at 0.
        const struct
        {
            float y, threshold;
        } drags[] = {
            {50.0f, -80.0f}, {51.9f, -80.0f}, {48.1f, -80.0f}, {52.0f, -58.0f}, {0.0f, 0.0f},       {100.0f, 0.0f},
            {12.5f, -15.0f}, {87.5f, -15.0f}, {-40.0f, 0.0f},  {35.0f, -42.0f}, {34.5833f, -41.0f}, // -41.5: halves
                                                                                                    // away from zero
        };

        for (const auto& c : drags)
            EXPECT_EQ (gateThresholdAt (scope, c.y), c.threshold) << c.y;
    }

    class GateCardPaint : public testing::UiTest
    {
    };

    TEST_F (GateCardPaint, PaintsAndBindsItsKnobs)
    {
        const Palette palette;
        auto holder = makeCard (&palette, "g2", {}, juce::ValueTree ("MASTER"));
        auto* of = dynamic_cast<CardOf<GateCard>*> (holder.get());
        ASSERT_NE (of, nullptr) << "the factory builds the GATE card";
        auto& card = of->card;

        juce::ValueTree channel ("MASTER");
        // Only the threshold is stored, so the other five knobs are expected to show their
        // defaults. The prefix "g2" has to reach each property id for the knobs to bind to the
        // right slot.
        channel.setProperty ("g2Thr", -80.0, nullptr);
        holder->setSlotState (channel, 20.0f, 20000.0f);
        holder->setBounds (0, 0, designWidth, designHeight);

        const struct
        {
            Knob& knob;
            const char* id;
            float value;
            const char* text;
        } knobs[] = {
            {card.thresholdKnob, "g2Thr", -80.0f, "OFF"},  {card.rangeKnob, "g2Range", 40.0f, "40 dB"},
            {card.attackKnob, "g2Atk", 0.5f, "0.5 ms"},    {card.holdKnob, "g2Hold", 20.0f, "20 ms"},
            {card.releaseKnob, "g2Rel", 120.0f, "120 ms"}, {card.mixKnob, "g2Mix", 1.0f, "100%"},
        };

        for (const auto& k : knobs)
        {
            EXPECT_EQ (k.knob.getId(), juce::Identifier (k.id));
            // Two ValueTrees are equal when they refer to the same underlying node, so this proves
            // the knob is bound to this channel and not to one with the same contents.
            EXPECT_EQ (k.knob.getState(), channel) << k.id;
            EXPECT_EQ (k.knob.valueText (k.knob.getValue()), k.text) << k.id;
            EXPECT_EQ (k.knob.getBottom(), designHeight) << "one row of knobs at the bottom";
        }

        EXPECT_EQ (card.mainPlotArea(), card.plotArea);
        EXPECT_EQ (card.resetAreas(), std::vector<juce::Rectangle<float>>{card.headerArea});
        // The scope's image has one column for each whole pixel of its area, so it has to follow
        // the layout.
        EXPECT_EQ (card.scope.image.getWidth(), (int) card.scopeArea.getWidth());
        EXPECT_EQ (card.stateScope.image.getHeight(), 10);

        // A point 20 px under the centre is still on the scope. The centre itself is where a line
        // at -60 dB would be, which makes it the place to prove that OFF cannot be hit.
        const auto onScope = card.scopeArea.getCentre().translated (0.0f, 20.0f);
        EXPECT_FALSE (card.hitsThreshold (card.scopeArea.getCentre())) << "OFF draws no marker and has no hit";
        EXPECT_TRUE (card.tipTextAt (onScope).startsWith ("The audio through the gate"));
        EXPECT_TRUE (card.tipTextAt (card.stateArea.getCentre()).startsWith ("The gate's state"));
        EXPECT_EQ (card.tipTextAt (card.headerArea.getCentre()), "");

        // At -30 dB the marker is halfway up the upper half, a quarter of the scope's height from
        // its top. No tick comes between the change and the question, so the tip must use the
        // tree's present value.
        channel.setProperty ("g2Thr", -30.0, nullptr);
        const auto markerY = card.scopeArea.getY() + card.scopeArea.getHeight() * 0.25f;
        EXPECT_TRUE (card.tipTextAt ({card.scopeArea.getCentreX(), markerY}).startsWith ("THRESH: drag"));

        for (const float scale : {1.0f, 2.0f})
            EXPECT_FALSE (testing::isBlank (testing::paintToImage (*holder, scale)));

        // Far too small for the header, scope and knobs together: heights must end at zero rather
        // than go negative, and painting must still work.
        holder->setBounds (0, 0, 120, 40);
        EXPECT_GE (card.scopeArea.getHeight(), 0.0f);
        EXPECT_GE (card.thresholdKnob.getHeight(), 0);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*holder)));
    }

    // The chip's value is painted in the light shade of the edited scene's accent above 0.5 dB of reduction and
    // in grey up to it, sampled right of its "GATE" caption. The light shades are worked out from the two
    // scene accents by the shade rule: each channel 45 % of the way to white.
    TEST_F (GateCardPaint, TheChipIsPaintedInTheAccentAboveHalfADecibel)
    {
        constexpr float scale = 3.0f;
        const juce::Colour destroy (0xFFFF2D3E), enhance (0xFF3FE3FF);
        // For example, the green of 0xFFFF2D3E is 45, and 45 + 0.45 x 210 = 139.5, which rounds to
        // 140, or 0x8C. Writing the results out keeps this test independent of the code that makes
        // the shades.
        const juce::Colour destroyLight (0xFFFF8C95), enhanceLight (0xFF95F0FF);

        const struct
        {
            juce::Colour accent;
            float reduction;
            juce::Colour colour;
        } cases[] = {
            {destroy, 0.0f, dimGrey},       {destroy, 0.5f, dimGrey}, {destroy, 0.51f, destroyLight},
            {destroy, 20.0f, destroyLight}, {enhance, 0.5f, dimGrey}, {enhance, 0.51f, enhanceLight},
            {enhance, 80.0f, enhanceLight},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.accent.toDisplayString (true) + " at " + juce::String (c.reduction));
            Palette palette;
            // The card takes its accent from the palette's ice colour, so changing that one field
            // stands for switching the scene.
            palette.ice = c.accent;
            GateCard card (&palette, {}, "g1");
            card.setBounds (0, 0, designWidth, designHeight);
            // Painting reads this field, so no audio or tick is needed to show a given reduction.
            card.reductionDb = c.reduction;

            const auto image = testing::paintToImage (card, scale);
            // The first 44 px hold the caption, whose ink would otherwise be mixed into the
            // sample. The box is in card coordinates and has to be multiplied by the scale to
            // match the image.
            const auto valueBox = card.gateChipArea.withTrimmedLeft (44.0f).reduced (2.0f, 3.0f);
            EXPECT_TRUE (testing::coloursNear (testing::inkIn (image, (valueBox * scale).toNearestInt()), c.colour));
        }
    }

    TEST_F (GateCardPaint, WithoutATreeTheMarkerSitsAtMinus50AndCannotBeHit)
    {
        const Palette palette;
        GateCard card (&palette, {}, "g1");
        card.setBounds (0, 0, designWidth, designHeight);

        // setSlotState() was not called, so there is no property to read and the threshold falls
        // back to -50. The marker has a place, but without a tree a drag would have nothing to
        // write to, so hit test and tip both pass over it.
        EXPECT_EQ (card.thresholdDb(), -50.0f);
        const auto y = envelopeThresholdY (card.scopeArea, -50.0f);
        EXPECT_FALSE (card.hitsThreshold ({card.scopeArea.getCentreX(), y}));
        EXPECT_TRUE (card.tipTextAt ({card.scopeArea.getCentreX(), y}).startsWith ("The audio through the gate"));
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));
    }

    TEST_F (GateCardPaint, IdleTicksRepaintOnlyAtFirstOverTheCardsLife)
    {
        // The runner is declared before the card, so the card is destroyed first and can leave the
        // module's tap while the module still exists.
        testing::AudioRunner audio ({ModuleType::gate}, 0.5f);
        const Palette palette;
        GateCard card (&palette, {}, "g1");
        card.setBounds (0, 0, designWidth, designHeight);

        EXPECT_TRUE (card.refresh()) << "no module: the first idle tick repaints";
        EXPECT_TRUE (card.refresh());
        EXPECT_FALSE (card.refresh()) << "the third does not";

        // The module is set by hand and refresh() called directly, because this card was given no
        // live source to fetch one from.
        card.live.module = audio.module (stageIdOf (ModuleType::gate, 1));
        EXPECT_FALSE (card.refresh()) << "the attaching pull reads nothing";

        audio.runBlocks (8);
        EXPECT_TRUE (card.refresh()) << "frames always repaint";
        EXPECT_FALSE (card.refresh()) << "the idle count is never reset";
        // Six calls were made and one of them had frames. The other five count as idle: three
        // without a module, the attaching one and the last.
        EXPECT_EQ (card.idleTicks, 5u);
    }

    class GateCardDesktop : public testing::UiTest
    {
    };

    // The card bound to a real processor's channel, on the desktop, with its threshold at a value.
    struct GateOnDesktop
    {
        // The order of the members matters: the card keeps a pointer to the palette, and the host
        // and pointer refer to the card. Members are destroyed in reverse, so each goes before
        // what it uses.
        testing::ControlRig rig;
        Palette palette;
        GateCard card{&palette, {}, "g1"};
        testing::DesktopHost host{card, designWidth, designHeight};
        testing::Pointer pointer{card};

        GateOnDesktop()
        {
            card.setSlotState (rig.channel);
            // The scope's area comes from the layout, so at() and yAtFraction() give usable points
            // only once the bounds are set.
            card.setBounds (0, 0, designWidth, designHeight);
        }

        juce::Point<float> at (float dbOnUpperLine) const
        {
            return {card.scopeArea.getCentreX(), envelopeThresholdY (card.scopeArea, dbOnUpperLine)};
        }

        // 0 is the centre line and 1 the top edge. A fraction f stands for a threshold of 60 f -
        // 60, so 0.75 gives -15 dB.
        float yAtFraction (float fractionOfHalf) const
        {
            return card.scopeArea.getCentreY() - fractionOfHalf * card.scopeArea.getHeight() / 2.0f;
        }
    };

    TEST_F (GateCardDesktop, ThresholdDragsAreOneUndoStepEach)
    {
        GateOnDesktop d;
        const juce::Identifier thr ("g1Thr");
        const auto x = d.card.scopeArea.getCentreX();

        d.pointer.move (d.at (-50.0f));
        EXPECT_TRUE (d.card.thresholdHot) << "hover over the marker";

        // Nothing is stored yet, so the marker is grabbed at the default of -50 and undo has to
        // bring back an absent property, not a stored -50. The two dragTo() calls pass through -30
        // on the way to -15, and all of it must make a single step.
        d.rig.expectOneUndoStep (thr, {}, -15.0,
                                 [&]
                                 {
                                     d.pointer.down (d.at (-50.0f));
                                     EXPECT_TRUE (d.card.dragging);
                                     d.pointer.dragTo ({x, d.yAtFraction (0.5f)}, 3);
                                     d.pointer.dragTo ({x, d.yAtFraction (0.75f)}, 3);
                                     d.pointer.up();
                                     EXPECT_FALSE (d.card.dragging);
                                 });

        // Written without the undo manager, this gives the next drag a known start and adds no
        // step of its own.
        d.rig.channel.setProperty (thr, -15.0, nullptr);
        d.rig.expectOneUndoStep (thr, -15.0, 0.0,
                                 [&] {
                                     d.pointer.drag (d.at (-15.0f), {x, d.card.scopeArea.getY()});
                                 });

        // The lower, mirrored line drags the same way; to the centre line it turns the gate off.
        const auto lowerLine = d.card.scopeArea.getBottom() - 1.0f;
        d.rig.channel.setProperty (thr, 0.0, nullptr);
        d.rig.expectOneUndoStep (thr, 0.0, -80.0,
                                 [&] {
                                     // At 0 dB the mirrored line is on the bottom edge, so a press
                                     // 1 px inside it is within reach. The drag ends 1 px below
                                     // the centre, which is inside the 2 px that mean OFF, hence
                                     // -80.
                                     d.pointer.drag ({x, lowerLine}, {x, d.card.scopeArea.getCentreY() + 1.0f});
                                 });

        d.pointer.move (d.card.scopeArea.getCentre());
        EXPECT_FALSE (d.card.thresholdHot) << "OFF has no marker to hover";
    }

    TEST_F (GateCardDesktop, DoubleClickOnTheMarkerRestoresMinus50)
    {
        GateOnDesktop d;
        const juce::Identifier thr ("g1Thr");
        d.rig.channel.setProperty (thr, -20.0, nullptr);

        // At -20 dB the lines are two thirds of the way from the centre to the edges, so 5 px
        // below the centre is on the scope but clear of both.
        d.pointer.doubleClick (d.card.scopeArea.getCentre().translated (0.0f, 5.0f));
        EXPECT_EQ ((float) d.rig.channel.getProperty (thr), -20.0f) << "off the marker nothing changes";

        d.pointer.doubleClick (d.at (-20.0f));
        EXPECT_EQ ((float) d.rig.channel.getProperty (thr), -50.0f);
    }

    TEST_F (GateCardDesktop, ALiveGateShowsItsStateAndReductionAndTheStripClosesOnSilence)
    {
        testing::AudioRunner audio ({ModuleType::gate}, 0.5f);
        const auto stage = stageIdOf (ModuleType::gate, 1);
        auto* gate = dynamic_cast<GateDsp*> (audio.module (stage));
        ASSERT_NE (gate, nullptr);

        const Palette palette;
        // The source captures the runner and the stage by reference, so both have to outlive the
        // card that calls it.
        auto holder = makeCard (
            &palette, "g1", [&] { return fetchLive (&audio.chain, ModuleType::gate, stage); }, audio.channel);
        auto& card = dynamic_cast<CardOf<GateCard>&> (*holder).card;
        holder->setSlotState (audio.channel, 20.0f, 20000.0f);
        testing::DesktopHost host (*holder, designWidth, designHeight);
        holder->setBounds (0, 0, designWidth, designHeight);

        card.timerCallback();
        EXPECT_EQ (gate->tap.readers.load(), 1) << "the first tick attaches";

        // Steps audio and card in turn on the test's own thread: eight blocks, then one tick. No
        // audio thread is started here, so the results do not depend on timing.
        const auto run = [&] (auto&& block, int ticks)
        {
            for (int t = 0; t < ticks; ++t)
            {
                for (int b = 0; b < 8; ++b)
                    block();

                card.timerCallback();
            }
        };

        // A sine far above the threshold passes whole: open, lit, nothing taken off.
        run ([&] { audio.runBlocks (1); }, 6);
        EXPECT_TRUE (card.lastColumn.open);
        EXPECT_TRUE (card.lastColumn.lit);
        EXPECT_NEAR (card.gainDb, 0.0f, 0.5f);
        EXPECT_LT (card.reductionDb, 0.5f);
        EXPECT_EQ (gateChipFor (card.reductionDb, palette.ice).text, "0.0 dB");

        // Silence: the strip goes dark and the chip falls to 0.
        juce::AudioBuffer<float> silence (2, testing::AudioRunner::blockSize);
        ProcessContext ctx;
        ctx.channelKey = audio.chain.getChainIndex();
        // The runner's own blocks carry the sine, so silence goes straight into the chain. The
        // same buffer is used again each time and is cleared first, so that whatever the last run
        // left in it does not become input.
        run (
            [&]
            {
                silence.clear();
                audio.chain.run (silence, audio.record, ctx);
            },
            6);
        EXPECT_FALSE (card.lastColumn.open);
        EXPECT_FALSE (card.lastColumn.lit);
        // The reduction returns to 0 in silence. The gain is not checked here, because a column
        // too quiet to measure keeps the last one.
        EXPECT_EQ (card.reductionDb, 0.0f);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));

        holder.reset();
        EXPECT_EQ (gate->tap.readers.load(), 0) << "closing the card detaches it";
    }

    TEST_F (GateCardDesktop, AQuietSignalUnderTheThresholdShowsTheRangeTakenOff)
    {
        testing::AudioRunner audio ({ModuleType::gate}, 0.01f); // -40 dBFS
        audio.channel.setProperty ("g1Thr", -20.0, nullptr);
        audio.channel.setProperty ("g1Range", 20.0, nullptr);
        // The runner made its record before these two properties were changed. Reading the channel
        // again and syncing the chain is what brings the new threshold and range to the gate.
        audio.record = readChannelRecord (audio.channel, false);
        syncChain (audio.chain, audio.record);
        const auto stage = stageIdOf (ModuleType::gate, 1);

        const Palette palette;
        GateCard card (
            &palette, [&] { return fetchLive (&audio.chain, ModuleType::gate, stage); }, "g1");
        card.setSlotState (audio.channel);
        testing::DesktopHost host (card, designWidth, designHeight);
        card.setBounds (0, 0, designWidth, designHeight);

        card.timerCallback();

        // Ten ticks of eight blocks let the gate settle at its full range before the readings are
        // taken, once, after the last tick.
        for (int t = 0; t < 10; ++t)
        {
            audio.runBlocks (8);
            card.timerCallback();
        }

        // The signal is 20 dB under the threshold, so the gate stays shut and takes off the whole
        // range of 20 dB: the same number appears as a positive reduction and a negative gain.
        EXPECT_NEAR (card.reductionDb, 20.0f, 1.0f);
        EXPECT_NEAR (card.gainDb, -20.0f, 1.0f);
        EXPECT_FALSE (card.lastColumn.open);
        EXPECT_TRUE (card.lastColumn.lit) << "20 dB down is still lit, dimly";
        EXPECT_LT ((int) card.lastColumn.stateAlpha, 130);
        EXPECT_EQ (gateChipFor (card.reductionDb, palette.ice).colour, look::accentShades (palette.ice).light);
    }

} // namespace
} // namespace kolvaray::ui
