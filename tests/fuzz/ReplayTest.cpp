/*
 * Turns every stored input file into a named test and adds closer checks for chosen files. The
 * folder and file pattern decide which of the three targets an input goes through, and a test
 * passes when the target returns an empty verdict. The two tests at the end go further: they state
 * which files must be refused and, for some blobs that are read, what the processor holds
 * afterwards.
 */
#include "fuzz/FuzzTargets.h"

#include "processor/PluginState.h"

#include "engine/model/EngineTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// The seed corpus and the inputs that once hung, crashed or met undefined behaviour, run through the fuzz targets
// as ordinary tests (no fuzzing): the same checks, and under the sanitizer build the same sanitizers.
namespace kolvaray
{
namespace
{
    const juce::File fuzzFolder (KOLVARAY_FUZZ_DIR);

    // The values index the name table in nameOf, so both must keep the same order.
    enum class Road
    {
        stateBlob,
        presetFile,
        engineTree
    };

    struct StoredInput
    {
        Road road;
        juce::File file;
    };

    // GoogleTest accepts only letters, digits and underscores in these names, so "a-b.bin" in
    // corpus/state becomes StateBlob_state_a_b_bin. Names must also be unique: two files in one
    // folder that differ only in punctuation would clash.
    std::string nameOf (const StoredInput& input)
    {
        static const char* roads[] = {"StateBlob", "PresetFile", "EngineTree"};
        auto name = std::string (roads[(int) input.road]) + "_" +
                    input.file.getParentDirectory().getFileName().toStdString() + "_" +
                    input.file.getFileName().toStdString();

        for (auto& c : name)
            if (!std::isalnum ((unsigned char) c))
                c = '_';

        return name;
    }

    // GoogleTest finds this by argument lookup, so it has to stay in the same namespace as
    // StoredInput.
    void PrintTo (const StoredInput& input, std::ostream* os)
    {
        *os << input.file.getFullPathName();
    }

    std::vector<StoredInput> storedInputs()
    {
        std::vector<StoredInput> inputs;

        auto add = [&] (Road road, const char* folder, const char* pattern)
        {
            auto files = fuzzFolder.getChildFile (folder).findChildFiles (juce::File::findFiles, false, pattern);
            // The order in which a directory lists its files is not fixed; sorting keeps the order
            // of the tests stable.
            files.sort();

            for (const auto& file : files)
                inputs.push_back ({road, file});
        };

        add (Road::stateBlob, "corpus/state", "*");
        add (Road::stateBlob, "repro", "*.bin");
        add (Road::presetFile, "corpus/preset", "*");
        add (Road::presetFile, "repro", "*.kolvaray");
        // These XML files go in as preset files, despite the "state" in their names. A file in
        // repro that matches none of the patterns is not replayed.
        add (Road::presetFile, "repro", "state_*.xml");
        add (Road::engineTree, "corpus/engine", "*");
        add (Road::engineTree, "repro", "engine_*.xml");
        return inputs;
    }

    class FuzzReplay : public ::testing::TestWithParam<StoredInput>
    {
    };

    TEST_P (FuzzReplay, IsHandledSoundly)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (GetParam().file.loadFileAsData (data));
        const auto* bytes = static_cast<const std::uint8_t*> (data.getData());

        switch (GetParam().road)
        {
            case Road::stateBlob:
                // A new target for each input means that no test depends on what an earlier one
                // left in the processor.
                EXPECT_EQ (fuzz::StateBlobTarget().run (bytes, data.getSize()), "");
                break;
            case Road::presetFile:
                EXPECT_EQ (fuzz::PresetFileTarget().run (bytes, data.getSize()), "");
                break;
            case Road::engineTree:
                EXPECT_EQ (fuzz::runEngineTree (bytes, data.getSize()), "");
                break;
        }
    }

    // The folders are read when the tests are registered, so a new stored file becomes a test
    // without a change here.
    INSTANTIATE_TEST_SUITE_P (Stored, FuzzReplay, ::testing::ValuesIn (storedInputs()),
                              [] (const auto& info) { return nameOf (info.param); });

    // A file that cannot be loaded gives an empty block, so the caller has to check the size.
    juce::MemoryBlock repro (const char* name)
    {
        juce::MemoryBlock data;
        fuzzFolder.getChildFile ("repro").getChildFile (name).loadFileAsData (data);
        return data;
    }

    // Which of the once-harmful blobs the reader refuses, and what the ones it reads restore.
    TEST (FuzzRepro, StateBlobsAreRefusedOrRestoreASoundState)
    {
        struct Case
        {
            const char* file;
            bool refused;
            std::function<void (KolvaRayProcessor&)> check;
        };

        // Returns a check for one parameter. The inner lambda keeps only the pointer, which is
        // fine for string literals as used below.
        auto parameterAtDefault = [] (const char* id)
        {
            return [id] (KolvaRayProcessor& p)
            {
                auto* parameter = p.parameters.getParameter (id);
                EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
            };
        };

        // Refused blobs carry an empty check, which the loop skips; for them only the reader's
        // answer is tested.
        const Case cases[] = {
            {"state_utf8_cut_lead_byte.bin", true, {}},
            {"state_overread_unterminated_hex_entity.bin", true, {}},
            {"state_hang_bad_utf8_entity.bin", true, {}},
            {"state_deep_nesting_30000.bin", true, {}},
            {"state_deep_nesting_16000_closed_slow.bin", true, {}},
            // Well-formed: an empty state, whose ENGINE starts fresh.
            {"state_hang_pi_then_text.bin", false,
             [] (KolvaRayProcessor& p) {
                 EXPECT_EQ (p.getScene (0).getChildWithName (EngineIds::master)[EngineIds::order].toString(),
                            juce::String ("l1"));
             }},
            {"state_ub_double_exponent_overflow.bin", false, parameterAtDefault ("inGain")},
            {"state_ub_ab_slot_nan_saved.bin", false,
             [] (KolvaRayProcessor& p)
             {
                 // A failed ASSERT leaves only this lambda, and the loop goes on to the next blob.
                 // The size must be checked before front(), which is undefined on an empty list.
                 ASSERT_TRUE (p.abSlots.isValid());
                 ASSERT_EQ (p.abSlots.getStored().values.size(), 1u);
                 const auto& stored = p.abSlots.getStored().values.front();
                 EXPECT_EQ (stored.parameter->paramID, "mix");
                 EXPECT_FLOAT_EQ (stored.value, stored.parameter->getDefaultValue());
             }},
            {"state_thirty_top_level_masters.bin", false,
             [] (KolvaRayProcessor& p)
             {
                 // The masters found at the top level must be gone from there, and the first scene
                 // has to hold one with the order "d1".
                 EXPECT_FALSE (hasTopLevelChannels (p.getEngineTree()));
                 EXPECT_EQ (p.getScene (0).getChildWithName (EngineIds::master)[EngineIds::order].toString(),
                            juce::String ("d1"));
             }},
        };

        juce::ScopedJuceInitialiser_GUI gui;

        for (const auto& c : cases)
        {
            const auto data = repro (c.file);
            ASSERT_GT (data.getSize(), 0u) << c.file;
            EXPECT_EQ (!unwrapStateBlock (data.getData(), (int) data.getSize()).isValid(), c.refused) << c.file;

            // A new processor for each blob, so a value at its default cannot be left over from
            // the case before.
            KolvaRayProcessor processor;
            processor.setStateInformation (data.getData(), (int) data.getSize());

            if (c.check)
                c.check (processor);
        }
    }

    TEST (FuzzRepro, PresetFilesAreRefusedOrLoad)
    {
        const std::pair<const char*, bool> cases[] = {
            {"preset_utf8_cut_lead_byte.kolvaray", false},         {"preset_hang_bad_utf8_entity.kolvaray", false},
            {"preset_deep_nesting_30000.kolvaray", false},         {"preset_hang_pi_then_text.kolvaray", true},
            {"preset_ub_double_exponent_overflow.kolvaray", true},
        };

        juce::ScopedJuceInitialiser_GUI gui;
        // One processor serves all the files, so the two that load do so after three refusals.
        KolvaRayProcessor processor;
        presets::PresetLoader loader (processor, true);

        for (const auto& [file, loads] : cases)
            EXPECT_EQ (loader.loadUserPreset (fuzzFolder.getChildFile ("repro").getChildFile (file)), loads) << file;
    }
} // namespace
} // namespace kolvaray
