/*
 * Drives arbitrary bytes through state restore, preset loading and engine tree building, and
 * returns a text for the first check that fails. The state and preset targets keep one prepared
 * processor between runs. Each run brings it back to a known start if the last input was accepted,
 * hands in the bytes, lets queued messages run, processes a block and saves the state again. The
 * engine tree check needs no processor and works on copies of the parsed tree.
 */
#include "FuzzTargets.h"

#include "MessageLoop.h"

#include "engine/model/EngineConfig.h"
#include "engine/model/EngineTree.h"
#include "engine/model/StageFolding.h"
#include "processor/PluginState.h"
#include "processor/XmlReader.h"

#include <cmath>
#include <limits>

namespace kolvaray::fuzz
{

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;

    // Whatever the restore or the load queued for the message thread (the engine sync among it) runs, as it
    // would in a host before its next block.
    void settle()
    {
        testing::dispatchPendingMessages();
    }

    juce::MemoryBlock saveState (KolvaRayProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // The queued messages run last, so the start state that the constructors save next already
    // includes their effect.
    void prepare (KolvaRayProcessor& processor, juce::AudioBuffer<float>& buffer)
    {
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        buffer.setSize (2, blockSize);
        settle();
    }

    // One block of a fixed sine and noise; its output must be finite.
    bool processOneBlock (KolvaRayProcessor& processor, juce::AudioBuffer<float>& buffer)
    {
        // The seed is fixed, so every block gets the same signal and a failure depends on the
        // input, not on the noise. The offset of 31 samples makes the two channels differ.
        juce::Random random (17);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i,
                                  0.4f * std::sin (0.05f * (float) (i + 31 * channel)) +
                                      0.1f * (random.nextFloat() * 2.0f - 1.0f));

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (!std::isfinite (buffer.getSample (channel, i)))
                    return false;

        return true;
    }

    bool readsBack (const juce::MemoryBlock& saved)
    {
        return unwrapStateBlock (saved.getData(), (int) saved.getSize()).isValid();
    }

    // Counts edits as they happen, so a change that is later undone is still seen, which comparing
    // the trees before and after would miss.
    struct ChangeCounter : juce::ValueTree::Listener
    {
        explicit ChangeCounter (juce::ValueTree t) : tree (std::move (t)) { tree.addListener (this); }
        ~ChangeCounter() override { tree.removeListener (this); }

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++changes; }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { ++changes; }
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { ++changes; }

        // Listeners belong to this ValueTree object, while the data is shared with the caller's
        // handle. The member must therefore live as long as the registration.
        juce::ValueTree tree;
        int changes = 0;
    };
} // namespace

StateBlobTarget::StateBlobTarget()
{
    prepare (processor, buffer);
    startState = saveState (processor);
}

Verdict StateBlobTarget::run (const std::uint8_t* data, size_t size)
{
    // The processor takes the size as an int, so a larger input is skipped without a verdict.
    if (size > (size_t) std::numeric_limits<int>::max())
        return {};

    // A refused block left the state as it was (checked below), so the next input can start from it.
    if (!atStart)
    {
        // The reference is saved after a restore, the queued messages and one block, the same
        // steps a refused input goes through, so any difference comes from the input.
        processor.setStateInformation (startState.getData(), (int) startState.getSize());
        settle();
        processOneBlock (processor, buffer);
        savedAtStart = saveState (processor);
        atStart = true;
    }

    const auto stored = unwrapStateBlock (data, (int) size);
    const bool readable = stored.isValid() && stored.getType().toString().equalsIgnoreCase ("PARAMS");
    // Set before the restore, so that an early return with a problem still makes the next run
    // start afresh after a readable input.
    atStart = !readable;

    processor.setStateInformation (data, (int) size);
    settle();

    if (!processOneBlock (processor, buffer))
        return "the block after the restore is not finite";

    const auto after = saveState (processor);

    if (!readable && after != savedAtStart)
        return "a block the reader refuses changed the state";

    if (!readsBack (after))
        return "the state saved after the restore does not read back";

    return {};
}

// The random folder name keeps fuzzers that run at the same time from overwriting each other's
// file.
PresetFileTarget::PresetFileTarget()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("kolvaray-fuzz-" + juce::Uuid().toString())),
      file (folder.getChildFile ("Fuzzed.kolvaray"))
{
    folder.createDirectory();
    prepare (processor, buffer);
    startState = saveState (processor);
}

PresetFileTarget::~PresetFileTarget()
{
    folder.deleteRecursively();
}

Verdict PresetFileTarget::run (const std::uint8_t* data, size_t size)
{
    // The start state with one edit to undo; a refused file left it as it was (checked below).
    if (!atStart)
    {
        processor.setStateInformation (startState.getData(), (int) startState.getSize());
        settle();
        // The edit gives the undo history something to lose, so a refused file that clears it is
        // noticed.
        processor.undoManager.beginNewTransaction ("Edit");
        juce::ValueTree (processor.getEngineTree()).setProperty ("fuzzMarker", 1, &processor.undoManager);
        settle();
        savedAtStart = saveState (processor);
        atStart = true;
    }

    // A failed write says nothing about the loader, so it gives no verdict.
    if (!file.replaceWithData (data, size))
        return {};

    const auto historyBefore = processor.undoManager.getUndoDescriptions();
    const bool loaded = loader.loadUserPresetAsOneStep (file);
    atStart = !loaded;
    settle();

    const auto history = processor.undoManager.getUndoDescriptions();

    if (!loaded && (saveState (processor) != savedAtStart || history != historyBefore))
        return "a file the reader refuses changed the state or the undo history";

    // The whole history must be this single entry, so the earlier "Edit" may not remain beside it.
    if (loaded && history != juce::StringArray ("Load preset"))
        return "a loaded preset is not one undo step";

    if (!processOneBlock (processor, buffer))
        return "the block after the load is not finite";

    if (!readsBack (saveState (processor)))
        return "the state saved after the load does not read back";

    return {};
}

Verdict runEngineTree (const std::uint8_t* data, size_t size)
{
    const auto stored = readXmlTree (data, size);

    if (!stored.isValid())
        return {};

    for (const auto& [eye, bandMode] : {std::pair{-40.0, false}, std::pair{40.0, true}})
    {
        // Normalising edits the tree in place, so each pass starts from its own deep copy of the
        // input.
        auto engine = stored.createCopy();
        normaliseEngineTree (engine, eye, bandMode);
        const auto once = engine.createCopy();

        {
            // The inner scope ends the counting before the upgrade below, which is allowed to
            // change the tree.
            ChangeCounter counter (engine);
            normaliseEngineTree (engine, eye, bandMode);

            if (counter.changes != 0 || !engine.isEquivalentTo (once))
                return "a second normalisation changed the tree";
        }

        migrateEngineTree (engine);
        restoreChainState (engine);
        normaliseEngineTree (engine, eye, bandMode);

        // The second build is handed the first configuration, so both ways of building run.
        // Neither result is checked; the point is that they finish.
        const auto config = buildEngineConfig (engine, 1, nullptr);
        buildEngineConfig (engine, 2, config.get());
    }

    return {};
}

} // namespace kolvaray::fuzz
