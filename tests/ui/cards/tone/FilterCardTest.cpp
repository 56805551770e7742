/*
 * Checks the FILTER card from its plain functions up to a card on running audio. The first tests
 * feed numbers to the caption, layout and drag functions and compare exact results. The desktop
 * tests then store values in a channel's tree, refresh the card with a direct call to its timer or
 * mode update where it has to catch up, and read back both what it shows and what it wrote. Edits
 * made with the pointer are also counted and reversed through the processor's undo manager. The
 * last two tests cover a card with no tree and one whose live cutoff has left its knob.
 */
#include "ui/cards/tone/FilterCard.h"

#include "../CardTestRig.h"
#include "ToneCardRig.h"
#include "dsp/modules/FilterDsp.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/UiHarness.h"
#include "ui/cards/framework/CardFactory.h"
#include "ui/cards/tone/FilterResponse.h"
#include "ui/toolkit/controls/ControlKit.h"

#include <memory>

namespace kolvaray::ui
{
namespace
{
    TEST (FilterCardTexts, CaptionsVowelsAndChipTitles)
    {
        struct Caption
        {
            int character, mode, slope;
            const char* text;
        };

        // The slope index n reads as 12 * (n + 1) dB, so 1 gives 24 and 3 gives 48, and it appears
        // for the SVF alone. Indices past the end take the last entry: character 7 reads as
        // FORMANT and mode 9 as NOTCH.
        for (const auto& c :
             {Caption{0, 0, 1, "RESPONSE  -  LP 24 dB/OCT"}, Caption{0, 3, 3, "RESPONSE  -  NOTCH 48 dB/OCT"},
              Caption{0, 1, 0, "RESPONSE  -  HP 12 dB/OCT"}, Caption{1, 1, 2, "RESPONSE  -  LADDER HP"},
              Caption{2, 2, 0, "RESPONSE  -  MS-20 BP"}, Caption{3, 2, 1, "RESPONSE  -  FORMANT  -  VOWEL"},
              Caption{7, 9, 0, "RESPONSE  -  FORMANT  -  VOWEL"}, Caption{2, 9, 0, "RESPONSE  -  MS-20 NOTCH"}})
            EXPECT_EQ (filterCaption (c.character, c.mode, c.slope), c.text) << c.character << " " << c.mode;

        struct Vowel
        {
            float position;
            const char* text;
        };

        for (const auto& v : {Vowel{0.0f, "A"}, Vowel{0.05f, "A"}, Vowel{0.1f, "A-E 10%"}, Vowel{0.45f, "A-E 45%"},
                              Vowel{0.95f, "E"}, Vowel{2.5f, "I-O 50%"}, Vowel{3.92f, "U"}, Vowel{4.0f, "U"}})
            EXPECT_EQ (vowelPositionText (v.position), v.text) << v.position;

        EXPECT_EQ (filterVowelText (20.0f), "A");
        EXPECT_EQ (filterVowelText (20000.0f), "U");
        // The range is logarithmic: sqrt(20 * 20000) is about 632.5 Hz, half of the way from vowel
        // 0 to vowel 4.
        EXPECT_EQ (filterVowelText (632.5f), "I") << "the middle of the range is vowel 2";

        struct Title
        {
            bool tree;
            int character;
            float live, setting;
            const char* text;
        };

        // LIVE needs a clear distance from the setting: 1009 against 1000 is 0.9 % and keeps the
        // plain title, 1011 is 1.1 % and changes it. LIVE also wins over VOWEL, and without a tree
        // the title stays CUTOFF whatever the other values are.
        for (const auto& t : {Title{true, 0, 1000.0f, 1000.0f, "CUTOFF"}, Title{true, 0, 1009.0f, 1000.0f, "CUTOFF"},
                              Title{true, 0, 1011.0f, 1000.0f, "LIVE"}, Title{true, 3, 1000.0f, 1000.0f, "VOWEL"},
                              Title{true, 3, 500.0f, 1000.0f, "LIVE"}, Title{false, 3, 500.0f, 1000.0f, "CUTOFF"}})
            EXPECT_EQ (filterChipTitle (t.tree, t.character, t.live, t.setting), t.text) << t.live;
    }

    TEST (FilterCardLayout, PartsFollowTheAreaAndNeverGoNegative)
    {
        // The three numbers are the widths wanted by the mode, slope and character selectors. The
        // slope's unit ends at x = 414, and a 10 px gap before the right edge at 610 leaves 186
        // px.
        const auto l = layoutFilterCard ({10, 20, 600, 300}, 180, 150, 230);

        EXPECT_EQ (l.mode, juce::Rectangle<int> (10, 21, 180, 24));
        EXPECT_EQ (l.slope, juce::Rectangle<int> (198, 21, 150, 24));
        EXPECT_EQ (l.slopeUnit, juce::Rectangle<float> (354, 20, 60, 26));
        ASSERT_FALSE (l.character.has_value()) << "186 px left of the row is less than the 230 it needs";
        // At 700 px wide the row has 286 px left, so the character selector fits and sits against
        // the right edge: 710 - 230 = 480.
        EXPECT_EQ (layoutFilterCard ({10, 20, 700, 300}, 180, 150, 230).character,
                   std::optional<juce::Rectangle<int>> ({480, 21, 230, 24}));

        EXPECT_EQ (l.caption, juce::Rectangle<float> (10, 54, 600, 18));
        EXPECT_EQ (l.plot, juce::Rectangle<float> (10, 72, 600, 248));
        EXPECT_EQ (l.dbScale, juce::Rectangle<float> (18, 78, 26, 200));
        // Horizontally, the 26 px dB scale ends at 44 and a 4 px gap puts the graph at 48.
        // Vertically, the plot runs from 72 to 320; the graph takes 200 px from 78, the labels 14
        // px below it, and the chips end 6 px above the bottom.
        EXPECT_EQ (l.graph, juce::Rectangle<float> (48, 78, 548, 200)) << "6 px right margin";
        EXPECT_EQ (l.freqLabels, juce::Rectangle<float> (48, 278, 548, 14));
        EXPECT_EQ (l.resoChip, juce::Rectangle<float> (498, 294, 104, 20));
        EXPECT_EQ (l.cutoffChip, juce::Rectangle<float> (326, 294, 166, 20));

        // Both areas are smaller than the fixed heights and margins taken from them, so plain
        // subtraction would give negative sizes.
        for (const auto area : {juce::Rectangle<int> (0, 0, 0, 0), juce::Rectangle<int> (0, 0, 40, 10)})
        {
            const auto tiny = layoutFilterCard (area, 180, 150, 230);
            for (const auto& r : {tiny.caption, tiny.plot, tiny.graph, tiny.dbScale, tiny.freqLabels, tiny.cutoffChip,
                                  tiny.resoChip, tiny.slopeUnit})
            {
                EXPECT_GE (r.getWidth(), 0.0f);
                EXPECT_GE (r.getHeight(), 0.0f);
            }
        }
    }

    TEST (FilterCardDrag, TheRingMapsThePointerToCutoffAndResonance)
    {
        const juce::Rectangle<float> graph (50, 10, 300, 200);

        struct Case
        {
            juce::Point<float> mouse;
            float startReso, cutoff, reso;
        };

        // The x position sets the cutoff outright on a log scale, while y counts relative to the
        // press at y = 100. A full change of resonance takes 0.8 of the height, here 160 px:
        // rising from 100 to 20 adds 80 / 160 = 0.5, and 0.2 becomes 0.7. Both results clamp, so a
        // pointer outside the graph is valid input.
        for (const auto& c : {Case{{50, 100}, 0.2f, 20.0f, 0.2f}, Case{{350, 100}, 0.2f, 20000.0f, 0.2f},
                              Case{{200, 100}, 0.5f, 632.4555f, 0.5f}, Case{{0, 20}, 0.2f, 20.0f, 0.7f},
                              Case{{500, -100}, 0.2f, 20000.0f, 1.0f}, Case{{200, 400}, 0.2f, 632.4555f, 0.0f}})
        {
            const auto v = filterRingDrag (graph, 100.0f, c.startReso, c.mouse);
            EXPECT_NEAR (v.cutoff, c.cutoff, c.cutoff * 1e-4f) << c.mouse.toString();
            EXPECT_NEAR (v.reso, c.reso, 1e-5f) << c.mouse.toString();
        }

        EXPECT_EQ (filterRingDrag ({0, 0, 0, 0}, 0.0f, 0.3f, {5, 5}).reso, 0.3f) << "no graph, no change";
    }

    // A card on a real processor's MASTER, so that every edit goes through the real undo session.
    class FilterCardDesktop : public testing::CardOnProcessor<FilterCard>
    {
    protected:
        juce::String prefix() const override { return "f1"; }

        // Finds the segment by probing the selector's middle line pixel by pixel, so the test
        // needs no knowledge of segment widths. The labels must be the ones the selector shows
        // now, since the hit test works from them.
        void clickSegment (Segments& selector, const juce::StringArray& labels, int segment)
        {
            for (float x = 0.0f; x < (float) selector.getWidth(); x += 1.0f)
                if (segmentUnder (selector, labels, {x, selector.getHeight() * 0.5f}) == segment)
                {
                    testing::Pointer pointer (*card);
                    // The pointer belongs to the card, so the position found inside the selector
                    // is shifted by the selector's origin. The extra 4 px move the click off the
                    // segment's left edge.
                    pointer.click (selector.getBounds().toFloat().getTopLeft() +
                                   juce::Point<float> (x + 4.0f, selector.getHeight() * 0.5f));
                    return;
                }

            ADD_FAILURE() << "no segment " << segment;
        }
    };

    TEST_F (FilterCardDesktop, ALadderTakesNotchToLowPassInTheSameUndoStep)
    {
        // NOTCH is set while the character is still the SVF, which offers it. The step count
        // expected below covers the click alone, not this set-up.
        store ("f1Mode", 3);
        ASSERT_TRUE (card->characterSelector.isShowing());
        clickSegment (card->characterSelector, card->characterLabels, 1);

        EXPECT_EQ ((int) channel["f1Char"], 1);
        EXPECT_EQ ((int) channel["f1Mode"], 0) << "a LADDER never keeps NOTCH";
        EXPECT_EQ (card->shownModeLabels, juce::StringArray ({"LP", "HP", "BP"}));
        EXPECT_EQ (card->captionText(), "RESPONSE  -  LADDER LP");
        EXPECT_EQ (undoSteps(), 1);

        // One undo has to bring back both properties. If the mode were corrected in a step of its
        // own, this would leave the character on LADDER.
        processor->undoManager.undo();
        EXPECT_EQ ((int) channel["f1Char"], 0);
        EXPECT_EQ ((int) channel["f1Mode"], 3);

        card->applyMode();
        EXPECT_EQ (card->shownModeLabels.size(), 4) << "back on the SVF, NOTCH is offered again";
    }

    TEST_F (FilterCardDesktop, FormantTurnsTheCutoffIntoAVowelAndDimsModeAndSlope)
    {
        store ("f1Char", 3);
        store ("f1Freq", 632.5);
        // Calling the timer directly makes the card take in the stored values now, without waiting
        // for a message loop.
        card->timerCallback();

        EXPECT_EQ (card->cutoffKnob.valueText (632.5f), "I");
        // The knob and the free function must agree between the vowels too, not just on an exact
        // one.
        EXPECT_EQ (card->cutoffKnob.valueText (45.0f), filterVowelText (45.0f));
        EXPECT_EQ (card->captionText(), "RESPONSE  -  FORMANT  -  VOWEL");
        EXPECT_EQ (card->chipTitle(), "VOWEL");
        EXPECT_EQ (card->chipValue(), "I");
        EXPECT_FALSE (card->modeSelector.relevant);
        EXPECT_FALSE (card->slopeSelector.relevant);
        EXPECT_EQ (card->cutoffKnob.getId(), juce::Identifier ("f1Freq")) << "still bound after the new set-up";
        EXPECT_EQ (card->cutoffKnob.getState(), channel);
        EXPECT_FALSE (card->attackKnob.isRelevant()) << "no envelope: its times do nothing";
        // A negative amount is an envelope as well, so the test for relevance is "not zero" rather
        // than "above zero".
        store ("f1Env", -1.0);
        card->timerCallback();
        EXPECT_TRUE (card->attackKnob.isRelevant());
        EXPECT_TRUE (card->releaseKnob.isRelevant());

        // Leaving FORMANT has to undo the knob's vowel text as well: the same knob reads in Hz
        // again.
        store ("f1Char", 2);
        card->timerCallback();
        EXPECT_EQ (card->cutoffKnob.valueText (1500.0f), "1.50 kHz");
        EXPECT_TRUE (card->modeSelector.relevant);
        EXPECT_FALSE (card->slopeSelector.relevant) << "only the SVF has a slope";
        EXPECT_EQ (card->chipTitle(), "CUTOFF");
    }

    TEST_F (FilterCardDesktop, DraggingTheRingWritesCutoffAndResonanceAsOneUndoStep)
    {
        store ("f1Freq", 1000.0);
        store ("f1Reso", 0.1);
        const auto graph = card->graphArea;
        const auto ring = card->ringPosition();
        EXPECT_NEAR (ring.x, (float) logAxisPixel (filterFreqAxis (graph), 1000.0), 1e-3f);
        EXPECT_FALSE (card->tipTextAt (ring).isEmpty());

        testing::Pointer pointer (*card);
        pointer.down (ring);
        EXPECT_TRUE (card->dragging);
        // The pointer ends 30 px beyond the left edge, which clamps to 20 Hz, and 0.4 of the
        // height above the press. 0.4 / 0.8 = 0.5 on top of the stored 0.1 gives 0.6.
        pointer.dragTo ({graph.getX() - 30.0f, ring.y - 0.4f * graph.getHeight()}, 6);
        pointer.up();

        EXPECT_FALSE (card->dragging);
        EXPECT_NEAR ((double) channel["f1Freq"], 20.0, 1e-3) << "the graph's left edge is 20 Hz";
        EXPECT_NEAR ((double) channel["f1Reso"], 0.6, 0.01) << "half of 0.8 of the height raises RESO by 0.5";
        EXPECT_EQ (undoSteps(), 1);

        // The ring has moved with the first drag, so its position is asked for again. A full
        // height upwards would add 1 / 0.8 = 1.25 to 0.6, well past the limit.
        pointer.down (card->ringPosition());
        pointer.dragTo ({graph.getRight() + 30.0f, card->ringPosition().y - graph.getHeight()}, 6);
        pointer.up();
        EXPECT_NEAR ((double) channel["f1Freq"], 20000.0, 0.1);
        EXPECT_DOUBLE_EQ ((double) channel["f1Reso"], 1.0) << "clamped at 1";
        EXPECT_EQ (undoSteps(), 2) << "each drag is one step";

        processor->undoManager.undo();
        EXPECT_NEAR ((double) channel["f1Freq"], 20.0, 1e-3);
        processor->undoManager.undo();
        EXPECT_DOUBLE_EQ ((double) channel["f1Freq"], 1000.0);
        EXPECT_DOUBLE_EQ ((double) channel["f1Reso"], 0.1);

        // At 1000 Hz the ring is a little right of the graph's middle, far from this corner.
        pointer.click (graph.getTopLeft() + juce::Point<float> (5.0f, 5.0f));
        EXPECT_DOUBLE_EQ ((double) channel["f1Freq"], 1000.0) << "a press away from the ring writes nothing";
    }

    TEST_F (FilterCardDesktop, PaintsAtItsSizeAndRendersTheCurveOnlyWhenItsInputsChange)
    {
        for (const float scale : {2.0f, 1.0f})
            EXPECT_FALSE (testing::isBlank (testing::paintToImage (*holder, scale)));

        // The count is taken after both scales were painted, so their renders are not mistaken for
        // a failure to reuse the image.
        const int renders = card->responseRenders;
        testing::paintToImage (*holder);
        EXPECT_EQ (card->responseRenders, renders) << "the same settings reuse the image";

        const auto key = card->responseKey();
        store ("f1Drive", 12.0);
        EXPECT_NE (card->responseKey(), key) << "DRIVE shapes the curve";
        testing::paintToImage (*holder);
        EXPECT_EQ (card->responseRenders, renders + 1);

        // This size is too small for the card's fixed rows; layout and painting must still get
        // through it.
        holder->setBounds (0, 0, 120, 60);
        EXPECT_GE (card->graphArea.getHeight(), 0.0f);
        testing::paintToImage (*holder);
    }

    TEST (FilterCardWithoutTree, UsesTheDefaultsAndOffersNoRing)
    {
        testing::ensureGui();
        const Palette palette;
        // The card is given a pointer to the palette, which is declared first and so outlives it.
        // The empty braces pass an invalid tree.
        FilterCard card (&palette, {}, "f1");
        card.setBounds (0, 0, 704, 352);

        EXPECT_EQ (card.captionText(), "RESPONSE  -  LP 24 dB/OCT");
        const auto ring = card.ringPosition();
        EXPECT_FLOAT_EQ (ring.y, card.graphArea.getCentreY());
        // With nothing to read, the cutoff falls back to 4000 Hz.
        EXPECT_NEAR (ring.x, (float) logAxisPixel (filterFreqAxis (card.graphArea), 4000.0), 1e-3f);
        // Even exactly on the ring the tip is the general one for the plot, which shows that the
        // ring takes no part without a tree.
        EXPECT_EQ (card.tipTextAt (ring), "The filter's response: level against frequency. The vertical line is the "
                                          "live cutoff; the ring is the CUTOFF knob.");
        EXPECT_EQ (card.chipTitle(), "CUTOFF");
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));
    }

    // An envelope on a running chain moves the live cutoff away from the knob: the chip says LIVE.
    class FilterCardLiveDesktop : public testing::UiTest
    {
    };

    TEST_F (FilterCardLiveDesktop, FollowsTheLiveCutoffOfARunningFilter)
    {
        testing::CardOverChain<FilterCard> rig (ModuleType::filter, {{"Freq", 500.0}, {"Env", 2.0}});
        auto& audio = rig.audio;
        const auto stage = rig.stage;
        ASSERT_NE (rig.card, nullptr) << "the factory makes the FILTER card";
        auto* card = rig.card;

        // The blocks must run before the timer call: the filter's meter moves while audio is
        // processed, and the card copies it in the callback.
        audio.runBlocks (40);
        card->timerCallback();

        auto* filter = dynamic_cast<FilterDsp*> (audio.module (stage));
        ASSERT_NE (filter, nullptr);
        EXPECT_FLOAT_EQ (card->markerHz, filter->getMeter());
        // More than twice the knob's 500 Hz, so far beyond the 1 % or so at which the chip changes
        // to LIVE.
        EXPECT_GT (card->markerHz, 1000.0f) << "the envelope opened the filter";
        EXPECT_EQ (card->chipTitle(), "LIVE");
        EXPECT_EQ (card->chipValue(), formatHz (card->markerHz));
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*rig.holder)));
    }

} // namespace
} // namespace kolvaray::ui
