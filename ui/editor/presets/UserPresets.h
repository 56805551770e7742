#pragma once

#include "presets/PresetLoader.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

// User presets: one file of the whole parameter state per preset, in Documents/Brelt Sound/Kolva Ray/Presets,
// shared by the plug-in and the standalone program; and the combined list the preset bar steps through,
// factory presets first, then the user presets in listing order. Message thread only.
namespace kolvaray::presets
{

inline constexpr const char* userPresetExtension = ".kolvaray";

// "Default" for "Init" (the name of a state no preset was loaded into), else the name unchanged.
juce::String presetDisplayName (const juce::String& name);

// The name a typed preset name is saved under, which is also its file name: trimmed, stripped of the
// characters no file name may hold, trimmed again. Empty when nothing usable is left, or only dots.
juce::String legalPresetName (const juce::String& typedName);

// True for "Init" and the factory presets' names, compared without regard to case.
bool isReservedPresetName (const juce::String& legalName);

// The folder, not created.
juce::File userPresetFolder();

// folder / (legal name + ".kolvaray"), not created; an empty File when the name is not usable.
juce::File userPresetFile (const juce::String& name);

// The "*.kolvaray" files of the folder, sorted by name without regard to case.
juce::Array<juce::File> listUserPresets();

// The preset name a listed file stands for: its file name without the extension.
juce::String userPresetName (const juce::File& file);

// The state a user preset file holds, read by readXmlTreeFile; an invalid tree when the file cannot be read,
// the reader refuses it, or its root is not of the state's type (compared without regard to case).
juce::ValueTree readUserPresetFile (const juce::File& file, const juce::Identifier& stateType);

// Loads and saves presets for one processor. The preset bar keeps globals: loads leave the input and output
// gain, level match and (unless the preset brings a mix of its own) the dry/wet mix as the user set them.
// Loads record no undo of their own: callers wrap them in the undo session's snapshot edit.
class PresetLoader : public PresetLoadTarget
{
public:
    PresetLoader (KolvaRayProcessor& processor, bool keepGlobals);

    // "presetName" of the state as stored, "Init" when unset.
    juce::String currentPresetName() const;

    // False, with nothing changed, when the file is not a state file.
    bool loadUserPreset (const juce::File& file);

    // Puts a state read by readUserPresetFile into the processor under the given preset name.
    void applyUserPreset (const juce::ValueTree& stored, const juce::String& presetName);

    // The preset bar's load: the file is read first, and only a state it holds becomes one undoable step
    // "Load preset". False, with nothing changed and nothing recorded, when the file is not a state file.
    bool loadUserPresetAsOneStep (const juce::File& file);

    // Writes the state as the preset of that name and then makes it the current name; false, with nothing
    // changed, when the name is not usable or the file could not be written.
    bool saveUserPreset (const juce::String& typedName);

    bool writeStateToFile (const juce::File& file) const;

    // Place of the current preset in the combined list, -1 when it is in neither part.
    int currentIndex() const;

    // Loads the factory or user preset at that place; nothing past the end of the user presets.
    void loadByIndex (int index);

private:
    bool writeState (const juce::File& file, const juce::String* presetName) const;
};

} // namespace kolvaray::presets
