/*
 * Runs a channel's modules over a block and swaps their arrangement without a click. The order
 * last applied is kept in signature, and runSlots walks that list rather than the record, so the
 * old arrangement keeps sounding while the glide gain falls to zero; applyTopology then takes over
 * the new one and the gain rises again. syncChain builds the modules beforehand and publishes them
 * through an atomic table, which the run path only reads. After the modules, runPiece mixes in the
 * delayed input, applies the gain and pads the output to the latency asked for.
 */
#include "ChainProcessor.h"

#include "dsp/base/ChainModuleHooks.h"
#include "dsp/drive/DriveTables.h"
#include "engine/model/EngineConfig.h"
#include "engine/model/ModuleTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kolvaray
{

namespace
{
    // Top bit of a signature entry; the bits below hold the stage id, so an entry must be masked
    // before it can index a table.
    constexpr std::uint16_t bypassBit = 0x8000u;

    // Places of the parameters the chain reads itself, found by name in the type table.
    struct ChainParamPlaces
    {
        int clipInput = -1, clipCeiling = -1, clipKnee = -1, clipMix = -1;
        int eqLink = -1;
        int ampCabinet = -1, ampOldCabinet = -1;
    };

    int placeOf (int typeId, const char* name) noexcept
    {
        const auto& info = getModuleTypeInfo (typeId);

        for (int i = 0; i < info.paramCount && i < kMaxParamsPerModule; ++i)
            if (std::strcmp (info.params[i].name, name) == 0)
                return i;

        return -1;
    }

    // Built on first use; every chain asks for it on construction, on the message thread, so the
    // audio thread only ever reads it.
    const ChainParamPlaces& chainParamPlaces()
    {
        static const ChainParamPlaces places = []
        {
            ChainParamPlaces p;
            p.clipInput = placeOf (ModuleType::clip, "Input");
            p.clipCeiling = placeOf (ModuleType::clip, "Ceil");
            p.clipKnee = placeOf (ModuleType::clip, "Knee");
            p.clipMix = placeOf (ModuleType::clip, "Mix");
            p.eqLink = placeOf (ModuleType::eq, "Link");
            p.ampCabinet = placeOf (ModuleType::amp, "Type");
            p.ampOldCabinet = placeOf (ModuleType::amp, "CabOld");
            return p;
        }();

        return places;
    }

    float paramAt (const SlotRecord& slot, int place, float fallback) noexcept
    {
        return place >= 0 ? slot.params[place] : fallback;
    }

    // 2: the balanced cabinet; 1: the newer cabinet; 0: the oldest one.
    int cabinetMode (const SlotRecord& amp, const ChainParamPlaces& places) noexcept
    {
        if (amp.behaviour.ampBalancedCabinet)
            return 2;

        // Mode 1 needs both the newer flag and a zero in the old-cabinet parameter; an absent
        // parameter reads as that zero.
        return amp.behaviour.ampNewerCabinet && paramAt (amp, places.ampOldCabinet, 0.0f) == 0.0f ? 1 : 0;
    }

    int slotCountOf (const ChannelRecord& record) noexcept
    {
        return juce::jlimit (0, kMaxModulesPerChannel, (int) record.slotCount);
    }

    bool isStage (int stageId) noexcept
    {
        return stageId >= 0 && stageId < kNumStageIds;
    }

    // Moves the glide gain one step per sample over a stretch of the block and applies it to every
    // channel; returns the gain the stretch ends on.
    float rampGain (juce::AudioBuffer<float>& block, int start, int length, float gain, float step,
                    int direction) noexcept
    {
        float* const* channels = block.getArrayOfWritePointers();
        const int numChannels = block.getNumChannels();

        for (int i = start; i < start + length; ++i)
        {
            // The gain moves before it is applied, so a fade from 1 with step 0.25 multiplies by
            // 0.75, 0.5, 0.25 and 0. A direction of 0 counts as upward.
            gain = direction < 0 ? std::max (gain - step, 0.0f) : std::min (gain + step, 1.0f);

            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][i] *= gain;
        }

        return gain;
    }
} // namespace

ChainProcessor::ChainProcessor (int index, ModuleMaker moduleMaker)
    : maker (moduleMaker != nullptr ? moduleMaker : createDsp), chainIndex (index)
{
    chainParamPlaces();
}

ChainProcessor::~ChainProcessor() = default;

ComponentDsp* ChainProcessor::getModule (int stageId) const noexcept
{
    // The acquire pairs with the release store in syncChain: whoever sees a non-null pointer also
    // sees the module's preparation and its host entries.
    return isStage (stageId) ? modules[(size_t) stageId].load (std::memory_order_acquire) : nullptr;
}

void syncChain (ChainProcessor& chain, const ChannelRecord& record)
{
    const int count = slotCountOf (record);

    {
        const juce::ScopedLock lock (chain.moduleLock);

        for (int i = 0; i < count; ++i)
        {
            const auto& slot = record.slots[i];
            const int stage = slot.stageId();

            // A module already owned keeps its running state, and a stage id that occurs twice in
            // the record gets one module.
            if (!isStage (stage) || chain.owned[(size_t) stage] != nullptr)
                continue;

            auto module = chain.maker (slot.typeId);
            if (module == nullptr)
                continue;

            // Until prepare has run, these are the default rate and size; prepare repeats this
            // step for the modules owned by then.
            module->prepare (chain.sampleRate, chain.maxBlockSize);
            module->reset();
            module->record = slot;

            // The casts are made once here, so the audio thread only tests a pointer, which is
            // null for a module without the interface.
            chain.fusedClipHosts[(size_t) stage] = dynamic_cast<FusedClipHost*> (module.get());
            chain.linkedToneHosts[(size_t) stage] = dynamic_cast<LinkedToneHost*> (module.get());
            // Must follow the preparation and the host entries above, because the audio thread may
            // use the module from this store on. Moving the owning pointer afterwards does not
            // change the address.
            chain.modules[(size_t) stage].store (module.get(), std::memory_order_release);
            chain.owned[(size_t) stage] = std::move (module);
        }
    }

    const auto& places = chainParamPlaces();

    for (int i = 0; i < count; ++i)
    {
        const auto& slot = record.slots[i];
        if (slot.typeId != ModuleType::amp)
            continue;

        // Covers the AMPs that existed before this call too, so a changed cabinet choice reaches
        // them.
        if (auto* module = chain.getModule (slot.stageId()))
        {
            const int cabinet = (int) paramAt (slot, places.ampCabinet, 0.0f);
            module->refreshOffline (cabinet, cabinetMode (slot, places));
        }
    }
}

void ChainProcessor::prepare (double newSampleRate, int newMaxBlockSize)
{
    const juce::ScopedLock lock (moduleLock);

    sampleRate = newSampleRate;
    maxBlockSize = std::max (0, newMaxBlockSize);
    prepared = true;

    for (auto& module : owned)
        if (module != nullptr)
            module->prepare (sampleRate, maxBlockSize);

    if (dry.getNumChannels() != 2 || dry.getNumSamples() != maxBlockSize)
        dry.setSize (2, maxBlockSize, false, true, false);

    const int capacity = std::max (0, maxChainLatency (sampleRate) + 2);

    for (auto* lines : {&dryLines, &outLines})
        for (auto& line : *lines)
            line.prepare (capacity, capacity + 256);

    // Gain change per sample for a 3 ms fade between 0 and 1: at 48000 Hz this is 1/144.
    glideStep = (float) (1.0 / (sampleRate * 0.003));

    reset();
}

void ChainProcessor::reset()
{
    for (auto& entry : modules)
        if (auto* module = entry.load (std::memory_order_acquire))
            module->reset();

    for (auto* lines : {&dryLines, &outLines})
        for (auto& line : *lines)
            line.reset();

    // With no topology applied, the next piece of a channel that is on takes its record at once,
    // and a gain of 1 means this start is not faded.
    topologyApplied = false;
    glideGain = 1.0f;
    glideDir = 0;
    signatureCount = 0;
}

// Compares each slot with the old signature to decide how much state survives: a module that stays
// active keeps its state even if its place changed, while one new to the chain is reset. Callers
// wait until the glide gain is zero, unless nothing has been applied yet.
void ChainProcessor::applyTopology (const ChannelRecord& record)
{
    const int count = slotCountOf (record);

    for (int i = 0; i < count; ++i)
    {
        const auto& slot = record.slots[i];
        auto* module = getModule (slot.stageId());
        if (module == nullptr)
            continue;

        const auto stage = (std::uint16_t) slot.stageId();
        bool wasActive = false, wasBypassed = false;

        for (int e = 0; e < signatureCount; ++e)
        {
            wasActive = wasActive || signature[(size_t) e] == stage;
            wasBypassed = wasBypassed || signature[(size_t) e] == (stage | bypassBit);
        }

        if (topologyApplied && wasBypassed)
        {
            // Still bypassed: nothing is touched, and structural settings wait until the slot is
            // switched on again.
            if (slot.bypassed)
                continue;

            module->resetForBypass();
        }
        else if (!topologyApplied || !wasActive)
        {
            module->reset();
        }

        if (!slot.bypassed)
            module->applyStructural (slot);
    }

    // Rewritten only now, because the loop above still needed the old entries.
    for (int i = 0; i < count; ++i)
        signature[(size_t) i] = slotSignature (record.slots[i]);

    signatureCount = count;
    topologyApplied = true;
}

// Compares by position, so a reordering counts as a change just as an added, removed or bypassed
// slot does. Bypassed modules are not asked about a glide, since applyTopology gives them their
// structure when they return.
bool ChainProcessor::structuralChangePending (const ChannelRecord& record)
{
    const int count = slotCountOf (record);

    if (signatureCount != count)
        return true;

    for (int i = 0; i < count; ++i)
        if (signature[(size_t) i] != slotSignature (record.slots[i]))
            return true;

    for (int i = 0; i < count; ++i)
    {
        const auto& slot = record.slots[i];
        if (slot.bypassed)
            continue;

        if (auto* module = getModule (slot.stageId()); module != nullptr && module->needsGlide (slot))
            return true;
    }

    return false;
}

void ChainProcessor::run (juce::AudioBuffer<float>& block, const ChannelRecord& record, const ProcessContext& ctx)
{
    const int n = block.getNumSamples();
    if (n <= 0 || !prepared || maxBlockSize <= 0)
        return;

    if (n <= maxBlockSize)
    {
        publishMeters (record, runPiece (block, record, ctx));
        return;
    }

    float blockPeak = -1.0f;

    // With a prepared size of 512, 1200 samples run as 512, 512 and 176. The meters are published
    // once for them all, so the peak decays once per block and not per piece.
    for (int start = 0; start < n; start += maxBlockSize)
    {
        juce::AudioBuffer<float> piece (block.getArrayOfWritePointers(), block.getNumChannels(), start,
                                        std::min (maxBlockSize, n - start));
        blockPeak = std::max (blockPeak, runPiece (piece, record, ctx));
    }

    publishMeters (record, blockPeak);
}

float ChainProcessor::runPiece (juce::AudioBuffer<float>& block, const ChannelRecord& record, const ProcessContext& ctx)
{
    const int c = std::min (block.getNumChannels(), 2);
    const int n = block.getNumSamples();

    if (!record.on)
    {
        chainLatency = 0;

        // An off channel passes its input through, delayed by the full latency asked for, so it
        // stays in line with channels that run modules.
        if (ctx.latency > 0)
            for (int ch = 0; ch < c; ++ch)
                outLines[(size_t) ch].process (block.getWritePointer (ch), n, ctx.latency);

        return -1.0f;
    }

    for (int ch = 0; ch < c; ++ch)
        dry.copyFrom (ch, 0, block, ch, 0, n);

    if (!topologyApplied)
        applyTopology (record);

    const int count = slotCountOf (record);

    for (int i = 0; i < count; ++i)
        if (auto* module = getModule (record.slots[i].stageId()))
            module->applyStructuralIfSilent (record.slots[i]);

    auto local = ctx;
    local.channelKey += chainIndex;

    // Splits the piece where the fade reaches zero, so the swap falls on that sample. With gain 1
    // and step 0.25 the old order runs for 4 samples, the topology is swapped, and the rest fades
    // in with the new order.
    for (int position = 0; position < n;)
    {
        int length = n - position;

        if (structuralChangePending (record))
        {
            if (glideDir >= 0)
                glideDir = -1;

            if (glideGain > 0.0f)
            {
                // Rounded up, so gain 0.6 with step 0.25 takes 3 samples, but no more than the
                // piece has left.
                const double toSilence = std::ceil ((double) glideGain / (double) glideStep);
                length = (int) std::clamp (toSilence, 1.0, (double) length);
            }
            else
            {
                // Already silent, as when a fade-out ended with the previous piece and the record
                // then changed again, so the swap needs no further fade.
                applyTopology (record);
                glideDir = 1;
            }
        }
        else if (glideDir == -1)
        {
            // The change was withdrawn in mid-fade: the gain climbs back from where it stands and
            // the applied topology stays.
            glideDir = 1;
        }

        if (position == 0 && length == n)
        {
            runSlots (block, record, local);
        }
        else
        {
            juce::AudioBuffer<float> stretch (block.getArrayOfWritePointers(), block.getNumChannels(), position,
                                              length);
            runSlots (stretch, record, local);
        }

        if (glideDir != 0 || glideGain < 1.0f)
        {
            glideGain = rampGain (block, position, length, glideGain, glideStep, glideDir);

            if (glideDir == -1 && glideGain <= 0.0f)
            {
                applyTopology (record);
                glideDir = 1;
            }
            else if (glideDir == 1 && glideGain >= 1.0f)
            {
                glideDir = 0;
            }
        }

        position += length;
    }

    // -100 dB and below mean true silence; above that, -20 dB gives 0.1 and 0 dB exactly 1, which
    // lets the mix loop be skipped.
    const float g = record.gainDb <= -100.0f ? 0.0f : std::pow (10.0f, record.gainDb / 20.0f);

    // Summed over the topology now applied, bypassed modules included.
    chainLatency = 0;
    for (int e = 0; e < signatureCount; ++e)
        if (auto* module = getModule (signature[(size_t) e] & ~bypassBit))
            chainLatency += module->getLatencySamples();

    // With 64 samples asked for and 47 used by the modules, 17 are added; a chain already longer
    // than asked gets none.
    const int extra = std::max (0, ctx.latency - chainLatency);
    const float mix = juce::jlimit (0.0f, 1.0f, record.mix);
    float blockPeak = 0.0f;

    for (int ch = 0; ch < c; ++ch)
    {
        float* d = dry.getWritePointer (ch);
        float* w = block.getWritePointer (ch);

        // Lines the input up with the delayed output of the modules. It runs even at full mix,
        // which keeps the line's history current for when the mix moves.
        if (chainLatency >= 1)
            dryLines[(size_t) ch].process (d, n, chainLatency);

        // The glide touched only the processed signal, so the input's share does not dip during a
        // swap; the channel gain scales both.
        if (mix != 1.0f || g != 1.0f)
            for (int i = 0; i < n; ++i)
                w[i] = ((1.0f - mix) * d[i] + mix * w[i]) * g;

        if (extra > 0)
            outLines[(size_t) ch].process (w, n, extra);

        blockPeak = std::max (blockPeak, juce::FloatVectorOperations::findMaximum (w, n));
        blockPeak = std::max (blockPeak, -juce::FloatVectorOperations::findMinimum (w, n));
    }

    return blockPeak;
}

void ChainProcessor::publishMeters (const ChannelRecord& record, float blockPeak) noexcept
{
    // Negative means the channel is off, and the meters keep their last values.
    if (blockPeak < 0.0f)
        return;

    // A stored 1.0 followed by a block peak of 0.5 gives 0.9: rises show at once, falls decay.
    peak.store (std::max (peak.load (std::memory_order_relaxed) * 0.9f, blockPeak), std::memory_order_relaxed);

    const auto meterOfFirst = [this, &record] (int typeId)
    {
        const int count = slotCountOf (record);

        for (int i = 0; i < count; ++i)
        {
            if (record.slots[i].typeId != typeId)
                continue;

            auto* module = getModule (record.slots[i].stageId());
            return module != nullptr ? module->getMeter() : 0.0f;
        }

        return 0.0f;
    };

    compMeter.store (meterOfFirst (ModuleType::comp), std::memory_order_relaxed);
    gateMeter.store (meterOfFirst (ModuleType::gate), std::memory_order_relaxed);
}

void ChainProcessor::runSlots (juce::AudioBuffer<float>& block, const ChannelRecord& record, const ProcessContext& ctx)
{
    const auto& places = chainParamPlaces();
    bool clipFused = false;

    for (int e = 0; e < signatureCount; ++e)
    {
        const int entry = signature[(size_t) e];
        const int stage = entry & ~bypassBit;
        auto* module = getModule (stage);
        if (module == nullptr)
            continue;

        // A slot taken out of the record has no match while the fade-out still runs it, so the
        // module goes on with its last record.
        if (const auto* slot = findSlotByStageId (record, stage))
            module->record = *slot;

        // Leaves clipFused as it is, matching the search below, which looks past bypassed entries
        // to find the CLIP.
        if ((entry & bypassBit) != 0)
        {
            module->processBypassed (block, ctx);
            continue;
        }

        const int type = stage / kMaxInstancesPerType;

        // The COMP before it was handed this CLIP's settings, so running it here as well would
        // apply it twice.
        if (type == ModuleType::clip && clipFused)
        {
            clipFused = false;
            continue;
        }

        clipFused = false;

        if (type == ModuleType::comp)
        {
            if (auto* host = fusedClipHosts[(size_t) stage])
            {
                const SlotRecord* next = nullptr;
                int j = e + 1;

                while (j < signatureCount && (signature[(size_t) j] & bypassBit) != 0)
                    ++j;

                if (j < signatureCount)
                {
                    const int nextStage = signature[(size_t) j];

                    if (auto* nextModule = getModule (nextStage))
                    {
                        // Reads the record first, because the module's own copy is refreshed only
                        // when the walk gets there; a slot no longer in the record falls back to
                        // that copy.
                        next = findSlotByStageId (record, nextStage);
                        if (next == nullptr)
                            next = &nextModule->record;
                    }
                }

                // Fusing needs Input at zero and full mix, since only ceiling and knee are handed
                // over. The fallbacks 1 and 0 fail the test, so a missing parameter leaves the
                // CLIP to run by itself.
                if (next != nullptr && next->typeId == ModuleType::clip &&
                    paramAt (*next, places.clipInput, 1.0f) == 0.0f && paramAt (*next, places.clipMix, 0.0f) >= 1.0f)
                {
                    host->fusedClip = {true, paramAt (*next, places.clipCeiling, -0.3f),
                                       paramAt (*next, places.clipKnee, 0.35f)};
                    clipFused = true;
                }
                else
                {
                    // Cleared when nothing matches, or the host would keep the setting of an
                    // earlier block.
                    host->fusedClip = {false, 0.0f, 0.35f};
                }
            }
        }

        processSlot (*module, block, module->record, ctx);

        if (type == ModuleType::distort && e > 0)
            undoLinkedTones (e, block);
    }
}

// Walks back from the DISTORT, nearest EQ first, so linked tones are undone in the reverse of the
// order they ran in: with two EQs before it, the second is undone first.
void ChainProcessor::undoLinkedTones (int distortEntry, juce::AudioBuffer<float>& block) noexcept
{
    const int linkPlace = chainParamPlaces().eqLink;

    for (int k = distortEntry - 1; k >= 0; --k)
    {
        const int entry = signature[(size_t) k];
        if ((entry & bypassBit) != 0)
            continue;

        auto* module = getModule (entry);
        if (module == nullptr)
            continue;

        const int type = entry / kMaxInstancesPerType;

        // An earlier DISTORT already undid the tones before it.
        if (type == ModuleType::distort)
            break;

        if (type != ModuleType::eq || paramAt (module->record, linkPlace, 0.0f) == 0.0f)
            continue;

        if (auto* host = linkedToneHosts[(size_t) entry]; host != nullptr && host->toneLinked && host->toneArmed)
        {
            // Disarmed as it is used, so one arming is undone at most once.
            host->toneArmed = false;
            host->processToneInverse (block);
        }
    }
}

// At 48000 Hz the 2 ms term gives 96 samples and the result is 111; the term itself is held at 2
// or more.
std::int32_t limiterLatencyBound (double sampleRate) noexcept
{
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    return (std::int32_t) std::max (2L, std::lround (rate * 0.002)) + 15;
}

std::int32_t maxChainLatency (double sampleRate)
{
    return 20 *
           std::max ({maxAmpModelLatency (sampleRate), maxDistLatency (sampleRate), limiterLatencyBound (sampleRate)});
}

// Works from the record and the given bounds alone, so the figure does not depend on any module
// existing yet. Two LIMITERs at 111 and one compensated DISTORT at 30 give 252; other types add
// nothing.
std::int32_t channelLatency (const ChannelRecord& record, std::int32_t limiterLatency, std::int32_t distLatency,
                             std::int32_t ampLatency) noexcept
{
    if (!record.on)
        return 0;

    std::int32_t sum = 0;
    const int count = slotCountOf (record);

    for (int i = 0; i < count; ++i)
    {
        const auto& slot = record.slots[i];

        if (slot.typeId == ModuleType::limiter)
            sum += limiterLatency;
        else if (slot.typeId == ModuleType::distort && slot.behaviour.latencyCompensated)
            sum += distLatency;
        else if (slot.typeId == ModuleType::amp && slot.behaviour.latencyCompensated)
            sum += ampLatency;
    }

    return sum;
}

} // namespace kolvaray
