/*
 * Checks the settings and oversampling callouts and the gear button, first as plain components
 * painted into images, then with the oversampling panel in a desktop window of its own. The window
 * tests send a simulated pointer to the panel's row and watch three results: the stored parameter,
 * the host gestures around a write, and the panel's onPicked callback. Parameters come from the
 * shared processor fixture, so a value set before a panel is built is the value that panel starts
 * with. The desktop tests must call open() before they touch the panel, the pointer or the
 * counters.
 */
#include "ui/ProcessorWidgetRig.h"

#include "ui/editor/callouts/GearButton.h"
#include "ui/editor/callouts/OversamplePanel.h"
#include "ui/editor/callouts/SettingsPanel.h"
#include "ui/toolkit/bars/IconToggles.h"

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::GestureCounter;
    using testing::isBlank;
    using testing::paintToImage;
    using testing::Pointer;

    TEST (GearGlyph, RingAndSpokesAroundTheButtonsCentre)
    {
        // The centre is half of each side, 32 / 2 and 26 / 2, so a button that isn't square still
        // centres its glyph.
        const auto glyph = ui::gearGlyphFor ({0.0f, 0.0f, 32.0f, 26.0f});
        EXPECT_EQ (glyph.centre, juce::Point<float> (16.0f, 13.0f));
        EXPECT_FLOAT_EQ (glyph.ringDiameter, 6.72f);
        EXPECT_FLOAT_EQ (glyph.spokeInner, 4.0f);
        EXPECT_FLOAT_EQ (glyph.spokeOuter, 6.56f);
    }

    TEST (SettingsTexts, NameTheMakerTheProductAndTheVersionGiven)
    {
        const auto texts = ui::settingsTextsFor ("1.0.1");
        EXPECT_TRUE (texts.address.endsWith (".example")) << texts.address;
        EXPECT_EQ (texts.product, "KOLVA RAY  -  DISTORTION REACTOR");
        EXPECT_EQ (texts.version, "VERSION 1.0.1");
    }

    class CalloutPanels : public testing::ProcessorWidgetTest
    {
    protected:
        ui::Palette palette;
    };

    TEST_F (CalloutPanels, TakeTheWindowsScaleAndPaint)
    {
        for (const float s : {0.72f, 1.0f, 2.0f})
        {
            ui::SettingsPanel settings (&palette, s, "1.0.1");
            ui::OversamplePanel oversample (&palette, parameter ("oversample"), s);

            EXPECT_EQ (settings.getWidth(), juce::roundToInt (300.0f * s));
            EXPECT_EQ (settings.getHeight(), juce::roundToInt (196.0f * s));
            EXPECT_EQ (oversample.getWidth(), juce::roundToInt (174.0f * s));
            EXPECT_EQ (oversample.getHeight(), juce::roundToInt (48.0f * s));

            EXPECT_FALSE (isBlank (paintToImage (settings))) << s;
            EXPECT_FALSE (isBlank (paintToImage (oversample))) << s;
        }

        ui::SettingsPanel small (&palette, 0.72f, "1.0.1");
        ui::OversamplePanel smallOversample (&palette, parameter ("oversample"), 0.72f);
        // Fixed numbers back up the computed sizes above. At 0.72 the heights are 141.12 and
        // 34.56, so one rounds down to 141 and the other up to 35; truncating would give 34.
        EXPECT_EQ (small.getBounds(), juce::Rectangle<int> (0, 0, 216, 141));
        EXPECT_EQ (smallOversample.getBounds(), juce::Rectangle<int> (0, 0, 125, 35));

        ui::GearButton gear;
        gear.setSize (32, 26);
        EXPECT_FALSE (isBlank (paintToImage (gear)));
        EXPECT_FALSE (isBlank (paintToImage (gear, 2.0f)));
        // The flag has to change the colour, or the button would look the same in both states.
        EXPECT_NE (ui::GearButton::glyphColour (true), ui::GearButton::glyphColour (false));
    }

    TEST_F (CalloutPanels, TheRowSitsUnderTheHeadingAndShowsTheStoredChoice)
    {
        // Stored before the panel exists, so the row has to read the parameter when it is built
        // and not wait for a change.
        setPlainWithoutHistory ("oversample", 3.0f);
        ui::OversamplePanel panel (&palette, parameter ("oversample"), 0.72f);
        auto& row = panel.getRow();

        // The row keeps its unscaled size, 174 x 26, at any panel scale. Its area seen from the
        // panel is scaled, so the 0.72 comes from a transform and layout inside the row works in
        // unscaled units. Unscaled, the heading's 22 plus the row's 26 make up the panel's height
        // of 48.
        EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 0, 174, 26));
        EXPECT_EQ (panel.getLocalArea (&row, row.getLocalBounds().toFloat()),
                   juce::Rectangle<float> (0.0f, 22.0f * 0.72f, 174.0f * 0.72f, 26.0f * 0.72f));
        EXPECT_FLOAT_EQ (row.getLayout().margin, 0.5f);
        EXPECT_EQ (row.getSelected(), 3);

        // Host automation, undo and state loads move the highlighted choice while it shows.
        setPlainWithoutHistory ("oversample", 4.0f);
        EXPECT_EQ (row.getSelected(), 4);
    }

    // A panel at scale 1 in a window of its own, counting its picks, with a pointer on its row.
    class OversamplePanelDesktop : public CalloutPanels
    {
    protected:
        // Called by the tests and not by a SetUp, so a test can store a value before the panel is
        // built. The panel comes first because the host and the pointer refer to it or to its row.
        // The gesture counter comes last, so it counts nothing from construction.
        void open()
        {
            panel = std::make_unique<ui::OversamplePanel> (&palette, parameter ("oversample"), 1.0f);
            panel->onPicked = [this] { ++picked; };
            host = std::make_unique<DesktopHost> (*panel, panel->getWidth(), panel->getHeight());
            pointer = std::make_unique<Pointer> (panel->getRow());
            gestures = std::make_unique<GestureCounter> (parameter ("oversample"));
        }

        // Takes things down in the reverse order of open(): what refers to the panel goes before
        // the panel, and the panel goes before the base fixture that supplies its parameter. A
        // test that never called open() would reset null pointers, which does nothing.
        void TearDown() override
        {
            gestures.reset();
            pointer.reset();
            host.reset();
            panel.reset();
            CalloutPanels::TearDown();
        }

        // In the row's own coordinates, which is what the pointer expects, as it was made on the
        // row.
        juce::Point<float> centreOf (int index) { return panel->getRow().choiceArea (index).getCentre(); }

        std::unique_ptr<ui::OversamplePanel> panel;
        std::unique_ptr<DesktopHost> host;
        std::unique_ptr<Pointer> pointer;
        std::unique_ptr<GestureCounter> gestures;
        int picked = 0;
    };

    TEST_F (OversamplePanelDesktop, AReleaseOnAChoiceWritesItOnceThenPicks)
    {
        open();
        pointer->click (centreOf (4));
        EXPECT_FLOAT_EQ (plain ("oversample"), 4.0f); // AUTO stays AUTO whatever the rate
        // A write is one complete gesture. A missing end would leave the host believing the
        // control is still held.
        EXPECT_EQ (gestures->begins, 1);
        EXPECT_EQ (gestures->ends, 1);
        EXPECT_EQ (picked, 1);
        EXPECT_EQ (undoSteps(), 0); // a choice of oversampling is no undo step
    }

    TEST_F (OversamplePanelDesktop, TheStoredChoiceWritesNothingButStillPicks)
    {
        setPlainWithoutHistory ("oversample", 1.0f);
        open();
        pointer->click (centreOf (1));
        // Clicking the choice already stored opens no gesture, so the host sees no edit, yet
        // onPicked still runs. Whoever waits for a pick must not rely on a parameter change to
        // hear of it.
        EXPECT_EQ (gestures->begins, 0);
        EXPECT_FLOAT_EQ (plain ("oversample"), 1.0f);
        EXPECT_EQ (picked, 1);
    }

    TEST_F (OversamplePanelDesktop, AReleaseOutsideTheRowChangesNothingAndKeepsTheCalloutOpen)
    {
        open();

        // Pressed on 8X, released over the heading above the row.
        pointer->down (centreOf (3));
        // At scale 1 the row starts 22 px down the panel, so -12 in row coordinates is y = 10 in
        // the panel: outside the row but still inside the window.
        pointer->dragTo ({centreOf (3).x, -12.0f});
        pointer->up();

        EXPECT_EQ (gestures->begins, 0);
        // Nothing was stored in this test, so 1 is the parameter's starting value.
        EXPECT_FLOAT_EQ (plain ("oversample"), 1.0f);
        EXPECT_EQ (picked, 0);
    }

    TEST_F (OversamplePanelDesktop, ADetachedRowNoLongerTouchesTheParameter)
    {
        open();
        // Detaching cuts both directions. The click below neither writes nor picks, and the later
        // change to 0 leaves the highlight on 1.
        panel->getRow().detach();

        pointer->click (centreOf (3));
        EXPECT_FLOAT_EQ (plain ("oversample"), 1.0f);
        EXPECT_EQ (picked, 0);

        setPlainWithoutHistory ("oversample", 0.0f);
        EXPECT_EQ (panel->getRow().getSelected(), 1); // no longer follows it either
    }

} // namespace
} // namespace kolvaray
