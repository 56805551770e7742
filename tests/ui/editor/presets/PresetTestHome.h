#pragma once

#include "ui/UiHarness.h"
#include "ui/editor/presets/UserPresets.h"

#include "processor/KolvaRayProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace kolvaray::testing
{

// Points HOME at a fresh temporary folder for the span of a test, so that the Documents folder, and with it
// the user preset folder, lies there. JUCE resolves the Documents folder on every call, from
// $HOME/.config/user-dirs.dirs when that names an existing folder, else $HOME/Documents; a fresh HOME has no
// such file, so a desktop's own XDG_DOCUMENTS_DIR cannot leak in.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* home = std::getenv ("HOME"))
            previous = std::make_unique<std::string> (home);

        // A name no other test process can pick at the same moment: ctest runs many of them side by side, and
        // two homes of one name would see and delete each other's presets.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("kolvaray-home-" + juce::Uuid().toString());
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previous != nullptr)
            ::setenv ("HOME", previous->c_str(), 1);
        else
            ::unsetenv ("HOME");

        folder.deleteRecursively();
    }

    juce::File home() const { return folder; }
    juce::File presetFolder() const { return folder.getChildFile ("Documents/Brelt Sound/Kolva Ray/Presets"); }

private:
    juce::File folder;
    std::unique_ptr<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};

// A processor whose user presets live in a temporary HOME.
class PresetFilesTest : public UiTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                   home.home().getChildFile ("Documents"));
        ASSERT_EQ (presets::userPresetFolder(), home.presetFolder());
    }

    static float plain (KolvaRayProcessor& p, const juce::String& id)
    {
        auto* parameter = p.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    static void setPlain (KolvaRayProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    static float defaultPlain (KolvaRayProcessor& p, const juce::String& id)
    {
        auto* parameter = p.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    }

    static juce::String presetName (KolvaRayProcessor& p)
    {
        return presets::PresetLoader (p, false).currentPresetName();
    }

    static juce::String engineXml (KolvaRayProcessor& p) { return p.getEngineTree().toXmlString(); }

    // Names and the list a user sees: the listed files' preset names, in listing order.
    static juce::StringArray listedNames()
    {
        juce::StringArray names;

        for (const auto& file : presets::listUserPresets())
            names.add (presets::userPresetName (file));

        return names;
    }

    // Saves the processor's state as a user preset and edits the file's XML.
    juce::File writeEdited (const juce::String& name, const std::function<void (juce::XmlElement&)>& edit)
    {
        presets::PresetLoader (processor, false).saveUserPreset (name);
        const auto file = presets::userPresetFile (name);
        auto xml = juce::parseXML (file);

        if (xml == nullptr)
        {
            ADD_FAILURE() << "no preset file " << name;
            return file;
        }

        edit (*xml);
        xml->writeTo (file);
        return file;
    }

    static juce::XmlElement* paramElement (juce::XmlElement& root, const juce::String& id)
    {
        for (auto* child : root.getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                return child;

        return nullptr;
    }

    TemporaryHome home;
    KolvaRayProcessor processor;
};

} // namespace kolvaray::testing
