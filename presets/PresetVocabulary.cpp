/*
 * Gives the preset build functions their vocabulary: short calls that turn names and plain values
 * into properties of the engine tree or into host parameters. A build starts from a scene handle,
 * derives a MASTER or band handle from it, and passes that through setters, many of which return
 * it so calls can be chained. The handles share the underlying tree nodes and one message list, so
 * a write through a copy reaches the engine. Unknown names are reported in that list rather than
 * thrown. The lookups at the end translate names into table positions, and the last function marks
 * amp slots once a build has been migrated.
 */
#include "presets/PresetVocabulary.h"

#include "processor/KolvaRayProcessor.h"

#include "dsp/drive/DriveTables.h"
#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/ParamCatalog.h"
#include "engine/model/StageConversion.h"
#include "engine/model/StageFolding.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::presets
{

namespace
{
    const juce::Identifier modM{"m"};
    const juce::Identifier modId{"id"};
    const juce::Identifier modAmount{"amt"};

    // This list and stageKeys serve only as membership checks, so the order of their entries has
    // no effect.
    constexpr const char* coreKeys[] = {"coreDrive",   "coreFuzz",    "coreFold", "coreOtt",      "coreGrunge",
                                        "coreConsole", "coreExciter", "coreAir",  "corePresence", "coreGlue"};

    constexpr const char* stageKeys[] = {"util",  "gate",  "eq",  "eq2", "eq3",   "filter", "phaser",
                                         "distA", "distB", "amp", "dyn", "trans", "width",  "util2"};

    // In this and the next three lists the position is what gets stored, so reordering or
    // inserting entries changes the meaning of existing presets. "BARBER" is stored as 3, and a
    // phaser with 8 stages also as 3.
    constexpr const char* filterModes[] = {"LP", "HP", "BP"};
    constexpr const char* phaserModes[] = {"CLASSIC", "STATIC", "ENV", "BARBER", "STEREO"};
    constexpr int phaserStageCounts[] = {2, 4, 6, 8, 12};
    constexpr const char* dynamicsModes[] = {"DRUM", "GLUE", "VOCAL", "OTT"};

    constexpr const char* triangleFold = "TRIANGLE FOLD";
    // Used when no entry of the algorithm table matches; a table entry with the same name would
    // win.
    constexpr int triangleFoldIndex = 15;

    void report (const NodeRef& node, const juce::String& message)
    {
        if (node.messages != nullptr)
            node.messages->add (message);
    }

    // Case matters here, unlike in distAlgorithmByName: "lp" does not find "LP".
    template <size_t N> int indexOfExact (const char* const (&list)[N], const juce::String& name)
    {
        for (size_t i = 0; i < N; ++i)
            if (name == list[i])
                return (int) i;

        return -1;
    }

    // Widening a float keeps its exact value, so 0.1f is stored as about 0.1000000015, not as the
    // double 0.1.
    void setDouble (const NodeRef& node, const juce::String& name, float value)
    {
        node.tree.setProperty (name, (double) value, nullptr);
    }

    // The fixed EQ stage the handle addresses: flag and filter prefix.
    const char* eqFlag (int instance)
    {
        // Anything other than 1 or 2 falls back to the first stage, whose filter keys have no
        // prefix: instance 1 gives "e2ftMode", instance 0 plain "ftMode".
        return instance == 1 ? "e2On" : instance == 2 ? "e3On" : "eqOn";
    }
    juce::String filterKey (int instance, const char* name)
    {
        return juce::String (instance == 1 ? "e2" : instance == 2 ? "e3" : "") + name;
    }

    // Both legacy distortion stages share this writer and differ only in prefix and flag: "ds"
    // yields "dsDrive", "db" yields "dbDrive". An unknown algorithm is reported, yet the stage is
    // still switched on with algorithm 0, since a lookup result of -1 must not reach the tree.
    NodeRef writeDistortion (const NodeRef& channel, const char* prefix, const char* flag,
                             const juce::String& algorithm, float drive, float mix, float character, float tone,
                             float bias, float out)
    {
        const int index = distAlgorithmByName (algorithm);

        if (index < 0)
            report (channel, "unknown distortion '" + algorithm + "'");

        const juce::String p (prefix);
        channel.tree.setProperty (flag, true, nullptr);
        channel.tree.setProperty (p + "Algo", std::max (index, 0), nullptr);
        setDouble (channel, p + "Drive", drive);
        setDouble (channel, p + "Mix", mix);
        setDouble (channel, p + "Char", character);
        setDouble (channel, p + "Tone", tone);
        setDouble (channel, p + "Bias", bias);
        setDouble (channel, p + "Out", out);
        return channel;
    }

    NodeRef addSceneBand (const NodeRef& scene, float lo, float hi, bool modern)
    {
        // A scene with bands has to be multi, or offsetSceneGain would adjust its MASTER channel
        // and pass over the bands.
        setMulti (scene);

        int n = 0;

        // Counting before the new band is appended makes the count its slot number: the first band
        // gets 0, the third gets 2.
        for (const auto& child : scene.tree)
            if (child.hasType (EngineIds::band))
                ++n;

        if (n >= kMaxBandsPerScene)
        {
            report (scene, "more than " + juce::String (kMaxBandsPerScene) + " bands");
            n = kMaxBandsPerScene - 1;
        }

        juce::ValueTree band (EngineIds::band);
        band.setProperty (EngineIds::lo, (double) lo, nullptr);
        band.setProperty (EngineIds::hi, (double) hi, nullptr);
        band.setProperty (EngineIds::slot, n, nullptr);

        if (modern)
            initEmptyChannel (band);
        else
            applyLegacyDefaultOrder (band);

        if (scene.tree.isValid())
            scene.tree.appendChild (band, nullptr);

        return {band, scene.messages, 0};
    }
} // namespace

void setParam (PresetBuild& build, const juce::String& id, float value)
{
    auto* parameter = build.processor != nullptr ? build.processor->parameters.getParameter (id) : nullptr;

    if (parameter == nullptr)
    {
        build.messages.add ("unknown parameter '" + id + "'");
        return;
    }

    const auto& range = parameter->getNormalisableRange();
    // convertTo0to1 expects a value inside the range, so snapping and limiting come first; with a
    // range ending at 24, a request for 30 is set as 24. The host is notified in normalised form.
    const float snapped = juce::jlimit (range.start, range.end, range.snapToLegalValue (value));
    parameter->setValueNotifyingHost (range.convertTo0to1 (snapped));
}

// The number goes straight into the property name, macro 1 giving "m1Name", with no range check.
// Without a processor this does nothing and, unlike setParam, leaves no message.
void setMacroName (PresetBuild& build, int macro, const juce::String& name)
{
    if (build.processor != nullptr)
        build.processor->getEngineTree().setProperty ("m" + juce::String (macro) + "Name", name, nullptr);
}

// Without a processor the handle wraps an invalid tree, but it still points to the build's
// messages, so reports are kept. The handle starts at EQ instance 0, and it must not outlive the
// build whose message list it points to.
NodeRef sceneD (PresetBuild& build)
{
    return {build.processor != nullptr ? build.processor->getScene (0) : juce::ValueTree(), &build.messages, 0};
}

NodeRef sceneE (PresetBuild& build)
{
    return {build.processor != nullptr ? build.processor->getScene (1) : juce::ValueTree(), &build.messages, 0};
}

NodeRef masterOf (const NodeRef& scene)
{
    return {scene.tree.getChildWithName (EngineIds::master), scene.messages, 0};
}

NodeRef addBand (const NodeRef& scene, float lo, float hi)
{
    return addSceneBand (scene, lo, hi, false);
}

NodeRef addModernBand (const NodeRef& scene, float lo, float hi)
{
    return addSceneBand (scene, lo, hi, true);
}

// Makes a band that only changes level: from 20 up to hi, with an empty order so that no module
// runs in it. The gain is stored as given; no limit is applied here.
NodeRef addGainBand (const NodeRef& scene, float hi, float gainDb)
{
    auto band = addModernBand (scene, 20.0f, hi);
    band.tree.setProperty (EngineIds::order, juce::String(), nullptr);
    setDouble (band, EngineIds::gain.toString(), gainDb);
    return band;
}

void setMulti (const NodeRef& scene)
{
    scene.tree.setProperty (EngineIds::multi, true, nullptr);
}

void setCore (const NodeRef& scene, float amount)
{
    scene.tree.setProperty (EngineIds::core, (double) juce::jlimit (0.0f, 1.5f, amount), nullptr);
}

void setFizz (const NodeRef& scene, float amount)
{
    scene.tree.setProperty (EngineIds::fizz, (double) juce::jlimit (0.0f, 1.0f, amount), nullptr);
}

// An unknown key is reported but still written; only an empty one is skipped, because a property
// needs a name. The amount is not limited, in contrast to setCore and setFizz.
void setCoreAmount (const NodeRef& scene, const juce::String& key, float amount)
{
    if (indexOfExact (coreKeys, key) < 0)
        report (scene, "unknown core '" + key + "'");

    if (key.isNotEmpty())
        setDouble (scene, key, amount);
}

// Can be called again on the same scene: "l1" is added to the order only if absent, so a second
// call just replaces the mode and ceiling. An order left empty by clearMasterChains becomes "l1",
// and a ceiling of 1 dB is stored as 0.
void addMasterLimiter (const NodeRef& scene, float ceilingDb)
{
    const auto master = masterOf (scene);

    if (!master.tree.isValid())
        return;

    juce::StringArray order;
    order.addTokens (master.tree.getProperty (EngineIds::order).toString(), ",", "");
    order.removeEmptyStrings (false);
    order.addIfNotAlreadyThere ("l1");

    master.tree.setProperty (EngineIds::order, order.joinIntoString (","), nullptr);
    master.tree.setProperty ("l1Mode", 0, nullptr);
    setDouble (master, "l1Ceil", juce::jlimit (-12.0f, 0.0f, ceilingDb));
}

NodeRef setProp (const NodeRef& channel, const juce::Identifier& name, const juce::var& value)
{
    channel.tree.setProperty (name, value, nullptr);
    return channel;
}

NodeRef withOrder (const NodeRef& channel, const juce::String& order)
{
    return setProp (channel, EngineIds::order, order);
}

// Joins the slot id and each name into a key without checking either, so a misspelt name creates a
// new property and no message. When a name occurs twice, the later value stays.
NodeRef setSlot (const NodeRef& channel, const juce::String& slotId, SlotValues values)
{
    for (const auto& value : values)
        setDouble (channel, slotId + value.name, value.value);

    return channel;
}

// A depth and feedback of 0 with a full mix are fixed here, leaving frequency and stages to the
// caller. The stage number is written as passed, whereas legacyPhaser stores a list position.
NodeRef setStaticPhaser (const NodeRef& channel, const juce::String& slotId, float frequency, int stages)
{
    setSlot (channel, slotId,
             {{"Mode", 1.0f},
              {"Stages", (float) stages},
              {"Freq", frequency},
              {"Depth", 0.0f},
              {"Fb", 0.0f},
              {"Mix", 1.0f}});
    channel.tree.setProperty (followsEyeId (slotId + "Mix"), false, nullptr);
    return channel;
}

// Knobs are accepted from either the preset key list or the parameter catalogue. The callers write
// nothing when this returns false, unlike the mode and algorithm setters, which report and then
// store entry 0.
bool checkKnob (const NodeRef& channel, const juce::String& knob)
{
    if (presetKnobKeys().contains (knob) || catalogIndexForParam (knob) >= 0)
        return true;

    report (channel, "unknown knob '" + knob + "'");
    return false;
}

NodeRef setStartValue (const NodeRef& channel, const juce::String& knob, float value)
{
    if (checkKnob (channel, knob))
        channel.tree.setProperty (startValueId (knob), (double) value, nullptr);

    return channel;
}

NodeRef setFollowsEye (const NodeRef& channel, const juce::String& knob, bool follows)
{
    if (checkKnob (channel, knob))
        channel.tree.setProperty (followsEyeId (knob), follows, nullptr);

    return channel;
}

// Linking the same macro and parameter twice, with 0.5 and then 0.8, leaves one link of 0.8 at the
// end of the children; links from other macros to that parameter stay. The search runs backwards
// so that a removal does not shift children still to be visited.
void appendMacroLink (juce::ValueTree channel, const juce::String& id, float amount, int macro)
{
    if (!channel.isValid())
        return;

    // One link per macro and parameter: what the knob shows is what the engine plays.
    for (int i = channel.getNumChildren(); --i >= 0;)
    {
        const auto child = channel.getChild (i);

        if (child.hasType (EngineIds::mod) && readWholeNumber (child.getProperty (modM), 0) == macro &&
            child.getProperty (modId).toString() == id)
            channel.removeChild (i, nullptr);
    }

    juce::ValueTree link (EngineIds::mod);
    link.setProperty (modM, macro, nullptr);
    link.setProperty (modId, id, nullptr);
    link.setProperty (modAmount, (double) juce::jlimit (-1.0f, 1.0f, amount), nullptr);
    channel.appendChild (link, nullptr);
}

NodeRef addMacroLink (const NodeRef& channel, int macro, const juce::String& knob, float amount)
{
    if (checkKnob (channel, knob))
        appendMacroLink (channel.tree, knob, amount, macro);

    return channel;
}

// Writes one band of the EQ stage chosen by the handle's instance and switches that stage on. The
// stage's mode is left alone, so after legacyFilter on the same instance it remains 1.
NodeRef legacyEqBand (const NodeRef& channel, int band, float frequency, float gain, float q)
{
    const int instance = channel.eqInstance;
    channel.tree.setProperty (eqFlag (instance), true, nullptr);
    setDouble (channel, legacyEqParamId (instance, band, "f"), frequency);
    setDouble (channel, legacyEqParamId (instance, band, "g"), gain);
    setDouble (channel, legacyEqParamId (instance, band, "q"), q);
    return channel;
}

NodeRef legacyFilter (const NodeRef& channel, const juce::String& mode, int slope, float frequency, float reso,
                      float drive, float env, float mix)
{
    const int modeIndex = indexOfExact (filterModes, mode);

    if (modeIndex < 0)
        report (channel, "unknown filter mode '" + mode + "'");

    if (slope != 12 && slope != 24)
        report (channel, "filter slope must be 12 or 24");

    const int instance = channel.eqInstance;
    channel.tree.setProperty (eqFlag (instance), true, nullptr);
    channel.tree.setProperty (legacyEqModeId (instance), 1, nullptr);
    channel.tree.setProperty (filterKey (instance, "ftMode"), std::max (modeIndex, 0), nullptr);
    // Only 12 maps to 0. Any other slope is stored as 1, the value for 24, even when the check
    // above has reported it.
    channel.tree.setProperty (filterKey (instance, "ftSlope"), slope == 12 ? 0 : 1, nullptr);
    setDouble (channel, filterKey (instance, "ftFreq"), frequency);
    setDouble (channel, filterKey (instance, "ftReso"), reso);
    setDouble (channel, filterKey (instance, "ftDrive"), drive);
    setDouble (channel, filterKey (instance, "ftEnv"), env);
    setDouble (channel, filterKey (instance, "ftMix"), mix);
    return channel;
}

NodeRef legacyDistA (const NodeRef& channel, const juce::String& algorithm, float drive, float mix, float character,
                     float tone, float bias, float out)
{
    return writeDistortion (channel, "ds", "dsOn", algorithm, drive, mix, character, tone, bias, out);
}

// Takes the same path as legacyDistA, then also clears "dbPar", a flag the first stage has no
// counterpart for here.
NodeRef legacyDistB (const NodeRef& channel, const juce::String& algorithm, float drive, float mix, float character,
                     float tone, float bias, float out)
{
    writeDistortion (channel, "db", "dbOn", algorithm, drive, mix, character, tone, bias, out);
    channel.tree.setProperty ("dbPar", false, nullptr);
    return channel;
}

NodeRef legacyPhaser (const NodeRef& channel, const juce::String& mode, int stages, float rate, float frequency,
                      float depth, float feedback, float mix)
{
    const int modeIndex = indexOfExact (phaserModes, mode);
    const auto* stageEntry = std::find (std::begin (phaserStageCounts), std::end (phaserStageCounts), stages);
    const int stageIndex =
        stageEntry != std::end (phaserStageCounts) ? (int) (stageEntry - std::begin (phaserStageCounts)) : -1;

    if (modeIndex < 0)
        report (channel, "unknown phaser mode '" + mode + "'");

    // The list position is stored, not the count: 12 stages become 4. A count outside the list is
    // reported and stored as 0, the entry for 2 stages.
    if (stageIndex < 0)
        report (channel, "phaser stages must be 2, 4, 6, 8 or 12, not " + juce::String (stages));

    channel.tree.setProperty ("phOn", true, nullptr);
    channel.tree.setProperty ("phMode", std::max (modeIndex, 0), nullptr);
    channel.tree.setProperty ("phStages", std::max (stageIndex, 0), nullptr);
    setDouble (channel, "phRate", rate);
    setDouble (channel, "phFreq", frequency);
    setDouble (channel, "phDepth", depth);
    setDouble (channel, "phFb", feedback);
    setDouble (channel, "phMix", mix);
    return channel;
}

NodeRef legacyAmp (const NodeRef& channel, const juce::String& cabinet, float gain, float bass, float mid, float treble,
                   float mix, float out)
{
    const int index = cabinetByName (cabinet);

    if (index < 0)
        report (channel, "unknown amp '" + cabinet + "'");

    channel.tree.setProperty ("amOn", true, nullptr);
    channel.tree.setProperty ("amType", std::max (index, 0), nullptr);
    setDouble (channel, "amGain", gain);
    setDouble (channel, "amBass", bass);
    setDouble (channel, "amMid", mid);
    setDouble (channel, "amTreble", treble);
    setDouble (channel, "amMix", mix);
    setDouble (channel, "amOut", out);
    return channel;
}

NodeRef legacyAmpModel (const NodeRef& channel, const juce::String& model, float character)
{
    const int index = ampModelByName (model);

    if (index < 0)
        report (channel, "unknown amp model '" + model + "'");

    channel.tree.setProperty ("amModel", std::max (index, 0), nullptr);
    setDouble (channel, "amChar", character);
    return channel;
}

NodeRef legacyDynamics (const NodeRef& channel, const juce::String& mode, float threshold, float ratio, float depth,
                        float mix, float attack, float release, float makeup, bool clip)
{
    int modeIndex = -1;

    // Mode names match regardless of case here, so "glue" is stored as 1, whereas the filter and
    // phaser modes need exact capitals.
    for (int i = 0; i < (int) std::size (dynamicsModes) && modeIndex < 0; ++i)
        if (mode.equalsIgnoreCase (dynamicsModes[i]))
            modeIndex = i;

    if (modeIndex < 0)
        report (channel, "unknown dynamics mode '" + mode + "'");

    channel.tree.setProperty ("dyOn", true, nullptr);
    channel.tree.setProperty ("dyMode", std::max (modeIndex, 0), nullptr);
    setDouble (channel, "dyThr", threshold);
    setDouble (channel, "dyRatio", ratio);
    setDouble (channel, "dyDepth", depth);
    setDouble (channel, "dyMix", mix);
    setDouble (channel, "dyAtk", attack);
    setDouble (channel, "dyRel", release);
    setDouble (channel, "dyMakeup", makeup);
    channel.tree.setProperty ("dyCompOn", true, nullptr);
    channel.tree.setProperty ("dyClipOn", clip, nullptr);
    return channel;
}

// Unknown keys are reported but stay in the joined text; "gate" and "eq" become "gate,eq" in the
// order given.
NodeRef legacyOrder (const NodeRef& channel, const juce::StringArray& keys)
{
    for (const auto& key : keys)
        if (indexOfExact (stageKeys, key) < 0)
            report (channel, "unknown stage '" + key + "'");

    return setProp (channel, EngineIds::order, keys.joinIntoString (","));
}

int distAlgorithmByName (const juce::String& name)
{
    for (int i = 0; i < numDistAlgorithms; ++i)
        if (name.equalsIgnoreCase (getDistAlgorithmInfo (i).name))
            return i;

    return name.equalsIgnoreCase (triangleFold) ? triangleFoldIndex : -1;
}

int cabinetByName (const juce::String& name)
{
    for (int i = 0; i < numCabinets; ++i)
        if (name.equalsIgnoreCase (getCabinetName (i)))
            return i;

    return -1;
}

// Scans to the end instead of returning at the first hit, so if two models share a name the last
// one wins; cabinetByName takes the first.
int ampModelByName (const juce::String& name)
{
    int found = -1;

    for (int i = 0; i < numAmpModels; ++i)
        if (name.equalsIgnoreCase (getAmpModelInfo (i).name))
            found = i;

    return found;
}

// Returns a float to suit the values setSlot takes. Unlike distAlgorithmByName it compares case
// exactly, and no message is added when it returns -1, so the caller has to notice a misspelling.
float algorithmValue (const juce::String& name)
{
    for (int i = 0; i < numDistAlgorithms; ++i)
        if (name == getDistAlgorithmInfo (i).name)
            return (float) i;

    return name == triangleFold ? (float) triangleFoldIndex : -1.0f;
}

float cabinetValue (const juce::String& name)
{
    for (int i = 0; i < numCabinets; ++i)
        if (name == getCabinetName (i))
            return (float) i;

    return -1.0f;
}

// An unmatched name gives 0, the same result as the first model, while the two lookups above give
// -1.
float ampModelValue (const juce::String& name)
{
    for (int i = 0; i < numAmpModels; ++i)
        if (name == getAmpModelInfo (i).name)
            return (float) i;

    return 0.0f;
}

// Walks the whole tree and sets "CabOld" for each amp slot named in a node's order. The loader
// calls it after migration, so it reads the migrated orders, and before applyPresetRevisions, so
// modules appended there are not marked by this pass.
void markFactoryCabinets (juce::ValueTree tree)
{
    if (!tree.isValid())
        return;

    if (tree.hasProperty (EngineIds::order))
    {
        for (const auto& slotId : parseOrder (tree.getProperty (EngineIds::order).toString()))
        {
            int type = 0, instance = 0;

            // The instance bounds keep ids outside 1 to kMaxInstancesPerType from creating stray
            // properties.
            if (parseParamId (slotId, type, instance) && type == ModuleType::amp && instance >= 1 &&
                instance <= kMaxInstancesPerType)
                tree.setProperty (slotId + "CabOld", 1, nullptr);
        }
    }

    for (auto child : tree)
        markFactoryCabinets (child);
}

} // namespace kolvaray::presets
