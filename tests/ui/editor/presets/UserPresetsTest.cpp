/*
 * Checks saving, naming, listing and loading of user presets against real files on disk, with a
 * real processor as the sound source. A test builds on a fixture that owns a throwaway home
 * folder, a processor and a loader bound to that processor. Sound typically travels from
 * parameters and engine tree through a save into an XML file, sometimes gets edited there, and
 * comes back through a load. Since the current name, parameters and engine all live in the
 * processor, tests that expect a refusal compare a snapshot of the three before and after.
 * GoogleTest builds a new fixture per test, so files and state do not carry over between tests,
 * though they do between the cases of one loop.
 */
#include "ui/editor/presets/PresetTestHome.h"

#include "presets/FactoryPresets.h"

#include <cmath>

namespace kolvaray
{
namespace
{
    using presets::PresetLoader;
    using testing::PresetFilesTest;

    // The base class members are built first and destroyed last, so the home folder and the
    // processor outlive the loader that works on them.
    class UserPresets : public PresetFilesTest
    {
    protected:
        // The false is the keepGlobals choice: loads through this loader also bring gains, mix and
        // level match from the file. Tests of the other choice make a loader of their own.
        PresetLoader loader{processor, false};

        // The sound and name a load or a refused save must leave alone.
        struct Fingerprint
        {
            juce::String engine, name;
            // Normalised values, in the order the processor lists its parameters, so two snapshots
            // compare position by position.
            std::vector<float> values;

            // Floats are compared exactly on purpose: an operation that was refused has no
            // business rounding a value either.
            bool operator== (const Fingerprint& other) const
            {
                return engine == other.engine && name == other.name && values == other.values;
            }
        };

        Fingerprint fingerprint()
        {
            Fingerprint f{engineXml (processor), presetName (processor), {}};

            for (auto* parameter : processor.getParameters())
                f.values.push_back (parameter->getValue());

            return f;
        }

        // A recognisable sound: a factory preset with a turned eye and a macro.
        void makeDistinctSound()
        {
            // The factory preset goes in first so that the two settings below land on top of it
            // rather than being replaced by it.
            presets::loadFactoryPreset (loader, presets::findFactoryPreset ("Four Corners"));
            setPlain (processor, "reactor", 37.5f);
            setPlain (processor, "macro3", 0.4f);
        }
    };

    TEST_F (UserPresets, FolderIsMadeOnlyBySaving)
    {
        // Looking at the list or the current index must cope with a folder that does not exist,
        // and must not create it.
        EXPECT_FALSE (home.presetFolder().exists());
        EXPECT_TRUE (presets::listUserPresets().isEmpty());
        // A new processor that has loaded nothing counts as being on the "Default" factory preset.
        EXPECT_EQ (loader.currentIndex(), presets::findFactoryPreset ("Default"));

        ASSERT_TRUE (loader.saveUserPreset ("First"));
        EXPECT_TRUE (home.presetFolder().isDirectory());
        EXPECT_EQ (listedNames(), juce::StringArray ("First"));
    }

    struct SavedName
    {
        // The name as the user enters it; fileName is what must appear on disk, extension
        // included.
        const char* typed;
        const char* fileName;
    };

    TEST_F (UserPresets, SaveWritesTheLegalNameAndMakesItCurrent)
    {
        // Trimming has to follow the removal of illegal characters: "Crunch ? " loses its question
        // mark and then both spaces, while trimming first would leave "Crunch " with one at the
        // end. Path separators simply vanish, so "/etc/passwd" becomes one flat name instead of a
        // path.
        const SavedName cases[] = {
            {" My Preset ", "My Preset.kolvaray"},
            {"a/b:c?", "abc.kolvaray"},
            {"Crunch ? ", "Crunch.kolvaray"}, // no space left before the extension
            {"..x", "..x.kolvaray"},
            {"~root", "~root.kolvaray"}, // not another user's home
            {"~", "~.kolvaray"},
            {"/etc/passwd", "etcpasswd.kolvaray"},
            {"..\\..\\up", "....up.kolvaray"},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.typed);
            // Cuts at the last dot, because a legal name may hold dots itself: "....up.kolvaray"
            // gives "....up".
            const auto legal = juce::String (c.fileName).upToLastOccurrenceOf (".", false, false);

            ASSERT_TRUE (loader.saveUserPreset (c.typed));

            // Joined by hand: getChildFile reads a leading "~" as a home folder.
            const auto file = presets::userPresetFile (c.typed);
            EXPECT_EQ (file.getFullPathName(), home.presetFolder().getFullPathName() + "/" + c.fileName);
            EXPECT_TRUE (file.existsAsFile());
            EXPECT_EQ (presetName (processor), legal);

            // The file carries the legal name too, not the text that was typed.
            const auto xml = juce::parseXML (file);
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getStringAttribute ("presetName"), legal);
        }

        // Directories are counted as well, so a name that had opened a subfolder would show here.
        // Eight cases giving eight entries also proves that no two names fell onto the same file.
        EXPECT_EQ (home.presetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories),
                   (int) std::size (cases));
    }

    // Names made only of dots name the folder itself or its parent; nothing legal is left of the others.
    TEST_F (UserPresets, UnusableNamesSaveNothing)
    {
        // A successful save first gives the processor a current name that a wrongly accepted one
        // would displace, and puts a file in the folder for the listing check at the end.
        ASSERT_TRUE (loader.saveUserPreset ("Kept"));
        const auto before = fingerprint();

        // Some become dots only after cleaning: " .. " is trimmed to ".." and "?.?" loses its
        // question marks and leaves ".".
        for (const char* typed : {"", "   ", "???", "/", ".", "..", "...", " .. ", "?.?", ". ."})
        {
            SCOPED_TRACE (typed);
            EXPECT_EQ (presets::legalPresetName (typed).isEmpty(), juce::String (typed) != ". .");

            if (juce::String (typed) == ". .")
                continue; // a dot, a space and a dot is a name like any other

            // An unusable name maps to the empty File, so callers get no path that could point at
            // the folder or its parent.
            EXPECT_EQ (presets::userPresetFile (typed), juce::File());
            EXPECT_FALSE (loader.saveUserPreset (typed));
            EXPECT_TRUE (fingerprint() == before);
        }

        EXPECT_EQ (listedNames(), juce::StringArray ("Kept"));
        // The one entry is the preset folder itself; a name that climbed a level would have left a
        // second one beside it.
        EXPECT_EQ (home.presetFolder().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories),
                   1);
    }

    TEST_F (UserPresets, FileHoldsTheParameterStateAsXml)
    {
        makeDistinctSound();
        ASSERT_TRUE (loader.saveUserPreset ("Format"));

        // Raw bytes, because the line ends are part of what is checked.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (presets::userPresetFile ("Format").loadFileAsData (bytes));
        const auto text = bytes.toString();

        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMS "));
        // With the CR LF pairs taken out, any LF or CR still found stood alone; -1 means none was
        // found.
        EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "a line ends in LF alone";
        EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1) << "a line ends in CR alone";

        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "PARAMS");
        EXPECT_EQ (xml->getStringAttribute ("presetName"), "Format");
        EXPECT_TRUE (xml->getBoolAttribute ("v13lim"));
        EXPECT_TRUE (xml->getBoolAttribute ("v144out"));

        // Both lists are sorted before comparing, so the order of the PARAM elements is left open
        // but a missing, extra or doubled id fails.
        juce::StringArray ids, expected;

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            ids.add (param->getStringAttribute ("id"));

        for (auto* parameter : processor.getParameters())
            expected.add (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());

        // Adding or removing a parameter trips this first; the child count of 19 below has to move
        // with it.
        ASSERT_EQ (expected.size(), 18);
        ids.sort (false);
        expected.sort (false);
        EXPECT_EQ (ids, expected);
        // The file stores the plain value, not the normalised one. 37.5 has an exact binary form,
        // so a strict comparison works.
        EXPECT_DOUBLE_EQ (paramElement (*xml, "reactor")->getDoubleAttribute ("value"), 37.5);

        int engines = 0;

        for (auto* engine : xml->getChildWithTagNameIterator ("ENGINE"))
        {
            ++engines;
            // Reading the element into a ValueTree and writing it out again gives both sides the
            // same layout, so indentation in the file does not count.
            EXPECT_EQ (juce::ValueTree::fromXml (*engine).toXmlString(), engineXml (processor));
        }

        EXPECT_EQ (engines, 1);
        // 18 PARAM elements and one ENGINE, which leaves no room for any other child.
        EXPECT_EQ (xml->getNumChildElements(), 19);
        EXPECT_EQ (xml->getChildByName ("AB"), nullptr);
    }

    TEST_F (UserPresets, ListingSortsByNameWithoutRegardToCase)
    {
        const auto folder = home.presetFolder();
        ASSERT_TRUE (folder.createDirectory().wasOk());

        // Contents play no part: "x" is no preset, yet the files are listed. "a b" ahead of "A"
        // fits a comparison of whole file names, where the space ranks before the dot of the
        // extension; bare names would put the shorter "A" first. Only the last extension is
        // dropped, so "x.y.kolvaray" shows as "x.y".
        for (const char* name :
             {"b.kolvaray", "A.kolvaray", "a b.kolvaray", "x.y.kolvaray", "C.kolvaray", "notes.txt", "Upper.KOLVARAY"})
            ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));

        // A directory with the right extension must stay out of the list.
        ASSERT_TRUE (folder.getChildFile ("folder.kolvaray").createDirectory().wasOk());

        // JUCE's own order would put "C" before "a b" on Linux; the extension matches in any case, as on
        // Windows.
        EXPECT_EQ (listedNames().joinIntoString ("|"), "a b|A|b|C|Upper|x.y");
    }

    TEST_F (UserPresets, LoadBringsBackTheSavedSound)
    {
        makeDistinctSound();
        ASSERT_TRUE (loader.saveUserPreset ("Mine"));
        const auto saved = fingerprint();

        presets::loadFactoryPreset (loader, presets::findFactoryPreset ("Clean"));
        // Without a real change of engine in between, the checks after the load would pass even if
        // it did nothing.
        ASSERT_NE (engineXml (processor), saved.engine);

        ASSERT_TRUE (loader.loadUserPreset (presets::userPresetFile ("Mine")));
        EXPECT_EQ (engineXml (processor), saved.engine);
        EXPECT_EQ (presetName (processor), "Mine");
        EXPECT_FLOAT_EQ (plain (processor, "reactor"), 37.5f);
        EXPECT_FLOAT_EQ (plain (processor, "macro3"), 0.4f);
        // User presets are numbered on from the factory ones, so the only user file has the index
        // factory count + 0.
        EXPECT_EQ (loader.currentIndex(), (int) presets::getFactoryPresets().size());
    }

    TEST_F (UserPresets, SavingAgainReplacesTheFile)
    {
        // Three different values tell the outcomes apart: 10 would mean the second save did not
        // replace the first, 0 that the load did nothing, and -20 is right.
        setPlain (processor, "reactor", 10.0f);
        ASSERT_TRUE (loader.saveUserPreset ("Twice"));
        setPlain (processor, "reactor", -20.0f);
        ASSERT_TRUE (loader.saveUserPreset ("Twice"));
        setPlain (processor, "reactor", 0.0f);

        // Counting everything in the folder also rules out a backup or temporary file left behind
        // by the second save.
        EXPECT_EQ (home.presetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        ASSERT_TRUE (loader.loadUserPreset (presets::userPresetFile ("Twice")));
        EXPECT_FLOAT_EQ (plain (processor, "reactor"), -20.0f);
    }

    TEST_F (UserPresets, AnotherInstanceListsAndLoadsTheFile)
    {
        makeDistinctSound();
        setPlain (processor, "mix", 64.0f);
        ASSERT_TRUE (loader.saveUserPreset ("Shared"));

        // HOME belongs to the whole process, so this second processor finds the same preset
        // folder.
        KolvaRayProcessor other;
        PresetLoader otherLoader (other, false);
        const auto files = presets::listUserPresets();
        ASSERT_EQ (files.size(), 1);

        ASSERT_TRUE (otherLoader.loadUserPreset (files[0]));
        EXPECT_EQ (engineXml (other), engineXml (processor));
        EXPECT_EQ (presetName (other), "Shared");

        for (const char* id : {"reactor", "mix", "macro3", "msMode", "multi"})
            EXPECT_FLOAT_EQ (plain (other, id), plain (processor, id)) << id;
    }

    TEST_F (UserPresets, RenamedFileLoadsUnderItsFileName)
    {
        ASSERT_TRUE (loader.saveUserPreset ("Before"));
        // Only the file name changes; the presetName attribute inside still says "Before" and must
        // lose against it.
        const auto renamed = home.presetFolder().getChildFile ("Other.kolvaray");
        ASSERT_TRUE (presets::userPresetFile ("Before").moveFileTo (renamed));

        // Moves the current name away from "Before", so that the final check depends on the load.
        presets::loadFactoryPreset (loader, 0);
        ASSERT_TRUE (loader.loadUserPreset (renamed));
        EXPECT_EQ (presetName (processor), "Other");
    }

    // Where stored and current differ, expected tells which of them won; in the mid/side case both
    // are 0 and the load must force 1.
    struct GlobalCase
    {
        const char* what;
        const char* id;
        float stored;  // in the file
        float current; // before the load
        bool keepGlobals;
        float expected;
    };

    // The user's settings for "inGain" and the others are 3 dB / 80 % / on before each load.
    TEST_F (UserPresets, KeepGlobalsKeepsTheListeningSetUp)
    {
        // Mix depends on its stored value: with globals kept, a stored 100, its default, leaves
        // the user's 80, while a stored 50 counts as part of the sound and is brought in.
        // Oversampling and ceiling stay as they are even when globals are not kept.
        const GlobalCase cases[] = {
            {"input gain kept", "inGain", 6.0f, 3.0f, true, 3.0f},
            {"output gain kept", "outGain", -6.0f, 3.0f, true, 3.0f},
            {"mix at its default kept", "mix", 100.0f, 80.0f, true, 80.0f},
            {"mix of its own brought", "mix", 50.0f, 80.0f, true, 50.0f},
            {"level match kept", "levelMatch", 0.0f, 1.0f, true, 1.0f},
            {"input gain loaded", "inGain", 6.0f, 3.0f, false, 6.0f},
            {"mix loaded", "mix", 100.0f, 80.0f, false, 100.0f},
            {"oversample never", "oversample", 3.0f, 1.0f, false, 1.0f},
            {"ceiling never", "outCeiling", -3.0f, -1.5f, false, -1.5f},
            {"limiter switch never", "outCeilingOn", 0.0f, 1.0f, true, 1.0f},
            {"mid/side always on", "msMode", 0.0f, 0.0f, true, 1.0f},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto file = writeEdited ("Globals", [&c] (juce::XmlElement& root)
                                           { paramElement (root, c.id)->setAttribute ("value", c.stored); });
            // Comes after the file is written, since writeEdited saves the processor's present
            // state; the current value must differ from the file's.
            setPlain (processor, c.id, c.current);

            PresetLoader keeping (processor, c.keepGlobals);
            ASSERT_TRUE (keeping.loadUserPreset (file));
            EXPECT_FLOAT_EQ (plain (processor, c.id), c.expected);
        }
    }

    // Files from before level match existed switch it on when their chains needed the upgrade to modules.
    TEST_F (UserPresets, FileWithoutLevelMatchMaySwitchItOn)
    {
        const auto legacyEngine =
            juce::parseXML (juce::File (KOLVARAY_TEST_DATA_DIR).getChildFile ("engine/v8-fixed-stages.xml"));
        ASSERT_NE (legacyEngine, nullptr);

        // Builds an edit for writeEdited. The flag is captured by value because the returned
        // lambda outlives this call; the engine can go by reference, as it lives to the end of the
        // test.
        const auto withLegacyEngine = [&legacyEngine] (bool withEntry)
        {
            return [&legacyEngine, withEntry] (juce::XmlElement& root)
            {
                // The true deletes the removed element. The root then takes ownership of the one
                // added, hence a new copy per file.
                root.removeChildElement (root.getChildByName ("ENGINE"), true);
                root.addChildElement (new juce::XmlElement (*legacyEngine));

                if (withEntry)
                    paramElement (root, "levelMatch")->setAttribute ("value", 0.0);
                else
                    root.removeChildElement (paramElement (root, "levelMatch"), true);
            };
        };

        const auto oldWithEntry = writeEdited ("Old with", withLegacyEngine (true));
        const auto oldWithout = writeEdited ("Old without", withLegacyEngine (false));
        const auto newWithout = writeEdited ("New without", [] (juce::XmlElement& root)
                                             { root.removeChildElement (paramElement (root, "levelMatch"), true); });

        // An explicit entry wins over the upgrade, and a missing one in a file with a current
        // engine leaves the switch off. Only the old engine without an entry turns it on, even
        // though this loader keeps globals.
        const std::pair<juce::File, float> cases[] = {{oldWithEntry, 0.0f}, {newWithout, 0.0f}, {oldWithout, 1.0f}};
        PresetLoader keeping (processor, true);

        for (const auto& [file, levelMatch] : cases)
        {
            // Reset per case, so that a 1 can come only from the load at hand.
            setPlain (processor, "levelMatch", 0.0f);
            ASSERT_TRUE (keeping.loadUserPreset (file));
            EXPECT_FLOAT_EQ (plain (processor, "levelMatch"), levelMatch) << file.getFileName();
        }
    }

    // A value that is not a number must never reach the eye or the audio path: the parameter keeps the value
    // the reset gave it.
    TEST_F (UserPresets, NonFiniteValuesLeaveTheResetValue)
    {
        // Covers spelled-out forms and "1e999", a plain number that overflows a double to
        // infinity.
        for (const char* bad : {"nan", "NaN", "-nan", "inf", "-inf", "1e999"})
        {
            SCOPED_TRACE (bad);
            const auto file = writeEdited ("Broken",
                                           [bad] (juce::XmlElement& root)
                                           {
                                               for (const char* id : {"reactor", "mix", "macro2", "outGain"})
                                                   paramElement (root, id)->setAttribute ("value", bad);
                                           });

            // Shifts the parameters after the file is written, aiming away from the defaults, so
            // that finding the defaults afterwards points to the reset.
            for (const char* id : {"reactor", "mix", "macro2", "outGain"})
                setPlain (processor, id, defaultPlain (processor, id) + 0.5f);

            ASSERT_TRUE (loader.loadUserPreset (file));

            for (const char* id : {"reactor", "mix", "macro2", "outGain"})
            {
                EXPECT_TRUE (std::isfinite (processor.parameters.getParameter (id)->getValue())) << id;
                EXPECT_FLOAT_EQ (plain (processor, id), defaultPlain (processor, id)) << id;
            }
        }
    }

    TEST_F (UserPresets, NonFiniteEyeMakesNoNonFiniteSound)
    {
        const auto file = writeEdited ("NaN eye", [] (juce::XmlElement& root)
                                       { paramElement (root, "reactor")->setAttribute ("value", "nan"); });
        ASSERT_TRUE (loader.loadUserPreset (file));
        processor.syncEngine (true);

        constexpr int blockSize = 256;
        processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        float peak = 0.0f;

        // 40 blocks of 256 are 10240 samples, about 0.21 s at 48 kHz. The buffer is refilled per
        // block because processBlock writes its output over the input.
        for (int block = 0; block < 40; ++block)
        {
            // The phase counts on across blocks, so the sine has no jump at a block edge.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (block * blockSize + i)));

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << block;
                    peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
                }
        }

        // Silence is finite too, so the output must also carry some signal.
        EXPECT_GT (peak, 0.01f);
    }

    struct BadFile
    {
        const char* what;
        const char* content; // nullptr: no file at all
    };

    TEST_F (UserPresets, FilesThatAreNotStateFilesChangeNothing)
    {
        // The last two fail for different reasons: one has the right root but is not well-formed,
        // the other is well-formed XML under the wrong root.
        const BadFile cases[] = {
            {"missing", nullptr},
            {"empty", ""},
            {"not XML", "just some words"},
            {"cut short", "<?xml version=\"1.0\"?>\r\n<PARAMS presetName=\"x\"><PARAM id=\"reactor\" va"},
            {"another root", "<STATE><PARAM id=\"reactor\" value=\"50\"/></STATE>"},
        };

        makeDistinctSound();
        // Taken on a sound far from the defaults, so a load that reset the processor before
        // refusing the file would be noticed.
        const auto before = fingerprint();
        // Nothing is saved in this test, so the folder has to be made by hand.
        ASSERT_TRUE (home.presetFolder().createDirectory().wasOk());

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto file = home.presetFolder().getChildFile (juce::String (c.what) + ".kolvaray");

            if (c.content != nullptr)
                ASSERT_TRUE (file.replaceWithText (c.content));

            EXPECT_FALSE (loader.loadUserPreset (file));
            EXPECT_TRUE (fingerprint() == before);
        }
    }

    TEST_F (UserPresets, SparseFileLoadsOverTheReset)
    {
        ASSERT_TRUE (home.presetFolder().createDirectory().wasOk());
        const auto file = home.presetFolder().getChildFile ("Sparse.kolvaray");
        // Lower-case root, an unknown id and an entry without a value: the file still loads, the
        // unknown id is passed over, and macro1 stays at its default.
        ASSERT_TRUE (file.replaceWithText ("<params><PARAM id=\"reactor\" value=\"-40\"/><PARAM id=\"nothing\" "
                                           "value=\"3\"/><PARAM id=\"macro1\"/></params>"));

        makeDistinctSound();
        ASSERT_TRUE (loader.loadUserPreset (file));
        EXPECT_FLOAT_EQ (plain (processor, "reactor"), -40.0f);
        EXPECT_FLOAT_EQ (plain (processor, "macro1"), defaultPlain (processor, "macro1"));
        // The file does not mention macro3, so the 0.4 set before the load has to give way to the
        // default.
        EXPECT_FLOAT_EQ (plain (processor, "macro3"), defaultPlain (processor, "macro3"));
        EXPECT_EQ (presetName (processor), "Sparse");
        // The file has no ENGINE element, so what is checked here cannot have come from it.
        EXPECT_EQ (processor.getEngineTree().getChildWithName ("SCENE_D").getProperty ("cv"), juce::var (7));
    }

    // A failed write leaves everything as it was: the name is taken only once the file is there.
    TEST_F (UserPresets, FailedWriteKeepsTheName)
    {
        ASSERT_TRUE (loader.saveUserPreset ("Earlier"));
        const auto before = fingerprint();

        // Each character is three bytes in UTF-8: 100 of them pass the 128-character cut but not the file
        // system's 255-byte limit.
        const auto overLong =
            juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xe2\x82\xac")), 100);
        // Shows that the name passes unshortened, so the refusal below comes from the write: 300
        // bytes plus the extension are too long for a file name.
        ASSERT_EQ (presets::legalPresetName (overLong), overLong);
        EXPECT_FALSE (loader.saveUserPreset (overLong));
        EXPECT_TRUE (fingerprint() == before);

        // The folder must go before a file can take its path; with that file in the way the folder
        // cannot be made again.
        ASSERT_TRUE (home.presetFolder().deleteRecursively());
        ASSERT_TRUE (home.presetFolder().replaceWithText ("a file where the folder belongs"));
        EXPECT_FALSE (loader.saveUserPreset ("Blocked"));
        // The snapshot from the top still holds, name included: the current name lives in the
        // processor and survives the deletion of its file.
        EXPECT_TRUE (fingerprint() == before);
    }

    TEST_F (UserPresets, CurrentIndexFindsFactoryThenUserPresets)
    {
        const auto factoryCount = (int) presets::getFactoryPresets().size();
        // Saved in reverse of the listing order, so the indices below show that position follows
        // the sorted list, not the time of saving.
        ASSERT_TRUE (loader.saveUserPreset ("b"));
        ASSERT_TRUE (loader.saveUserPreset ("A"));

        // "Init" is a second name for the "Default" preset. Names match exactly here, although
        // sorting ignores case: "A" is found and "a" gives -1.
        const std::pair<const char*, int> cases[] = {
            {"Init", presets::findFactoryPreset ("Default")},
            {"Clean", 0},
            {"Four Corners", presets::findFactoryPreset ("Four Corners")},
            {"A", factoryCount},
            {"b", factoryCount + 1},
            {"a", -1}, // case counts
            {"Elsewhere", -1},
        };

        for (const auto& [name, index] : cases)
        {
            // Sets the name without loading anything, so the index must be worked out from the
            // name alone.
            presets::storePresetName (loader, name);
            EXPECT_EQ (loader.currentIndex(), index) << name;
        }
    }

    TEST_F (UserPresets, LoadByIndexCoversBothListsAndNothingPastThem)
    {
        const auto factoryCount = (int) presets::getFactoryPresets().size();
        ASSERT_TRUE (loader.saveUserPreset ("Only"));

        loader.loadByIndex (3);
        EXPECT_EQ (presetName (processor), presets::getFactoryPresets()[3].name);

        loader.loadByIndex (factoryCount);
        EXPECT_EQ (presetName (processor), "Only");

        const auto before = fingerprint();
        // With one user file the last valid index is the factory count itself; one further must be
        // ignored without touching sound or name.
        loader.loadByIndex (factoryCount + 1);
        EXPECT_TRUE (fingerprint() == before);
    }

    TEST_F (UserPresets, FactoryNamesAndInitAreReservedWithoutRegardToCase)
    {
        // Case is ignored here, unlike in the currentIndex lookup.
        for (const char* name : {"Default", "default", "CLEAN", "Init", "INIT", "four corners"})
            EXPECT_TRUE (presets::isReservedPresetName (name)) << name;

        // The whole name has to match: beginning with a reserved word, as "Default 2" and
        // "Initial" do, is allowed.
        for (const char* name : {"Default 2", "Initial", "Mine"})
            EXPECT_FALSE (presets::isReservedPresetName (name)) << name;
    }

} // namespace
} // namespace kolvaray
