/*
 * Keeps the user's presets as files and moves them in and out of the processor. A typed name
 * becomes a legal file name, then a path in the preset folder; saving writes a copy of the state
 * there and only afterwards renames the live state. Loading reads and checks the file first, then
 * resets the processor, sets its parameters, copies and migrates the engine tree and stores the
 * name last, so a refused file changes nothing. Stepping treats factory presets and the sorted
 * folder listing as one numbered list, and the folder is read again at each lookup.
 */
#include "ui/editor/presets/UserPresets.h"

#include "presets/FactoryPresets.h"
#include "processor/HostParameters.h"
#include "processor/KolvaRayProcessor.h"
#include "processor/XmlReader.h"

#include "engine/model/EngineTree.h"
#include "engine/model/StageFolding.h"

#include <cmath>
#include <optional>

namespace kolvaray::presets
{

namespace
{
    const juce::Identifier presetNameProperty{"presetName"};
    const juce::Identifier paramType{"PARAM"};
    const juce::Identifier idProperty{"id"};
    const juce::Identifier valueProperty{"value"};

    // JUCE orders files case-sensitively on Linux; the list reads the same on every system.
    struct CaseFoldedPathOrder
    {
        // Paths equal but for case fall back to the exact comparison, so "pad" and "Pad" keep a
        // fixed order and with it a fixed place in the combined list.
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            const auto folded = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
            return folded != 0 ? folded : a.getFullPathName().compare (b.getFullPathName());
        }
    };

    juce::ValueTree paramChild (const juce::ValueTree& stored, const juce::String& parameterId)
    {
        for (const auto& child : stored)
            if (child.hasType (paramType) && child.getProperty (idProperty).toString() == parameterId)
                return child;

        return {};
    }

    // The normalised value the file holds for the parameter; none when it holds none, or one that is not a
    // number ("nan", "inf"), which would otherwise reach the eye and the audio path.
    std::optional<float> storedNormalisedValue (const juce::ValueTree& stored, juce::RangedAudioParameter& parameter)
    {
        const auto child = paramChild (stored, parameter.getParameterID());

        if (!child.hasProperty (valueProperty))
            return std::nullopt;

        const auto value = static_cast<float> (static_cast<double> (child.getProperty (valueProperty)));

        if (!std::isfinite (value))
            return std::nullopt;

        const auto& range = parameter.getNormalisableRange();
        // The file holds the value in the parameter's own units, so it is first brought into the
        // legal range: in a linear range of 0 to 10 a stored 12 becomes 10, then 1.0 normalised.
        return range.convertTo0to1 (range.snapToLegalValue (value));
    }

    // With globals kept, a preset brings its mix only when it has one of its own (not the default).
    bool keepsCurrentValue (const juce::RangedAudioParameter& parameter, float normalised)
    {
        const auto id = parameter.getParameterID();

        if (!isGlobalParameter (id))
            return false;

        // A stored mix at its default leaves the user's mix alone, one elsewhere replaces it; the
        // other globals are kept whatever the file says. The comparison allows for rounding in the
        // conversion.
        return id != HostParamIds::mix || juce::approximatelyEqual (normalised, parameter.getDefaultValue());
    }
} // namespace

juce::String presetDisplayName (const juce::String& name)
{
    return name == "Init" ? juce::String ("Default") : name;
}

juce::String legalPresetName (const juce::String& typedName)
{
    // Removing a character can bare a space, hence the second trim: "/ Lead" loses its slash,
    // becomes " Lead" and ends as "Lead".
    const auto legal = juce::File::createLegalFileName (typedName.trim()).trim();

    // "." and ".." name the folder itself and its parent.
    if (legal.containsOnly ("."))
        return {};

    return legal;
}

bool isReservedPresetName (const juce::String& legalName)
{
    if (legalName.equalsIgnoreCase ("Init"))
        return true;

    for (const auto& row : getFactoryPresets())
        if (legalName.equalsIgnoreCase (row.name))
            return true;

    return false;
}

juce::File userPresetFolder()
{
    auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (documents == juce::File())
        documents = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    return documents.getChildFile ("Brelt Sound").getChildFile ("Kolva Ray").getChildFile ("Presets");
}

juce::File userPresetFile (const juce::String& name)
{
    const auto legal = legalPresetName (name);

    if (legal.isEmpty())
        return {};

    const auto folder = userPresetFolder();
    const auto fileName = legal + userPresetExtension;

    // Joined by hand: getChildFile would read a leading "~" as another user's home folder.
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);

    // Building a File tidies the path, so the result is compared with what was asked for: a name
    // that would land outside the folder or under another file name is refused.
    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return {};

    return file;
}

juce::Array<juce::File> listUserPresets()
{
    auto files =
        userPresetFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + userPresetExtension);
    CaseFoldedPathOrder order;
    files.sort (order, true);
    return files;
}

juce::String userPresetName (const juce::File& file)
{
    // Only the last dot counts: "Pad 1.5.kolvaray" gives "Pad 1.5".
    return file.getFileNameWithoutExtension();
}

PresetLoader::PresetLoader (KolvaRayProcessor& processorToLoad, bool keepGlobalsOnLoad)
    : PresetLoadTarget{&processorToLoad, keepGlobalsOnLoad}
{
}

juce::String PresetLoader::currentPresetName() const
{
    return processor->parameters.state.getProperty (presetNameProperty, "Init").toString();
}

juce::ValueTree readUserPresetFile (const juce::File& file, const juce::Identifier& stateType)
{
    const auto stored = readXmlTreeFile (file);

    // The root's type is the whole test; a file that lacks some parameters still loads, and
    // applyUserPreset leaves those as resetForPreset left them.
    if (!stored.isValid() || !stored.getType().toString().equalsIgnoreCase (stateType.toString()))
        return {};

    return stored;
}

bool PresetLoader::loadUserPreset (const juce::File& file)
{
    const auto stored = readUserPresetFile (file, processor->parameters.state.getType());

    if (!stored.isValid())
        return false;

    applyUserPreset (stored, userPresetName (file));
    return true;
}

void PresetLoader::applyUserPreset (const juce::ValueTree& stored, const juce::String& presetName)
{
    auto& target = *processor;

    // Has to come before the stored values go in, since a reset after them would undo them.
    resetForPreset (*this, keepGlobals);

    for (auto* parameter : target.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || isKeptThroughPresets (ranged->getParameterID()))
            continue;

        const auto normalised = storedNormalisedValue (stored, *ranged);

        if (!normalised.has_value() || (keepGlobals && keepsCurrentValue (*ranged, *normalised)))
            continue;

        ranged->setValueNotifyingHost (*normalised);
    }

    const auto storedEngine = stored.getChildWithName (EngineIds::engine);

    // Copying into the existing tree keeps the same tree object for whoever holds or listens to
    // it; the null undo manager leaves recording to the caller's snapshot. Without a stored engine
    // the tree stays as the reset left it.
    if (storedEngine.isValid())
        target.getEngineTree().copyPropertiesAndChildrenFrom (storedEngine, nullptr);

    // Runs after the copy and before the engine state is turned into parameters, so those are
    // derived from the migrated tree.
    migrateEngineTree (target.getEngineTree());

    // Files from before level match existed may switch it on.
    target.applyEngineStateToParameters (!paramChild (stored, HostParamIds::levelMatch).isValid());

    // The name comes from the caller, not from the file's own presetName, so a file renamed on
    // disk loads under its new name.
    storePresetName (*this, presetName);
}

bool PresetLoader::loadUserPresetAsOneStep (const juce::File& file)
{
    const auto stored = readUserPresetFile (file, processor->parameters.state.getType());

    if (!stored.isValid())
        return false;

    processor->undoSession.performSnapshotEdit ([this, stored, name = userPresetName (file)]
                                                { applyUserPreset (stored, name); });
    return true;
}

bool PresetLoader::saveUserPreset (const juce::String& typedName)
{
    const auto name = legalPresetName (typedName);
    const auto file = userPresetFile (name);

    // An unusable name arrives here as an empty File, and createDirectory also succeeds when the
    // folder is already there.
    if (file == juce::File() || !file.getParentDirectory().createDirectory().wasOk())
        return false;

    // The file carries the new name; the state takes it only once the file is there.
    if (!writeState (file, &name))
        return false;

    storePresetName (*this, name);
    return true;
}

bool PresetLoader::writeStateToFile (const juce::File& file) const
{
    return writeState (file, nullptr);
}

bool PresetLoader::writeState (const juce::File& file, const juce::String* presetName) const
{
    // copyState gives a separate tree, so the new name goes into the file without touching the
    // live state or waking its listeners.
    auto copy = processor->parameters.copyState();

    if (presetName != nullptr)
        copy.setProperty (presetNameProperty, *presetName, nullptr);

    const auto xml = copy.createXml();

    // JUCE writes beside the target and moves the result over it: a replaced file is whole or untouched.
    return xml != nullptr && xml->writeTo (file);
}

int PresetLoader::currentIndex() const
{
    const auto name = presetDisplayName (currentPresetName());
    const auto factory = findFactoryPreset (name);

    // A factory name wins over a user file of the same name; with 10 factory presets, the third
    // user file is at 12.
    if (factory >= 0)
        return factory;

    const auto files = listUserPresets();

    for (int i = 0; i < files.size(); ++i)
        if (userPresetName (files.getReference (i)) == name)
            return (int) getFactoryPresets().size() + i;

    return -1;
}

void PresetLoader::loadByIndex (int index)
{
    const auto factoryCount = (int) getFactoryPresets().size();

    if (index < factoryCount)
    {
        loadFactoryPreset (*this, index);
        return;
    }

    const auto files = listUserPresets();

    // With 10 factory presets and 2 user files, 11 loads the second file and 12 does nothing.
    if (index - factoryCount < files.size())
        loadUserPreset (files.getReference (index - factoryCount));
}

} // namespace kolvaray::presets
