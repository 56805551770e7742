/*
 * Gathers the unbypassed DISTORT slots of a scene's channels as candidates, ranks them and copies
 * the winner's parameters into a record. MASTER is always read, the bands only in a multiband
 * scene. A scene without the current voicing mark returns before any slot is looked at. In a
 * multiband scene the previous record can hold on to its slot against a narrowly harder one, which
 * keeps the choice from flipping between close drives.
 */
#include "DominantShaperChoice.h"

#include "AlgorithmVoicing.h"
#include "ModuleKinds.h"
#include "SceneBands.h"
#include "SceneValues.h"

#include <vector>

namespace kolvaray
{
namespace
{
    namespace distParam
    {
        constexpr int algorithm = 0;
        constexpr int drive = 1;
        constexpr int tone = 2;
        constexpr int bias = 3;
        constexpr int character = 4;
    } // namespace distParam

    static_assert (namesRows (moduleParams::distort, {{distParam::algorithm, "Algo"},
                                                      {distParam::drive, "Drive"},
                                                      {distParam::tone, "Tone"},
                                                      {distParam::bias, "Bias"},
                                                      {distParam::character, "Char"}}),
                   "the positions must name the rows of the DISTORT's parameter table");

    // sourceKey identifies a slot from one configuration to the next; loHz and hiHz are the range
    // of the channel it sits in.
    struct Candidate
    {
        int sourceKey;
        int algorithm;
        bool directVoice;
        float drive, character, bias, tone;
        float loHz, hiHz;
    };

    void addCandidates (std::vector<Candidate>& candidates, const ChannelRecord& channel, int keyBase, float loHz,
                        float hiHz)
    {
        if (!channel.on)
            return;

        for (int i = 0; i < channel.slotCount; ++i)
        {
            const auto& slot = channel.slots[i];

            if (slot.typeId != ModuleType::distort || slot.bypassed)
                continue;

            Candidate c;
            // MASTER starts at key 0 and a band at 10 * chainSlot + 10, so instance 3 is key 2 on
            // MASTER and key 32 on chain slot 2. Keys stay distinct while instances lie between 1
            // and 10.
            c.sourceKey = keyBase + slot.instance - 1;
            c.algorithm = static_cast<int> (slot.params[distParam::algorithm]);
            c.directVoice = AlgorithmVoicing::table()[c.algorithm].category == AlgorithmVoicing::directVoice;
            c.drive = slot.params[distParam::drive];
            c.character = slot.params[distParam::character];
            c.bias = slot.params[distParam::bias];
            c.tone = slot.params[distParam::tone];
            c.loHz = loHz;
            c.hiHz = hiHz;
            candidates.push_back (c);
        }
    }

    // A direct voice beats any other whatever the drives: one at 3 dB ranks above a residue voice
    // at 20 dB. Equal drives go to the lower key, so MASTER wins over a band and the result does
    // not depend on the order of gathering.
    bool ranksAbove (const Candidate& a, const Candidate& b)
    {
        if (a.directVoice != b.directVoice)
            return a.directVoice;

        if (a.drive != b.drive)
            return a.drive > b.drive;

        return a.sourceKey < b.sourceKey;
    }
} // namespace

DominantShaperRecord chooseDominantShaper (const juce::ValueTree& scene, const SceneRecord* previous)
{
    static const juce::Identifier cvId ("cv"), multiId ("multi"), masterId ("MASTER");

    // The empty result still carries the voicing flag, so a caller can tell a scene with no
    // dominant slot from one in another voicing.
    DominantShaperRecord none;
    none.currentVoicing = readSceneWholeNumber (scene, cvId, 0) == kCurrentVoicingMark;

    if (!none.currentVoicing)
        return none;

    const bool multi = readSceneFlag (scene, multiId, false);
    std::vector<Candidate> candidates;

    if (multi)
        for (const auto& band : readSceneBands (scene))
            addCandidates (candidates, band.channel, 10 * band.chainSlot + 10, band.loHz, band.hiHz);

    const auto masterNode = normaliseChannelTree (scene.getChildWithName (masterId), false);
    addCandidates (candidates, readChannelRecord (masterNode, false), 0, 20.0f, 20000.0f);

    if (candidates.empty())
        return none;

    const Candidate* chosen = &candidates.front();

    for (const auto& c : candidates)
        if (ranksAbove (c, *chosen))
            chosen = &c;

    // The previous slot is looked for only if the ranking picked a different one. It must still be
    // a candidate with the same key and algorithm, and of the same voice class as the new winner,
    // so a direct voice takes over from a residue voice at once.
    if (multi && previous != nullptr && previous->dominant.currentVoicing && previous->multi &&
        previous->dominant.algorithm >= 0 && chosen->sourceKey != previous->dominant.sourceKey)
    {
        for (const auto& c : candidates)
        {
            if (c.sourceKey == previous->dominant.sourceKey && c.algorithm == previous->dominant.algorithm &&
                c.directVoice == chosen->directVoice)
            {
                // With the previous slot at 11.5 dB, a rival at 12 dB is refused and one at 12.5
                // dB takes over.
                if (chosen->drive < c.drive + kDominantHysteresisDb)
                    chosen = &c;

                break;
            }
        }
    }

    // This test follows the ranking, so a winner whose algorithm is neverVoice leaves the scene
    // without a dominant slot; the role does not pass to the next candidate.
    if (AlgorithmVoicing::table()[chosen->algorithm].category == AlgorithmVoicing::neverVoice)
        return none;

    DominantShaperRecord record = none;
    record.algorithm = chosen->algorithm;
    record.directVoice = chosen->directVoice;
    record.sourceKey = chosen->sourceKey;
    record.found = true;
    record.drive = chosen->drive;
    record.character = chosen->character;
    record.bias = chosen->bias;
    record.tone = chosen->tone;

    // Only a multiband scene narrows the range to the winner's band; otherwise the record keeps
    // its initial cut values.
    if (multi)
    {
        record.lowCutHz = chosen->loHz;
        record.highCutHz = chosen->hiHz;
    }

    return record;
}

} // namespace kolvaray
