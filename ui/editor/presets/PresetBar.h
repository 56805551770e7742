#pragma once

#include "ui/editor/presets/UserPresets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class KolvaRayProcessor;

namespace kolvaray::ui
{

// Where the bar's parts lie inside its plate: the two step arrows, the chevron's area and the text.
struct PresetBarLayout
{
    juce::Rectangle<float> leftArrow, rightArrow, chevron, text;
};

PresetBarLayout layoutPresetBar (juce::Rectangle<float> field);

// -1 over the left arrow, +1 over the right arrow, 0 over the name or outside the field.
int presetBarPartAt (juce::Rectangle<float> field, juce::Point<float> point);

// The place an arrow steps to in a list of `total` presets, wrapping at both ends; from a preset in neither
// list (current -1) the left arrow goes to the last place and the right arrow to the first.
int steppedPresetIndex (int current, int total, int direction);

// The caption before the name: the factory category, nothing for "Init" presets, "User" for any other name.
juce::String presetCategoryOf (const juce::String& presetName);

// The library menu's item ids. User presets count up from 5000 and step over the two fixed ids, so no number
// of files reaches them.
namespace librarymenu
{
    inline constexpr int firstUserPreset = 5000;
    inline constexpr int noUserPresets = -1;
    inline constexpr int saveAs = 9000;
    inline constexpr int openFolder = 9001;

    int userPresetItemId (int position);

    // The user preset position of an item id, -1 for any other id.
    int userPresetPosition (int itemId);
} // namespace librarymenu

// Factory presets by category ("Init" presets in the main menu), the user presets, "Save as..." and
// "Open presets folder"; ticks follow the current preset name.
juce::PopupMenu buildLibraryMenu (const juce::String& currentName, const juce::Array<juce::File>& userFiles);

// What saving under a name would do: refuse it, refuse it as taken, ask before replacing a file, or save.
enum class SaveVerdict
{
    unusable,
    taken,
    replaces,
    fresh
};

SaveVerdict saveVerdictFor (const juce::String& legalName);

// The command that opens a folder in the desktop's file manager: the path is one argument, no shell.
juce::StringArray folderOpenCommand (const juce::File& folder);

// The preset field of the editor's header: category and name on a plate, a step arrow at each end, the
// library menu on a click on the name, and the save flow. Every load it makes is one "Load preset" undo step.
class PresetBar : public juce::Component,
                  public juce::SettableTooltipClient,
                  private juce::ValueTree::Listener,
                  private juce::AsyncUpdater
{
public:
    explicit PresetBar (KolvaRayProcessor& processor);
    ~PresetBar() override;

    // Asks for a name and saves the current sound under it.
    void openSaveDialog();

    // Shows a folder to the user; "Open presets folder" calls it with the folder it made.
    std::function<void (const juce::File&)> openFolder;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    int getHoverPart() const noexcept { return hoverPart; }
    juce::AlertWindow* getSaveDialog() const noexcept { return saveDialog.get(); }
    juce::AlertWindow* getMessageBox() const noexcept { return messageBox.get(); }

private:
    using WindowSlot = std::unique_ptr<juce::AlertWindow> PresetBar::*;
    using ModalResult = std::function<void (int result, const juce::String& nameText)>;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void handleAsyncUpdate() override;
    void repaintFromAnyThread();

    void step (int direction);
    void showLibraryMenu();
    void handleLibraryChoice (int result, const juce::Array<juce::File>& userFiles);
    // Loads a user preset as one undoable step, or says that it was not loaded and changes nothing.
    void loadUserFile (const juce::File& file);
    void openPresetsFolder();
    void launchFileManager (const juce::File& folder);
    void trySave (const juce::String& typedName);
    void save (const juce::String& legalName);

    // JUCE 7's stand-in for scoped message boxes: the window lives in a slot of the bar, runs modal without a
    // modal loop, and is deleted on a later turn of the message loop once it finishes (or with the bar).
    void showModal (WindowSlot slot, std::unique_ptr<juce::AlertWindow> window, ModalResult onResult);
    void showNotice (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon);

    KolvaRayProcessor& processor;
    juce::ValueTree& state;
    presets::PresetLoader loader;
    std::unique_ptr<juce::AlertWindow> saveDialog;
    std::unique_ptr<juce::AlertWindow> messageBox;
    juce::Rectangle<float> fieldArea;
    int hoverPart = 0;
    std::unique_ptr<juce::ChildProcess> fileManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace kolvaray::ui
