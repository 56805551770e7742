/*
 * Checks the harmonic popup at three levels: the pure layout functions against exact pixel
 * numbers, the component through direct calls, and the component on a desktop host clicked with a
 * pointer. The component tests run a synthetic note through an analyzer, hand its result to
 * setResult and read the spectrogram image back. The popup takes the palette and the analyzer by
 * address, so they are declared before it and outlive it. setResult also refreshes the
 * spectrogram, so the tests call it again after changing the bounds or the palette.
 */
#include "HarmonicSignals.h"

#include "ui/UiHarness.h"
#include "ui/cards/drive/HarmonicPopup.h"

#include <gtest/gtest.h>

namespace kolvaray
{
namespace
{
    using testing::note;
    using ui::HarmonicPopup;
    using ui::HarmonicPopupLayout;
    using ui::HarmonicSpectrogram;
    using R = juce::Rectangle<int>;

    // An analyzer that has seen a note through a stage adding H2 and H3.
    struct DrivenAnalyzer
    {
        DrivenAnalyzer()
        {
            // With the default settings the first analysis needs 8192 samples and each later one
            // 1024 more, so the 12288 samples pushed below give 1 + 4096 / 1024 = 5 analyses.
            analyzer.prepare ({}, 48000.0);
            const auto in = note (440.0, 48000.0, 12288, {{1, -6}});
            // H2 and H3 sit 20 and 30 dB under the fundamental. note() gives a harmonic the same
            // phase in every call, so the fundamental here equals the input and only H2 and H3 are
            // new.
            const auto out = note (440.0, 48000.0, 12288, {{1, -6}, {2, -26}, {3, -36}});
            analyzer.push (in.data(), out.data(), (int) in.size());
        }

        // Passed to popups by address, so this struct has to outlive the popup built on it.
        ui::HarmonicAnalyzer analyzer;
    };

    TEST (HarmonicPopupLayout, PartsSitWhereTheTextPutsThem)
    {
        // The close button ends 10 px from the right edge (646 + 64 = 710) and is centred in the
        // header, (26 - 24) / 2 = 1. The toggle ends 12 px to its left, at 444 + 190 = 634. The
        // body stops 6 px above the bottom, so the image and the bars panel both end at 294.
        const auto l = ui::harmonicPopupLayout (720, 300, 26, 0, 0);
        EXPECT_EQ (l.closeButton, R (646, 1, 64, 24));
        EXPECT_EQ (l.viewToggle, R (444, 1, 190, 24));
        EXPECT_EQ (l.thdArea, R (480, 28, 96, 24));
        EXPECT_EQ (l.balanceArea, R (582, 28, 128, 24));
        EXPECT_EQ (l.captionArea, R (480, 56, 230, 14));
        EXPECT_EQ (l.barsPanel, R (480, 76, 230, 218));
        // The bars give 30 px on the right to the dB scale and 14 px at the bottom to the names:
        // 230 - 30 = 200 and 218 - 14 = 204.
        EXPECT_EQ (l.bars.barsArea, juce::Rectangle<float> (480, 76, 200, 204));
        EXPECT_EQ (l.frequencyLabelArea, R (10, 40, 30, 254));
        EXPECT_EQ (l.imageArea, R (44, 40, 374, 254));
        EXPECT_EQ (l.legendBarArea, R (426, 40, 10, 254));
        EXPECT_EQ (l.legendLabelArea, R (440, 40, 28, 254));
        EXPECT_EQ (l.timeRowArea, R (44, 28, 374, 12));
        EXPECT_EQ (l.hzCaption, R (10, 28, 30, 12));
        EXPECT_EQ (l.legendCaption, R (426, 28, 42, 12));
    }

    TEST (HarmonicPopupLayout, TheCardsHeaderRoomAndWidthMoveTheParts)
    {
        struct Case
        {
            int width, height, header, left, right;
            R close, toggle;
            int column; // right column width
        };

        // The right inset shifts both buttons, so 80 turns 646 into 566; a taller header
        // re-centres them, (40 - 24) / 2 = 8. In the last row the close button has only the room
        // from 300 + 10 = 310 to 400 - 10 - 60 = 330 and shrinks to 20 px. The toggle, which must
        // end 12 px further left at 298, has no width left.
        const Case cases[] = {
            {720, 300, 26, 100, 80, {566, 1, 64, 24}, {364, 1, 190, 24}, 230},
            {720, 300, 40, 0, 0, {646, 8, 64, 24}, {444, 8, 190, 24}, 230},
            {1200, 400, 26, 0, 0, {1126, 1, 64, 24}, {924, 1, 190, 24}, 320},
            {400, 200, 26, 300, 60, {310, 1, 20, 24}, {298, 1, 0, 24}, 230},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << c.width << " x " << c.height << " insets " << c.left);
            const auto l = ui::harmonicPopupLayout (c.width, c.height, c.header, c.left, c.right);
            EXPECT_EQ (l.closeButton, c.close);
            EXPECT_EQ (l.viewToggle, c.toggle);
            EXPECT_EQ (l.barsPanel.getWidth(), c.column);
            // The insets act on the header only: the panel still ends 10 px from the popup's edge
            // when the right inset is 80.
            EXPECT_EQ (l.barsPanel.getRight(), c.width - 10);
        }
    }

    // Less room than the fixed parts: every part keeps a size of at least zero and stays in the popup.
    TEST (HarmonicPopupLayout, TinyPopupsClampInsteadOfGrowingPastThemselves)
    {
        for (const auto size : {juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (30, 20),
                                juce::Point<int> (240, 47), juce::Point<int> (260, 60)})
        {
            SCOPED_TRACE (::testing::Message() << size.x << " x " << size.y);
            const auto l = ui::harmonicPopupLayout (size.x, size.y, 26, 0, 0);
            for (const auto& r : {l.thdArea, l.balanceArea, l.captionArea, l.barsPanel, l.frequencyLabelArea,
                                  l.imageArea, l.timeRowArea, l.legendBarArea, l.legendLabelArea, l.hzCaption,
                                  l.legendCaption, l.closeButton, l.viewToggle})
            {
                EXPECT_GE (r.getWidth(), 0);
                EXPECT_GE (r.getHeight(), 0);
            }
            // The body ends 6 px above the popup's bottom. In a popup too short for that, an empty
            // body may sit at 28, which is 2 px under the 26 px header.
            for (const auto& r : {l.captionArea, l.barsPanel, l.imageArea, l.legendBarArea})
                EXPECT_LE (r.getBottom(), std::max (size.y - 6, 28)) << "no part below the body";
        }

        // The image starts at y 40 and ends at 47 - 6 = 41, which leaves a single row.
        EXPECT_EQ (ui::harmonicPopupLayout (720, 47, 26, 0, 0).imageArea.getHeight(), 1) << "the 1-pixel case";
    }

    TEST (HarmonicPopupLayout, FrequencyMarksAndLegendLabels)
    {
        const R image (44, 40, 374, 254), labels (10, 40, 30, 254);
        const auto marks = ui::spectrogramMarks (image, labels);
        ASSERT_EQ (marks.size(), 10u);

        const char* texts[] = {"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"};
        for (size_t i = 0; i < marks.size(); ++i)
        {
            EXPECT_EQ (marks[i].label, texts[i]);
            // The first and last marks fall on the image's own edges and get a label but no line.
            // The stronger alpha belongs to the decades 100 Hz, 1 kHz and 10 kHz.
            EXPECT_EQ (marks[i].line, i != 0 && i != 9) << texts[i];
            EXPECT_FLOAT_EQ (marks[i].lineAlpha, (i == 2 || i == 5 || i == 8) ? 0.3f : 0.16f) << texts[i];
            EXPECT_GE (marks[i].labelBox.getY(), 40.0f);
            EXPECT_LE (marks[i].labelBox.getBottom(), 294.0f);
            EXPECT_EQ (marks[i].labelBox.getX(), 10.0f);
        }
        EXPECT_EQ (marks[0].y, 294);
        EXPECT_EQ (marks[9].y, 40);
        // Marks are spaced by the logarithm of the frequency. 1 kHz is 50 times 20 Hz in a range
        // of 1000 to 1, so it lies ln 50 / ln 1000 = 0.566 of the way up: 143.9 of 254 px, which
        // rounds to y 150.
        EXPECT_EQ (marks[5].y, juce::roundToInt (294.0f - 254.0f * std::log (50.0f) / std::log (1000.0f)));
        EXPECT_EQ (marks[0].labelBox.getY(), 284.0f) << "kept above the bottom";

        const auto legend = ui::spectrogramLegendLabels ({426, 40, 10, 254}, {440, 40, 28, 254});
        ASSERT_EQ (legend.size(), 4u);
        EXPECT_EQ (legend[0].text, "-10");
        EXPECT_EQ (legend[0].bounds.getY(), 40.0f);
        EXPECT_EQ (legend[3].text, "-100");
        EXPECT_EQ (legend[3].bounds.getY(), 284.0f);
        // The legend spans 90 dB, from -100 at 294 to -10 at 40. This label is centred on its
        // level, 60 dB or 169.3 px above the bottom, while the end labels are shifted to stay
        // inside.
        EXPECT_NEAR (legend[1].bounds.getCentreY(), 294.0f - 60.0f * 254.0f / 90.0f, 1e-3);
    }

    TEST (HarmonicPopupLayout, HistorySpanAndTooltips)
    {
        // The span is columns times hop over rate: 256 * 1024 = 262144 samples last 5.46 s at 48
        // kHz and 5.94 s at 44.1 kHz. A rate of zero must read as 0.0 and not divide.
        EXPECT_EQ (ui::historySpanText (256, 1024, 48000.0), "LAST 5.5 s");
        EXPECT_EQ (ui::historySpanText (256, 1024, 44100.0), "LAST 5.9 s");
        EXPECT_EQ (ui::historySpanText (256, 1024, 0.0), "LAST 0.0 s");

        const auto l = ui::harmonicPopupLayout (720, 300, 26, 0, 0);
        struct Case
        {
            juce::Point<int> at;
            int view;
            const char* starts;
        };

        // Over the image the text depends on the view: 0 is the input, 1 the output, 2 what was
        // added. The popup's top left corner and the legend bar have no tooltip.
        const Case cases[] = {
            {l.viewToggle.getCentre(), 2, "INPUT: what goes in."},
            {l.imageArea.getCentre(), 0, "The input's spectrum"},
            {l.imageArea.getCentre(), 1, "The output's spectrum"},
            {l.imageArea.getCentre(), 2, "ADDED: the energy the stage makes"},
            {l.barsPanel.getCentre(), 2, "H1 is the playing note"},
            {l.thdArea.getCentre(), 2, "Total harmonic distortion"},
            {l.balanceArea.getCentre(), 2, "How much of the harmonic energy"},
            {{2, 2}, 2, ""},
            {l.legendBarArea.getCentre(), 2, ""},
        };

        for (const auto& c : cases)
        {
            const auto tip = ui::harmonicPopupTooltip (l, c.at, c.view);
            // Any text starts with an empty string, so the rows without a tooltip have to ask for
            // an empty tip instead.
            EXPECT_TRUE (c.starts[0] == 0 ? tip.isEmpty() : tip.startsWith (c.starts)) << tip;
        }
    }

    class HarmonicPopupView : public testing::UiTest
    {
    };

    TEST_F (HarmonicPopupView, StartsOnAddedWithItsButtonsAndTakesTheKeyboard)
    {
        const ui::Palette palette;
        DrivenAnalyzer driven;
        HarmonicPopup popup (&palette, &driven.analyzer);
        EXPECT_EQ (popup.getView(), HarmonicSpectrogram::addedView);
        EXPECT_TRUE (popup.getWantsKeyboardFocus());
        EXPECT_EQ (popup.getCloseButton().getParentComponent(), &popup);
        EXPECT_TRUE (popup.getCloseButton().isVisible());
        EXPECT_EQ (popup.getViewToggle().getParentComponent(), &popup);
        EXPECT_TRUE (popup.getViewToggle().isVisible());

        popup.setBounds (0, 0, 720, 300);
        EXPECT_EQ (popup.getCloseButton().getBounds(), R (646, 1, 64, 24));
        // Writing these fields does not lay anything out, and the popup's size stays the same, so
        // resized() is called by hand to move the buttons.
        popup.headerHeight = 40;
        popup.leftInset = 100;
        popup.resized();
        EXPECT_EQ (popup.getCloseButton().getBounds().getY(), 8);

        int closes = 0;
        popup.onClose = [&] { ++closes; };
        EXPECT_TRUE (popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (closes, 1);
        // Escape counts only without modifiers. For shift and escape, or another key, keyPressed
        // returns false so that the key can travel on to other components.
        EXPECT_FALSE (
            popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_FALSE (popup.keyPressed (juce::KeyPress ('a')));
        EXPECT_EQ (closes, 1);

        popup.onClose = nullptr;
        EXPECT_TRUE (popup.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "consumed without a handler";
    }

    TEST_F (HarmonicPopupView, AResultFillsTheSpectrogramAndThePopupPaintsAtEverySize)
    {
        ui::Palette palette;
        palette.ice = palette.destroy; // the DESTROY scene is edited
        DrivenAnalyzer driven;
        HarmonicPopup popup (&palette, &driven.analyzer);

        struct Case
        {
            int width, height, imageRows;
        };

        // The image has as many rows as its area: 300 - 40 - 6 = 254 and 180 - 46 = 134. At 47 px
        // the area has one row and at 30 px none, and in both cases the image keeps two.
        for (const auto c : {Case{720, 300, 254}, Case{420, 180, 134}, Case{720, 47, 2}, Case{300, 30, 2}})
        {
            SCOPED_TRACE (::testing::Message() << c.width << " x " << c.height);
            popup.setBounds (0, 0, c.width, c.height);
            // Called after setBounds because the number of image rows comes from the current
            // layout.
            popup.setResult (driven.analyzer.getResult());
            EXPECT_EQ (popup.getResult().valid, true);
            const auto& image = popup.getSpectrogram().getImage();
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), 256);
            EXPECT_EQ (image.getHeight(), c.imageRows) << "the area's rows, at least two";
            EXPECT_FALSE (testing::isBlank (image)) << "the analysed frames are drawn";
            EXPECT_FALSE (testing::isBlank (testing::paintToImage (popup)));
            EXPECT_FALSE (testing::isBlank (testing::paintToImage (popup, 2.0f)));
        }

        // The ENHANCE scene's bluish accent switches to the cool map at the next refresh.
        EXPECT_TRUE (popup.getSpectrogram().isWarm());
        // The popup reads the palette through its pointer, so the next setResult picks up the new
        // accent without a new popup.
        palette.ice = palette.enhance;
        popup.setResult (driven.analyzer.getResult());
        EXPECT_FALSE (popup.getSpectrogram().isWarm());

        // An empty popup, and one without an analyzer, paint without failing.
        popup.setBounds (0, 0, 0, 0);
        popup.setResult (driven.analyzer.getResult());
        testing::paintToImage (popup);
        // Null pointers and an empty result must be accepted all the way from construction through
        // layout and setResult to painting, and still leave a visible popup.
        HarmonicPopup alone (nullptr, nullptr);
        alone.setBounds (0, 0, 400, 200);
        alone.setResult ({});
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (alone)));
    }

    class HarmonicPopupDesktop : public testing::UiTest
    {
    };

    TEST_F (HarmonicPopupDesktop, CloseCallsTheCardAndTheTogglePicksTheView)
    {
        const ui::Palette palette;
        DrivenAnalyzer driven;
        HarmonicPopup popup (&palette, &driven.analyzer);
        testing::DesktopHost host (popup, 720, 300);
        popup.setResult (driven.analyzer.getResult());
        // A juce::Image is a handle to shared pixels. Without createCopy the redraw after the
        // click could change this picture too, and the comparison would find no difference.
        const auto added = popup.getSpectrogram().getImage().createCopy();

        int closes = 0;
        popup.onClose = [&] { ++closes; };
        testing::Pointer pointer (popup);
        pointer.click (popup.getLayout().closeButton.getCentre().toFloat());
        EXPECT_EQ (closes, 1);

        // INPUT is the first of three segments.
        const auto toggle = popup.getLayout().viewToggle.toFloat();
        // Each segment is about 190 / 3 = 63 px wide, so 6 px from the left edge is well inside
        // the first.
        pointer.click ({toggle.getX() + 6.0f, toggle.getCentreY()});
        EXPECT_EQ (popup.getView(), HarmonicSpectrogram::inputView);
        const auto& input = popup.getSpectrogram().getImage();
        // Column 255 holds the newest frame. The unchanged fundamental is dark in the added view
        // and lit in the input view, so one differing pixel there is enough to show the redraw.
        bool differs = false;
        for (int y = 0; y < input.getHeight() && !differs; ++y)
            differs = input.getPixelAt (255, y) != added.getPixelAt (255, y);
        EXPECT_TRUE (differs) << "the image was redrawn for the input's spectrum";
    }
} // namespace
} // namespace kolvaray
