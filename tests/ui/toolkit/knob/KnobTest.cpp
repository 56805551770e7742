/*
 * Tests the knob component on top of its model: binding to a property, the link it caches, layout,
 * tooltips, painting and repaint requests. The fixture owns a channel tree and a snapshot; tests
 * change these directly and then ask the knob what it reports or draws. Tree edits reach a bound
 * knob by themselves, whereas repainting for a changed snapshot takes a call to refreshModulation.
 * Painting tests render into an image and look for blank output or one pixel's colour.
 */
#include "ui/PixelProbe.h"
#include "ui/UiHarness.h"

#include "ui/toolkit/knob/Knob.h"
#include "ui/toolkit/knob/MacroMenu.h"

#include "engine/model/ParamCatalog.h"

#include <memory>
#include <utility>

namespace kolvaray
{
namespace
{
    using testing::isBlank;
    using testing::paintToImage;

    // The tree is passed by value, yet the link lands in the caller's tree, because a
    // juce::ValueTree is a handle to shared data. Macro numbers count from 1 here.
    void addLink (juce::ValueTree channel, int macroNumber, const juce::String& id, double amount)
    {
        juce::ValueTree mod ("MOD");
        mod.setProperty ("m", macroNumber, nullptr);
        mod.setProperty ("id", id, nullptr);
        mod.setProperty ("amt", amount, nullptr);
        channel.appendChild (mod, nullptr);
    }

    // The fixture has the same name as the component, so inside these tests the component has to
    // be written ui::Knob; a plain Knob means the fixture.
    class Knob : public testing::UiTest
    {
    protected:
        ui::ModulationSnapshot snapshot;
        ui::Palette palette;
        // Unlike palette, this one carries the snapshot. Knobs built with palette have no eye to
        // read and report a depth of 1.
        ui::Palette livePalette = withSnapshot();
        juce::ValueTree channel{"MASTER"};

        // Stores the address of the fixture's snapshot, so a test can change eye or macroValues
        // after a knob is built and the knob reads the new values.
        ui::Palette withSnapshot()
        {
            ui::Palette p;
            p.aux = &snapshot;
            return p;
        }

        // The knob is given the address of the palette, so the argument has to live longer than
        // the knob; the fixture's members do. The knob is bound to the shared channel with range
        // 0..48 and default 12, which the expectations below rely on.
        std::unique_ptr<ui::Knob> drive (const ui::Palette& p, int width = 60, int height = 84)
        {
            auto knob = std::make_unique<ui::Knob> (&p);
            knob->setup ("DRIVE", "d1Drive", 0.0f, 48.0f, 12.0f, 1.0f, " dB", 1);
            knob->setState (channel);
            knob->setSize (width, height);
            return knob;
        }
    };

    TEST_F (Knob, AFreshKnobIsUnbound)
    {
        ui::Knob knob (&palette);
        EXPECT_EQ (knob.getId().toString(), "x");
        EXPECT_EQ (knob.getCatalogueIndex(), -1);
        EXPECT_FLOAT_EQ (knob.getValue(), 0.0f);
        EXPECT_FLOAT_EQ (knob.toProportion (0.5f), 0.5f);
        EXPECT_EQ (knob.valueText (0.5f), "0.5");
        EXPECT_FLOAT_EQ (knob.eyeDepth(), 1.0f);

        knob.setValue (0.7f); // no tree: nothing to write, nothing to break
        EXPECT_FLOAT_EQ (knob.getValue(), 0.0f);
    }

    // Reading and showing treat a stored value differently: getValue returns 99 although the range
    // ends at 48, and only the text is clamped. The default of 12 stands in when the property is
    // absent or not a number.
    TEST_F (Knob, BindsToItsPropertyAndReadsTheDefaultWhenAbsent)
    {
        auto knob = drive (palette);
        EXPECT_EQ (knob->getCatalogueIndex(), catalogIndexForParam ("d1Drive"));
        EXPECT_FLOAT_EQ (knob->getValue(), 12.0f);

        channel.setProperty ("d1Drive", 30.0, nullptr);
        EXPECT_FLOAT_EQ (knob->getValue(), 30.0f);
        channel.setProperty ("d1Drive", 99.0, nullptr);
        EXPECT_FLOAT_EQ (knob->getValue(), 99.0f) << "the value is not clamped";
        EXPECT_EQ (knob->valueText (knob->getValue()), "48.0 dB") << "its text is";
        channel.setProperty ("d1Drive", std::numeric_limits<double>::quiet_NaN(), nullptr);
        EXPECT_FLOAT_EQ (knob->getValue(), 12.0f) << "not a number reads as the default";

        knob->setValue (6.0f);
        // Shows that setValue writes to the tree itself, so the tree and not the component holds
        // the value.
        EXPECT_EQ (channel["d1Drive"], juce::var (6.0));

        int changes = 0;
        knob->onChange = [&] { ++changes; };
        knob->setValue (7.0f);
        EXPECT_EQ (changes, 1);
    }

    // setup's range, skew and default give way only when the parameter's row is logarithmic.
    TEST_F (Knob, AdoptsOnlyLogScaledParameterRows)
    {
        ui::Knob cutoff (&palette);
        // Skew 0.3 and default 1000 differ from the row on purpose, so the test can tell which
        // source won: the default becomes 4000 and the middle sits at the geometric mean.
        cutoff.setup ("CUTOFF", "f1Freq", 20.0f, 20000.0f, 1000.0f, 0.3f, " Hz", 1).useParameterSpec();
        EXPECT_FLOAT_EQ (cutoff.getDefaultValue(), 4000.0f) << "the row's default";
        EXPECT_NEAR (cutoff.toProportion (std::sqrt (20.0f * 20000.0f)), 0.5f, 1.0e-4f) << "log, the skew ignored";

        ui::Knob tone (&palette);
        // The range -2..2 gives 1.0 a position of (1 + 2) / 4 = 0.75, which holds only while
        // setup's numbers are in force.
        tone.setup ("TONE", "d1Tone", -2.0f, 2.0f, 0.5f, 1.0f, "", 2).useParameterSpec();
        EXPECT_FLOAT_EQ (tone.getDefaultValue(), 0.5f) << "a linear row leaves setup's range";
        EXPECT_FLOAT_EQ (tone.toProportion (1.0f), 0.75f);

        ui::Knob odd (&palette);
        // An id with no catalogue row gives index -1, and useParameterSpec then has nothing to
        // adopt and leaves the knob as set up.
        odd.setup ("ODD", "zz", 0.0f, 1.0f, 0.0f, 1.0f, "", 1).useParameterSpec();
        EXPECT_EQ (odd.getCatalogueIndex(), -1);
        EXPECT_FLOAT_EQ (odd.toProportion (0.25f), 0.25f);
    }

    // Uses 8.5 as a probe for the mode: it is halfway through 0..17, so a continuous knob answers
    // 0.5, while a stepped one would not know the value and answer 0.
    TEST_F (Knob, DiscreteValuesNeedTwoValuesAndAMapping)
    {
        ui::Knob knob (&palette);
        knob.setup ("DIV", "y1Div", 0.0f, 17.0f, 10.0f, 1.0f, "", 0);
        const auto index = [] (float v) { return v == 1.0f ? 0 : v == 2.0f ? 1 : v == 4.0f ? 2 : -1; };

        knob.setDiscreteValues ({1.0f, 2.0f, 4.0f}, index);
        EXPECT_FLOAT_EQ (knob.toProportion (2.0f), 0.5f);
        // 0.9 * 2 = 1.8 rounds to index 2, the last step.
        EXPECT_FLOAT_EQ (knob.fromProportion (0.9f), 4.0f);

        // A list that does not qualify clears the earlier steps rather than leaving them in force.
        knob.setDiscreteValues ({1.0f}, index);
        EXPECT_FLOAT_EQ (knob.toProportion (8.5f), 0.5f) << "back to the continuous range";
        // Two values would be enough, but without the function from value to index the knob cannot
        // place them, so it stays continuous.
        knob.setDiscreteValues ({1.0f, 2.0f}, nullptr);
        EXPECT_FLOAT_EQ (knob.toProportion (8.5f), 0.5f);

        knob.setDiscreteValues ({1.0f, 2.0f, 4.0f}, index);
        knob.setup ("DIV", "y1Div", 0.0f, 17.0f, 10.0f, 1.0f, "", 0);
        EXPECT_FLOAT_EQ (knob.toProportion (8.5f), 0.5f) << "setup clears the steps";
    }

    // Every edit goes to the tree without telling the knob, so a link that still shows the old
    // state means the cache was not renewed.
    TEST_F (Knob, TheCachedLinkFollowsTheTree)
    {
        auto knob = drive (palette);
        EXPECT_TRUE (knob->getLinkInfo().followsEye);
        EXPECT_FLOAT_EQ (knob->getStartValue(), 0.0f) << "DRIVE's default start";

        // The edits build on each other and their order matters: the amount change and the removal
        // both address child 0, which exists only after the link was added.
        const struct
        {
            const char* name;
            std::function<void()> edit;
            std::function<bool (const ParamLink&)> shows;
        } edits[] = {
            {"value", [&] { channel.setProperty ("d1Drive", 40.0, nullptr); },
             [] (const ParamLink& l) { return l.endValue == 40.0f; }},
            {"start", [&] { channel.setProperty ("d1Drive_s", 9.0, nullptr); },
             [] (const ParamLink& l) { return l.startValue == 9.0f; }},
            {"follow flag", [&] { channel.setProperty ("d1Drive_f", false, nullptr); },
             [] (const ParamLink& l) { return !l.followsEye; }},
            {"a link added", [&] { addLink (channel, 4, "d1Drive", 0.5); },
             [] (const ParamLink& l) { return l.macroDepth[3] == 0.5f; }},
            {"its amount changed", [&] { channel.getChild (0).setProperty ("amt", -0.3, nullptr); },
             [] (const ParamLink& l) { return l.macroDepth[3] == -0.3f; }},
            {"the macro range", [&] { channel.setProperty ("mr2", 1, nullptr); },
             [] (const ParamLink& l) { return l.macroRange == 2.0f; }},
            {"the link removed", [&] { channel.removeChild (0, nullptr); },
             [] (const ParamLink& l) { return l.macroDepth[3] == 0.0f; }},
        };

        // Checks after every single edit, so one that fails to renew the link is not hidden by a
        // later one that does.
        for (const auto& e : edits)
        {
            e.edit();
            EXPECT_TRUE (e.shows (knob->getLinkInfo())) << e.name;
        }

        // Another parameter's link does not concern this knob; a re-bound knob reads its new tree.
        addLink (channel, 2, "d1Tone", 0.5);
        EXPECT_EQ (ui::countLinkedMacros (knob->getLinkInfo()), 0);

        juce::ValueTree other ("BAND");
        other.setProperty ("d1Drive", 3.0, nullptr);
        // Binding again has to do two things: read the new tree at once and stop listening to the
        // old one. The write to channel below checks the second.
        knob->setState (other);
        EXPECT_FLOAT_EQ (knob->getLinkInfo().endValue, 3.0f);
        channel.setProperty ("d1Drive", 5.0, nullptr);
        EXPECT_FLOAT_EQ (knob->getLinkInfo().endValue, 3.0f) << "the old tree is no longer heard";
    }

    // The follow default of the cutoff depends on a different property, the filter's mode, so the
    // knob has to renew its link on that change too and not just on properties that start with its
    // own id.
    TEST_F (Knob, AFilterModeChangesTheDefaultsItShows)
    {
        ui::Knob cutoff (&palette);
        cutoff.setup ("CUTOFF", "f1Freq", 20.0f, 20000.0f, 4000.0f, 1.0f, " Hz", 0).useParameterSpec();
        cutoff.setState (channel);
        // The tree holds no follow flag for this parameter, so the answer comes from the default.
        EXPECT_TRUE (cutoff.getLinkInfo().followsEye);

        channel.setProperty ("f1Mode", 2, nullptr); // a band mode: the cutoff no longer follows by default
        EXPECT_FALSE (cutoff.getLinkInfo().followsEye);
    }

    TEST_F (Knob, AThirdMacroShrinksTheFace)
    {
        // At 40 by 60 the face is already at its lower limit of 42, which makes the drop to 30
        // visible as soon as a third ring needs room.
        auto knob = drive (palette, 40, 60);
        EXPECT_FLOAT_EQ (knob->getFace().getWidth(), 42.0f);

        addLink (channel, 1, "d1Drive", 0.5);
        addLink (channel, 2, "d1Drive", 0.5);
        EXPECT_FLOAT_EQ (knob->getFace().getWidth(), 42.0f);

        addLink (channel, 3, "d1Drive", 0.5);
        EXPECT_FLOAT_EQ (knob->getFace().getWidth(), 30.0f);
        // ringOfMacro takes an index from 0: the link with number 3 is index 2. An unlinked macro
        // has no ring and gives -1.
        EXPECT_EQ (knob->ringOfMacro (2), 2);
        EXPECT_EQ (knob->ringOfMacro (4), -1);
    }

    TEST_F (Knob, EyeDepthAndRimTooltips)
    {
        auto knob = drive (livePalette);
        // The depth is worked out from the snapshot when asked, so no refresh is needed between
        // these changes.
        snapshot.destroySide = true;
        snapshot.eye = -0.4f;
        EXPECT_FLOAT_EQ (knob->eyeDepth(), 0.4f);
        snapshot.destroySide = false;
        EXPECT_FLOAT_EQ (knob->eyeDepth(), 0.0f);

        const auto centre = knob->getFace().getCentre();
        // A point straight above the centre at exactly the rim's radius, and so in the middle of
        // the band that counts as the rim.
        const auto onRim = centre.translated (0.0f, -knob->rimRadius());
        EXPECT_EQ (knob->tooltipAt (onRim), ui::knobTips::followsEye);
        EXPECT_EQ (knob->tooltipAt (centre), ui::knobTips::standard);

        // Custom text replaces the standard tooltip on the face; the rim keeps its own text as
        // long as there is a rim.
        knob->setTooltip ("Own words");
        EXPECT_EQ (knob->tooltipAt (centre), "Own words");

        channel.setProperty ("d1Drive_f", false, nullptr);
        EXPECT_EQ (knob->tooltipAt (onRim), "Own words") << "no rim on a knob that does not follow";
        // Removing the flag makes the knob follow again by default. Without this the next check
        // would pass because of the flag and say nothing about the bar style.
        channel.removeProperty ("d1Drive_f", nullptr);
        knob->setBarStyle (true);
        EXPECT_EQ (knob->tooltipAt (onRim), "Own words") << "no rim in the bar style";
    }

    TEST_F (Knob, TheLinkViewShowsWhereTheEngineIs)
    {
        auto knob = drive (livePalette);
        // The value at the maximum and the default start of 0 put the ends at 1 and 0, so now
        // equals the depth of the eye: 0.5.
        channel.setProperty ("d1Drive", 48.0, nullptr);
        snapshot.destroySide = true;
        snapshot.eye = -0.5f;

        auto view = knob->linkView();
        EXPECT_TRUE (view.moving);
        EXPECT_FLOAT_EQ (view.start, 0.0f);
        EXPECT_FLOAT_EQ (view.end, 1.0f);
        EXPECT_FLOAT_EQ (view.now, 0.5f);

        snapshot.eye = 0.5f; // the other side does not move this scene
        EXPECT_FLOAT_EQ (knob->linkView().now, knob->linkView().start) << "the dot sits on the start ring";

        // Brings the eye back to this scene's side first, so that now lies at 0.5 and a negative
        // macro has room to reach below it.
        snapshot.eye = -0.5f;
        addLink (channel, 6, "d1Drive", -0.5);
        // Number 6 in the tree is index 5 here. At half its value the macro goes only part of the
        // way, so live lies above full for this negative depth.
        snapshot.macroValues[5] = 0.5f;
        view = knob->linkView();
        ASSERT_EQ (view.numMacros, 1);
        EXPECT_EQ (view.macros[0].macro, 5);
        EXPECT_LT (view.macros[0].full, view.now) << "a negative depth reaches below now";
        EXPECT_GT (view.macros[0].live, view.macros[0].full);
    }

    // Each state at the two knob widths the cards use, and the bar style at two sizes.
    TEST_F (Knob, PaintsInTheStatesThatMatter)
    {
        const struct
        {
            const char* name;
            // Runs after the knob is bound, so tree edits made here arrive as changes to a living
            // knob and not as its initial state.
            std::function<void (ui::Knob&)> prepare;
        } states[] = {
            {"plain", [] (ui::Knob&) {}},
            {"dimmed", [] (ui::Knob& k) { k.setRelevant (false); }},
            {"following and linked",
             [this] (ui::Knob& k)
             {
                 channel.setProperty ("d1Drive_s", 6.0, nullptr);
                 addLink (channel, 1, "d1Drive", 0.5);
                 addLink (channel, 4, "d1Drive", -0.3);
                 // The third link, which also brings in the smaller face and a third ring.
                 addLink (channel, 8, "d1Drive", 0.8);
                 k.repaint();
             }},
            {"linked and dimmed",
             [this] (ui::Knob& k)
             {
                 addLink (channel, 2, "d1Drive", 0.5);
                 k.setRelevant (false);
             }},
            {"filled from the end", [] (ui::Knob& k) { k.setFillFromEnd (true); }},
            {"unlinkable", [] (ui::Knob& k) { k.setup ("ALGO", "d1Algo", 0.0f, 43.0f, 0.0f, 1.0f, "", 0); }},
        };

        for (const auto& s : states)
            for (const auto width : {42, 60})
            {
                SCOPED_TRACE (juce::String (s.name) + " at " + juce::String (width));
                // The channel is shared by the whole loop, so links and properties of the previous
                // state have to go before a new knob is bound to it.
                channel.removeAllChildren (nullptr);
                channel.removeAllProperties (nullptr);
                snapshot.eye = -0.6f;
                snapshot.macroValues[0] = 0.7f;
                auto knob = drive (livePalette, width, width + 40);
                s.prepare (*knob);
                EXPECT_FALSE (isBlank (paintToImage (*knob)));
                // The second pass paints at twice the scale, where sizes round to pixels
                // differently.
                EXPECT_FALSE (isBlank (paintToImage (*knob, 2.0f)));
            }

        for (const auto size : {juce::Point<int> (160, 30), juce::Point<int> (240, 44)})
            for (const auto relevant : {true, false})
            {
                SCOPED_TRACE (size.toString());
                channel.removeAllChildren (nullptr);
                // The bar is given a link too, so its painting has to cope with macros in both the
                // relevant and the dimmed state.
                addLink (channel, 1, "gain", 0.5);
                ui::Knob gain (&livePalette);
                gain.setup ("GAIN", "gain", -36.0f, 36.0f, 0.0f, 1.0f, " dB", 1);
                gain.setState (channel);
                gain.setBarStyle (true);
                gain.setRelevant (relevant);
                gain.setSize (size.x, size.y);
                EXPECT_FALSE (isBlank (paintToImage (gain)));
            }
    }

    // A bar-style knob fills from its zero to its value in its accent at alpha 0.3, and at 0.12 while dimmed:
    // a pixel inside the fill is the same pixel of the unfilled well (the value at zero) with that wash over it.
    TEST_F (Knob, TheBarFillIsPaleWhileDimmed)
    {
        // Sets the accent to a known colour, so the expected wash can be computed below from the
        // same value.
        ui::Palette accentPalette;
        accentPalette.ice = juce::Colour (0xFFFF2D3E);

        // Inner width 237; +18 of -36..36 fills from 0.5 to 0.75 of it. Sampled above the texts.
        const juce::Point<int> inFill (juce::roundToInt (0.625f * 237.0f + 1.5f), 4);

        for (const auto& [relevant, alpha] : {std::pair (true, 0.3f), std::pair (false, 0.12f)})
        {
            SCOPED_TRACE (relevant ? "relevant" : "dimmed");
            ui::Knob gain (&accentPalette);
            gain.setup ("GAIN", "gain", -36.0f, 36.0f, 0.0f, 1.0f, " dB", 1);
            gain.setState (channel);
            gain.setBarStyle (true);
            gain.setRelevant (relevant);
            gain.setSize (240, 44);

            // Zero lies in the middle of -36..36, where the fill starts, so nothing is filled and
            // the sampled pixel shows the bare well. Taking both samples from the same knob and
            // place leaves the fill as the only difference.
            channel.setProperty ("gain", 0.0, nullptr);
            const auto well = testing::pixelAt (paintToImage (gain), inFill);
            channel.setProperty ("gain", 18.0, nullptr);
            const auto filled = testing::pixelAt (paintToImage (gain), inFill);

            const auto wash = juce::Colour (0xFFFF2D3E).withAlpha (alpha);
            // The pixel at x = 150 is midway in the fill, which runs from about 120 to 179, clear
            // of its edges. The tolerance of 2 absorbs the rounding of alpha and blending.
            EXPECT_TRUE (testing::coloursNear (filled, well.overlaidWith (wash), 2));
        }
    }

    // For these sizes the images are not examined, as there may be nothing to see at 0 by 0; the
    // test is that layout and painting get through when margins exceed the component.
    TEST_F (Knob, TinyAndEmptyKnobsPaintWithoutFaults)
    {
        for (const auto size : {juce::Point<int> (1, 1), juce::Point<int> (10, 10), juce::Point<int> (0, 0)})
        {
            auto knob = drive (palette, size.x, size.y);
            paintToImage (*knob);
            knob->setBarStyle (true);
            paintToImage (*knob);
        }

        ui::Knob flat (&palette);
        // Combines two degenerate settings, a range of no width and a skew of 0, on a knob that is
        // not bound to a tree.
        flat.setup ("FLAT", "x", 3.0f, 3.0f, 3.0f, 0.0f, "", 1);
        flat.setSize (60, 84);
        EXPECT_FALSE (isBlank (paintToImage (flat))) << "a range of no width draws the empty knob";
    }

    // Sees every repaint request of the component it is attached to.
    struct RepaintSpy : juce::CachedComponentImage
    {
        int* requests;

        explicit RepaintSpy (int& counter) : requests (&counter) {}
        void paint (juce::Graphics&) override {}
        // Returning true lets JUCE carry on with the repaint as usual, so the spy counts without
        // holding anything back. Counting and the result share one expression: after the increment
        // the counter is above 0.
        bool invalidateAll() override { return ++*requests > 0; }
        // Partial repaints arrive here instead of at invalidateAll, so both have to count or a
        // knob that repaints just an area would go unnoticed.
        bool invalidate (const juce::Rectangle<int>&) override { return ++*requests > 0; }
        void releaseResources() override {}
    };

    TEST_F (Knob, RepaintsOnlyWhatShows)
    {
        // The local variable hides the fixture's method of the same name, hence the explicit this.
        auto drive = this->drive (livePalette);
        ui::Knob tone (&livePalette);
        tone.setup ("TONE", "d1Tone", -1.0f, 1.0f, 0.0f, 1.0f, "", 1);
        tone.setState (channel);
        tone.setSize (60, 84);

        int driveRequests = 0, toneRequests = 0;

        for (auto* knob : {drive.get(), &tone})
        {
            // JUCE drops repaint requests of a component that is not visible, so without this the
            // counters would stay at 0.
            knob->setVisible (true);
            // The component takes ownership of the spy and deletes it.
            knob->setCachedComponentImage (new RepaintSpy (knob == &tone ? toneRequests : driveRequests));
        }

        channel.setProperty ("d1Drive", 30.0, nullptr);
        snapshot.destroySide = true;
        snapshot.eye = -0.2f;
        // The snapshot is plain data and announces nothing, so after changing it a test has to
        // call this before a knob can notice.
        const auto refreshBoth = [&]
        {
            drive->refreshModulation();
            tone.refreshModulation();
        };

        // The cases run in order on one shared state, and several depend on the one before:
        // "nothing moved" repeats the refresh with the eye where the previous case left it. A new
        // case in the middle can change what later ones expect.
        const struct
        {
            const char* name;
            std::function<void()> change;
            bool driveRepaints, toneRepaints;
        } cases[] = {
            {"the drive value", [&] { channel.setProperty ("d1Drive", 20.0, nullptr); }, true, false},
            {"the tone's start", [&] { channel.setProperty ("d1Tone_s", 0.5, nullptr); }, false, true},
            {"another slot's value", [&] { channel.setProperty ("d3Out", 2.0, nullptr); }, false, false},
            {"a FILTER mode", [&] { channel.setProperty ("f2Mode", 1, nullptr); }, true, true},
            {"the eye: the drive follows it, the tone does not",
             [&]
             {
                 snapshot.eye = -0.6f;
                 refreshBoth();
             },
             true, false},
            {"nothing moved", refreshBoth, false, false},
            {"the eye on the other side: the drive rests at its start",
             [&]
             {
                 // With destroySide set, a positive eye gives depth 0. The drive drops from 0.6 to
                 // its start and repaints; moving on to 0.9 keeps the depth at 0, so nothing
                 // changes for it.
                 snapshot.eye = 0.4f;
                 refreshBoth();
             },
             true, false},
            {"and further on that side",
             [&]
             {
                 snapshot.eye = 0.9f;
                 refreshBoth();
             },
             false, false},
            {"a macro on the tone", [&] { ui::setMacroLink (channel, 1, "d1Tone", 0.5f); }, false, true},
            {"its amount", [&] { ui::setMacroLink (channel, 1, "d1Tone", -0.5f); }, false, true},
            {"that macro's value",
             [&]
             {
                 // setMacroLink counts macros from 0, so its macro 1 belongs to macroValues[1].
                 // The helper addLink counts from 1 instead.
                 snapshot.macroValues[1] = 0.7f;
                 refreshBoth();
             },
             false, true},
            {"a macro nobody uses",
             [&]
             {
                 snapshot.macroValues[4] = 0.7f;
                 refreshBoth();
             },
             false, false},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Reset just before the change, so requests from setting up or from earlier cases are
            // not counted.
            driveRequests = toneRequests = 0;
            c.change();
            // Asks whether there was a request, not how many, so a knob may ask more than once for
            // the same change.
            EXPECT_EQ (driveRequests > 0, c.driveRepaints);
            EXPECT_EQ (toneRequests > 0, c.toneRepaints);

            // What a paint would show is what the knob compares the next refresh with.
            paintToImage (*drive);
            paintToImage (tone);
        }
    }
} // namespace
} // namespace kolvaray
