/*
 * Checks what a factory preset load does to the whole processor: which parameters it resets or
 * keeps, which marks it puts on the slots, and how it meets the engine sync and the undo history.
 * Tests usually dirty the state first, load through a PresetRig, then compare parameters, scene
 * properties or serialised snapshots. A load writes the state and asks for a switch, while
 * syncEngine reconciles the parameters with the edited scene, so tests that compare saved states
 * sync before taking the snapshot. Where history might leak through, a used processor is compared
 * with a fresh one.
 */
#include "presets/PresetTestTools.h"

#include "presets/MasterAdditions.h"

#include "engine/model/ModuleTypes.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

using namespace kolvaray;
using namespace kolvaray::presets;
using kolvaray::presettest::PresetRig;

namespace
{

// Takes the value in the parameter's own units and converts it to the 0 to 1 range that the host
// interface expects. An unknown id is skipped silently, so a misspelt one shows up only in a later
// expectation.
void setPlain (KolvaRayProcessor& processor, const char* id, float plainValue)
{
    if (auto* parameter = processor.parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// The id must name an existing parameter, because the pointer is used without a check.
float defaultPlain (KolvaRayProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}

// Reads the parameters in plain units, keyed by id. Those that are not RangedAudioParameter have
// no such conversion and are left out.
std::map<juce::String, float> plainValues (KolvaRayProcessor& processor)
{
    std::map<juce::String, float> values;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());

    return values;
}

// Covers the engine subtree alone, so differences in parameter values or in the preset name stored
// beside it do not affect a comparison.
juce::String engineXml (KolvaRayProcessor& processor)
{
    return processor.parameters.state.getChildWithName (EngineIds::engine).toXmlString();
}

juce::MemoryBlock savedBlock (KolvaRayProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The saved block as the XML it wraps, so that a difference shows where it is.
juce::String savedState (KolvaRayProcessor& processor)
{
    const auto block = savedBlock (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return xml != nullptr ? xml->toString() : juce::String();
}

// Slot ids begin with the one-character code of their module type. Taking the code from the type
// table keeps this check in step with it.
bool isAmpSlot (const juce::String& slotId)
{
    return slotId.startsWith (juce::String::charToString (getModuleTypeInfo (ModuleType::amp).code));
}

// Every channel of both scenes, MASTER first.
std::vector<juce::ValueTree> allChannels (PresetRig& rig)
{
    std::vector<juce::ValueTree> channels;

    for (int scene = 0; scene < 2; ++scene)
        for (const auto& child : rig.scene (scene))
            if (child.hasType (EngineIds::master) || child.hasType (EngineIds::band))
                channels.push_back (child);

    return channels;
}

} // namespace

TEST (PresetLoader, PlaceOutsideTheTableChangesNothing)
{
    PresetRig rig;
    setPlain (rig.processor, "reactor", 35.0f);
    rig.processor.syncEngine (true);

    // A negative place, one too large and the lowest int, where negating or subtracting would
    // overflow.
    for (const int place : {-1, 104, std::numeric_limits<int>::min()})
    {
        SCOPED_TRACE (place);
        // Both snapshots are taken anew for each place. The generation is compared as well as the
        // state, because a refused load must not leave the processor awaiting a switch that no
        // load will bring.
        const auto before = rig.processor.parameters.copyState().toXmlString();
        const auto awaited = rig.processor.requestedSwitchGeneration.load();

        PresetLoadTarget target{&rig.processor, false};
        EXPECT_EQ (loadFactoryPreset (target, place), juce::StringArray ("no such preset"));

        EXPECT_EQ (rig.processor.parameters.copyState().toXmlString(), before);
        EXPECT_EQ (rig.processor.requestedSwitchGeneration.load(), awaited);
    }
}

// The reset keeps the listening set-up in every case, the four globals only when asked; "outCeilingOn" is
// switched on only in states that carry "v144out".
struct KeptCase
{
    bool keepGlobals;
    // Whether the state carries the marker when the load starts. A new processor has it, so the
    // false cases remove it first.
    bool v144out;
};

class PresetLoaderKeeps : public ::testing::TestWithParam<KeptCase>
{
};

TEST_P (PresetLoaderKeeps, GlobalsAndTheListeningSetUp)
{
    const auto [keepGlobals, v144out] = GetParam();
    PresetRig rig;
    auto& processor = rig.processor;

    if (!v144out)
        processor.parameters.state.removeProperty ("v144out", nullptr);

    // Each of these should come back either as set here or at its default, depending on
    // keepGlobals.
    const std::map<juce::String, float> globals = {
        {"levelMatch", 1.0f}, {"mix", 50.0f}, {"inGain", 3.0f}, {"outGain", -4.0f}};
    // These are reset whatever keepGlobals says, and each is set to something other than the
    // result expected below: "msMode" goes from 0 to 1, "multi" from 1 to 0.
    const std::map<juce::String, float> others = {
        {"reactor", 40.0f}, {"macro3", 0.5f}, {"macro8", 0.25f}, {"msMode", 0.0f}, {"multi", 1.0f}};

    for (const auto& values : {globals, others})
        for (const auto& [id, value] : values)
            setPlain (processor, id.toRawUTF8(), value);

    setPlain (processor, "oversample", 3.0f);
    setPlain (processor, "outCeiling", -2.0f);
    // Switched off on purpose: a 1 after the load can then only come from the load itself, while
    // the two settings above must survive untouched.
    setPlain (processor, "outCeilingOn", 0.0f);

    EXPECT_TRUE (rig.load ("Clean", keepGlobals).isEmpty());

    for (const auto& [id, value] : globals)
        EXPECT_FLOAT_EQ (rig.plain (id.toRawUTF8()), keepGlobals ? value : defaultPlain (processor, id)) << id;

    EXPECT_FLOAT_EQ (rig.plain ("reactor"), 0.0f);
    EXPECT_FLOAT_EQ (rig.plain ("macro3"), 0.0f);
    EXPECT_FLOAT_EQ (rig.plain ("macro8"), 0.0f);
    EXPECT_FLOAT_EQ (rig.plain ("msMode"), 1.0f);
    EXPECT_FLOAT_EQ (rig.plain ("multi"), 0.0f);

    EXPECT_FLOAT_EQ (rig.plain ("oversample"), 3.0f);
    EXPECT_FLOAT_EQ (rig.plain ("outCeiling"), -2.0f);
    EXPECT_FLOAT_EQ (rig.plain ("outCeilingOn"), v144out ? 1.0f : 0.0f);
}

// All four combinations, since the two flags act independently. The names join both parts, as in
// KeepGlobalsMarkedState.
INSTANTIATE_TEST_SUITE_P (
    Cases, PresetLoaderKeeps,
    ::testing::Values (KeptCase{false, true}, KeptCase{true, true}, KeptCase{false, false}, KeptCase{true, false}),
    [] (const auto& info)
    {
        return juce::String (info.param.keepGlobals ? "KeepGlobals" : "ResetGlobals").toStdString() +
               (info.param.v144out ? "MarkedState" : "OlderState");
    });

TEST (PresetLoader, CleanLeavesBothScenesEmptyAndEveryParameterAtItsDefault)
{
    PresetRig rig;
    // Starts from a preset with bands in both scenes, so anything "Clean" fails to remove is still
    // there to be found.
    ASSERT_TRUE (rig.load ("Four Corners").isEmpty());
    rig.processor.syncEngine (true);
    setPlain (rig.processor, "msMode", 0.0f);
    setPlain (rig.processor, "reactor", -60.0f);

    EXPECT_TRUE (rig.load ("Clean").isEmpty());

    for (int scene = 0; scene < 2; ++scene)
    {
        SCOPED_TRACE (scene);
        // A missing property also converts to 0.0, so this accepts a scene with no core entry as
        // well as one set to zero.
        EXPECT_EQ ((double) rig.scene (scene).getProperty (EngineIds::core), 0.0);
        // The type is checked separately because the cast on the next line would also accept a
        // double or a text holding 7.
        EXPECT_TRUE (rig.scene (scene).getProperty (EngineIds::cv).isInt());
        EXPECT_EQ ((int) rig.scene (scene).getProperty (EngineIds::cv), 7);
        EXPECT_TRUE (rig.chain (rig.master (scene)).isEmpty());
        EXPECT_TRUE (rig.bands (scene).empty());
    }

    EXPECT_EQ (rig.processor.parameters.state.getProperty ("presetName").toString(), "Clean");

    // "msMode" is the one exception to the defaults: it must end at 1, although it was set to 0
    // above.
    for (const auto& [id, value] : plainValues (rig.processor))
        EXPECT_FLOAT_EQ (value, id == "msMode" ? 1.0f : defaultPlain (rig.processor, id)) << id;
}

TEST (PresetLoader, EveryLoadAwaitsTheConfigurationOfTheNextSync)
{
    PresetRig rig;

    // The repeated name shows that loading the preset already in place still requests a switch.
    for (const char* name : {"Kick Anvil", "Kick Anvil", "Default"})
    {
        SCOPED_TRACE (name);
        // Syncing first settles the generation. If it then reads 5, the load must ask for 6, the
        // one the next sync will produce.
        rig.processor.syncEngine (true);
        const int current = rig.processor.getGeneration();

        rig.load (name);
        EXPECT_EQ (rig.processor.requestedSwitchGeneration.load(), current + 1);
    }
}

// "Default" is written in the current format already and is left unstamped; every other preset has the
// slot marks on every slot of its chains.
TEST (PresetLoader, OnlyPresetsOtherThanDefaultGetTheFormatMarks)
{
    PresetRig rig;

    for (const char* name : {"Default", "Parallel Smash", "Three Bands Of Trouble"})
    {
        SCOPED_TRACE (name);
        const bool stamped = juce::String (name) != "Default";
        ASSERT_TRUE (rig.load (name).isEmpty());

        // Counts the slots visited, because with empty chains the loops would check nothing and
        // the test would pass regardless.
        int slots = 0;

        for (const auto& channel : allChannels (rig))
        {
            for (const auto& slotId : rig.chain (channel))
            {
                ++slots;
                EXPECT_EQ (channel.hasProperty (slotId + "V12"), stamped) << slotId;
                EXPECT_EQ (channel.hasProperty (slotId + "V13"), stamped) << slotId;
            }
        }

        EXPECT_GT (slots, 0);
    }
}

// The AMP modules the master additions append come with level trims measured for them as appended, so
// only the AMPs the build function wrote carry the older cabinet mark.
class PresetLoaderCabinets : public ::testing::TestWithParam<const char*>
{
};

// The appended AMP is taken to be the last one in the ENHANCE MASTER's chain: the first loop keeps
// overwriting its result, so the final match wins. Any AMP before it, or in another channel,
// counts as built.
TEST_P (PresetLoaderCabinets, MarkTheBuiltAmpsButNotTheAppendedOne)
{
    PresetRig rig;
    ASSERT_TRUE (rig.load (GetParam()).isEmpty());

    const auto master = rig.master (1);
    juce::String appended;

    for (const auto& slotId : rig.chain (master))
        if (isAmpSlot (slotId))
            appended = slotId;

    ASSERT_TRUE (appended.isNotEmpty());
    EXPECT_FALSE (master.hasProperty (appended + "CabOld"));

    // The id alone does not identify the appended AMP, since another channel can use the same slot
    // id; hence the comparison of channel and slot together.
    for (const auto& channel : allChannels (rig))
        for (const auto& slotId : rig.chain (channel))
            if (isAmpSlot (slotId) && !(channel == master && slotId == appended))
                EXPECT_EQ ((int) channel.getProperty (slotId + "CabOld", 0), 1) << slotId;
}

INSTANTIATE_TEST_SUITE_P (AmpAdditions, PresetLoaderCabinets,
                          ::testing::Values ("Fuzz Bass", "Parallel Smash", "Sub Safe Grit", "Wire Choir"),
                          [] (const auto& info)
                          { return juce::String (info.param).removeCharacters (" ").toStdString(); });

// The reset returns "multi" to its default, which would have the next sync push that default into the
// edited scene over the bands the preset built.
TEST (PresetLoader, BandsOfTheEditedSceneSurviveALoadFromABandState)
{
    PresetRig fresh, banded;

    ASSERT_TRUE (banded.load ("Four Corners").isEmpty());
    // The parameter and the scene must both say "bands" before the load, or the reset of "multi"
    // would change nothing and the case would not arise. The assertion after the sync confirms it.
    setPlain (banded.processor, "multi", 1.0f);
    banded.processor.syncEngine (true);
    ASSERT_TRUE ((bool) banded.scene (0).getProperty (EngineIds::multi));

    for (auto* rig : {&fresh, &banded})
    {
        ASSERT_TRUE (rig->load ("Fuzz Bass").isEmpty());
        // The sync is the step that could overwrite the scene, so the bands are checked after it.
        // It must also carry the scene's flag back to the parameter, which therefore reads 1 and
        // not its default.
        rig->processor.syncEngine (true);
        ASSERT_FALSE (rig->bands (0).empty());
        EXPECT_TRUE ((bool) rig->scene (0).getProperty (EngineIds::multi));
        EXPECT_FLOAT_EQ (rig->plain ("multi"), 1.0f);
    }

    EXPECT_EQ (engineXml (banded.processor), engineXml (fresh.processor));
}

class PresetLoaderDeterminism : public ::testing::TestWithParam<const char*>
{
};

TEST_P (PresetLoaderDeterminism, SameSavedStateWhateverCameBefore)
{
    // One processor loads the preset straight after construction, the other after a different
    // preset, a changed eye and a band state. Anything the load forgets to reset makes the two
    // differ.
    PresetRig fresh, used;

    ASSERT_TRUE (used.load ("Four Corners").isEmpty());
    setPlain (used.processor, "multi", 1.0f);
    setPlain (used.processor, "reactor", -45.0f);
    used.processor.syncEngine (true);

    for (auto* rig : {&fresh, &used})
    {
        ASSERT_TRUE (rig->load (GetParam()).isEmpty());
        rig->processor.syncEngine (true);
    }

    EXPECT_EQ (savedState (used.processor), savedState (fresh.processor));
    // The XML comparison above gives a readable difference; this one also requires the raw bytes
    // to match, so the order of entries must not depend on history either.
    EXPECT_TRUE (savedBlock (used.processor) == savedBlock (fresh.processor));
}

INSTANTIATE_TEST_SUITE_P (Presets, PresetLoaderDeterminism, ::testing::Values ("Three Bands Of Trouble", "Bus Smack"),
                          [] (const auto& info)
                          { return juce::String (info.param).removeCharacters (" ").toStdString(); });

TEST (PresetLoader, NewInstanceStartsOnDefault)
{
    PresetRig rig;
    const auto& state = rig.processor.parameters.state;

    EXPECT_EQ (state.getProperty ("presetName").toString(), "Default");
    EXPECT_EQ (state.getProperty ("v144out"), juce::var (1));
    EXPECT_EQ (state.getProperty ("v13lim"), juce::var (1));
    EXPECT_EQ (rig.scene (1).getProperty (EngineIds::el), juce::var (13));
    EXPECT_TRUE (rig.processor.constructed.load());

    for (int scene = 0; scene < 2; ++scene)
        EXPECT_FALSE (rig.chain (rig.master (scene)).isEmpty()) << scene;

    // The start is exactly a load of "Default" with the newer limiter level on SCENE_E.
    const auto started = engineXml (rig.processor);
    ASSERT_TRUE (rig.load ("Default").isEmpty());
    // A plain load must agree with the start in everything but this property, so it is set by hand
    // before the comparison. The start was captured earlier because the load replaces it.
    rig.scene (1).setProperty (EngineIds::el, 13, nullptr);
    EXPECT_EQ (engineXml (rig.processor), started);
}

TEST (PresetLoader, LoadInASnapshotEditIsOneUndoStep)
{
    PresetRig rig;
    auto& processor = rig.processor;
    setPlain (processor, "reactor", 30.0f);
    processor.syncEngine (true);
    // Taken after a sync, as are the later snapshots, so that work still pending in the engine
    // does not count as a difference.
    const auto before = savedState (processor);

    processor.undoSession.performSnapshotEdit (
        [&]
        {
            PresetLoadTarget target{&processor, false};
            loadFactoryPreset (target, findFactoryPreset ("Four Corners"));
        });
    processor.syncEngine (true);
    const auto loaded = savedState (processor);
    // Without a real change, the undo and redo checks below would pass even if they did nothing.
    ASSERT_NE (loaded, before);

    auto& undoManager = processor.undoManager;
    EXPECT_EQ (undoManager.getUndoDescription(), "Load preset");
    // One entry means one transaction: the many writes of a load must not be split into several
    // steps for the user to undo.
    EXPECT_EQ (undoManager.getUndoDescriptions().size(), 1);

    ASSERT_TRUE (undoManager.undo());
    processor.syncEngine (true);
    EXPECT_EQ (savedState (processor), before);
    // An empty history after a single undo confirms that the sync in between added no step of its
    // own. It also must not clear the redo tested next.
    EXPECT_FALSE (undoManager.canUndo());

    ASSERT_TRUE (undoManager.redo());
    processor.syncEngine (true);
    EXPECT_EQ (savedState (processor), loaded);
}
