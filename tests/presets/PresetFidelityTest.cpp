#include "tools/render/Fidelity.h"
#include "tools/render/PresetRender.h"

#include "presets/PresetLoader.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

// Factory presets rendered by this build against sketches of the same renders by an earlier build whose
// sound is the reference (tests/data/fidelity/, written by kolvaray_fidelity's sketch command from that
// build's renders). A faster path may round differently, but may not drift past the fidelity criterion.
namespace kolvaray::render
{
namespace
{
    const std::map<std::string, Sketch>& referenceSketches()
    {
        static const auto sketches = []
        {
            const juce::File file (KOLVARAY_TEST_DATA_DIR "/fidelity/reference-4c46af2.txt");
            return readSketchFile (file.loadFileAsString().toStdString());
        }();
        return sketches;
    }

    struct FidelityCase
    {
        const char* preset;
        int eye;
        double rate;
        float oversampling;
        FidelityInput input;
    };

    void PrintTo (const FidelityCase& c, std::ostream* os)
    {
        *os << c.preset << " eye " << c.eye << " " << c.rate << " " << inputName (c.input);
    }

    class PresetFidelity : public ::testing::TestWithParam<FidelityCase>
    {
    };

    TEST_P (PresetFidelity, StaysWithinTheCriterionOfTheReferenceBuild)
    {
        const auto c = GetParam();
        const juce::ScopedJuceInitialiser_GUI gui;
        const int place = presets::findFactoryPreset (c.preset);
        ASSERT_GE (place, 0);

        const auto name = renderFileName (place, c.eye, c.rate, c.oversampling, c.input);
        const auto found = referenceSketches().find (name);
        ASSERT_NE (found, referenceSketches().end()) << name << " has no stored sketch";

        PresetPlayer player ({place, (float) c.eye, c.rate, 512, c.oversampling, 0});
        const auto result = found->second.compare (player.render (makeFidelityInput (c.input, c.rate)));

        ASSERT_TRUE (result.lengthsMatch);
        if (result.passes())
            return;

        // Where the reference build carries even a 120 dB nudge of the input up to this level, its own noise
        // floor is the measure.
        ASSERT_TRUE (found->second.hasFloor) << name << " misses the criterion: whole " << result.wholeMarginDb
                                             << " dB, worst window " << result.worstWindows (1)[0].marginDb << " dB";
        EXPECT_TRUE (withinNoiseFloor (result, found->second.floor))
            << name << ": whole " << result.wholeMarginDb << " dB (floor " << found->second.floor.wholeMarginDb
            << " dB), worst window " << result.worstWindows (1)[0].marginDb << " dB";
    }

    // A cabinet (Brit Crunch), circuits, drum dynamics and a core (Kick Anvil), the compressor (Bus Glue
    // Plus), the gate (Gated Crush), many bands and cores at once (Four Corners), the start-up sound; at
    // both ends of the eye, and two at 44.1 kHz without oversampling. Stairwell Echo and Spring Surf play
    // long room and spring responses into stages that carry rounding far: they are judged by the
    // reference's noise floor.
    INSTANTIATE_TEST_SUITE_P (
        Table, PresetFidelity,
        ::testing::Values (FidelityCase{"Default", -100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Default", 100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Kick Anvil", -100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Kick Anvil", 100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Brit Crunch", -100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Brit Crunch", 100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Bus Glue Plus", -100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Bus Glue Plus", 100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Four Corners", -100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Four Corners", 100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Gated Crush", -100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Gated Crush", 100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Stairwell Echo", -100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Spring Surf", 100, 48000.0, oversamplingAuto, FidelityInput::burst},
                           FidelityCase{"Stairwell Echo", -100, 44100.0, oversamplingOff, FidelityInput::sweep},
                           FidelityCase{"Brit Crunch", -100, 44100.0, oversamplingOff, FidelityInput::sweep},
                           FidelityCase{"Four Corners", 100, 44100.0, oversamplingOff, FidelityInput::sweep}));

    // A preset whose long room response once loaded on a background thread: the first 100 ms after a
    // load are the same on every load, with nothing waited for.
    TEST (PresetFidelityLoad, TheFirstHundredMillisecondsAfterALoadAreTheSameEveryTime)
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        const int place = presets::findFactoryPreset ("Stairwell Echo");
        ASSERT_GE (place, 0);

        auto input = makeFidelityInput (FidelityInput::burst, 48000.0);
        input.setSize (2, 4800, true);

        juce::AudioBuffer<float> renders[2];
        for (auto& output : renders)
        {
            PresetPlayer player ({place, -100.0f, 48000.0, 512, oversamplingOff, 0});
            output = player.render (input);
        }

        EXPECT_GT (renders[0].getRMSLevel (0, 0, 4800), 1.0e-3f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4800; ++i)
                ASSERT_EQ (renders[0].getSample (c, i), renders[1].getSample (c, i))
                    << "channel " << c << " sample " << i;
    }
} // namespace
} // namespace kolvaray::render
