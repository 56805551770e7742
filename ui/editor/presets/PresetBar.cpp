/*
 * Shows the current preset's name and category, steps through the presets with two arrows, and
 * opens a library menu for loading, saving and showing the presets folder. Arrow steps and menu
 * choices both end in the loader, factory presets by index and user presets by file. The bar isn't
 * told directly about a load; it listens to the parameter state and repaints when the preset name
 * changes there. Dialogs don't block: showModal keeps each one in a member slot and continues the
 * work in a callback after the window has been deleted.
 */
#include "ui/editor/presets/PresetBar.h"

#include "presets/FactoryPresets.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

namespace kolvaray::ui
{

namespace
{
    const juce::Identifier presetNameProperty{"presetName"};

    // Shared by the layout and the hit test, so that the arrows drawn and the arrows clicked stay
    // the same width.
    constexpr float arrowWidth = 20.0f;
    constexpr float cornerRadius = 7.0f;

    // The two fixed ids follow each other; user preset ids step over both.
    constexpr int fixedIdCount = librarymenu::openFolder - librarymenu::saveAs + 1;

    juce::String quoted (const juce::String& name)
    {
        return "\"" + name + "\"";
    }

    // JUCE 7's alert window puts the keyboard focus on its first button; the name field takes it instead,
    // also when the window manager hands the focus over only after the window has opened.
    class SaveDialog : public juce::AlertWindow
    {
    public:
        SaveDialog (juce::Component* associated)
            : juce::AlertWindow ("Save preset", "Name this preset", juce::MessageBoxIconType::NoIcon, associated)
        {
        }

        // Null until addTextEditor has added the field, which happens after construction, so
        // callers check it.
        juce::TextEditor* nameField() const { return getTextEditor ("name"); }

    private:
        struct NameFieldFirst : juce::KeyboardFocusTraverser
        {
            juce::Component* getDefaultComponent (juce::Component* parent) override
            {
                // Falls back to the usual traversal while the field doesn't exist or isn't on
                // screen, as a hidden field can't take the focus.
                if (auto* dialog = dynamic_cast<SaveDialog*> (parent))
                    if (auto* field = dialog->nameField(); field != nullptr && field->isShowing())
                        return field;

                return juce::KeyboardFocusTraverser::getDefaultComponent (parent);
            }
        };

        std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override
        {
            return std::make_unique<NameFieldFirst>();
        }
    };
} // namespace

// Cuts the field from the outside in, each piece limited to the width that is left, so a narrow
// field gives empty parts and not negative ones. A field 300 wide at x 0 gives arrows at 0..20 and
// 280..300, the chevron's area at 20..284 and the text at 24..262.
PresetBarLayout layoutPresetBar (juce::Rectangle<float> field)
{
    const auto x = field.getX(), y = field.getY(), w = field.getWidth(), h = field.getHeight();
    PresetBarLayout layout;

    const auto a = juce::jmin (w, arrowWidth);
    layout.leftArrow = {x, y, a, h};

    const auto x1 = x + a, w1 = w - a;
    const auto b = juce::jmin (w1, arrowWidth);
    layout.rightArrow = {x1 + w1 - b, y, b, h};

    const auto w2 = w1 - b;
    // The chevron's area reaches 4 pixels into the right arrow's. This affects drawing only,
    // because presetBarPartAt decides clicks from the arrow width alone.
    layout.chevron = {x1, y, juce::jmax (w2 + 4.0f, 0.0f), h};

    const auto w3 = w2 - juce::jmin (w2, 14.0f);
    layout.text = {x1 + 4.0f, y, juce::jmax (w3 - 8.0f, 0.0f), h};
    return layout;
}

// Returns -1 for the left arrow, 1 for the right arrow and 0 for the middle, so an arrow's result
// serves directly as the step direction. A point outside the field also gives 0, so a caller that
// acts on 0 must check the field itself, as mouseUp does.
int presetBarPartAt (juce::Rectangle<float> field, juce::Point<float> point)
{
    if (!field.contains (point))
        return 0;

    // The left arrow is tested first and wins where the two overlap in a field narrower than 40.
    if (point.x < field.getX() + arrowWidth)
        return -1;

    return point.x > field.getRight() - arrowWidth ? 1 : 0;
}

int steppedPresetIndex (int current, int total, int direction)
{
    if (total <= 0)
        return -1;

    // With no current position in the list, forward starts at the first preset and back at the
    // last.
    if (current < 0)
        return direction < 0 ? total - 1 : 0;

    // The remainder of a negative number is negative in C++, hence the second addition: from 0
    // back in a list of 12, -1 % 12 is -1, plus 12 is 11, the last preset.
    return ((current + direction) % total + total) % total;
}

// Looks the name up among the factory rows. The Init category gives an empty string, so the bar
// draws no caption for it, and a name not in the table counts as a user preset.
juce::String presetCategoryOf (const juce::String& presetName)
{
    const auto name = presets::presetDisplayName (presetName);

    for (const auto& row : presets::getFactoryPresets())
        if (row.name == name)
            return row.category == "Init" ? juce::String() : row.category;

    return "User";
}

namespace librarymenu
{
    // Ids count up from firstUserPreset until they would reach saveAs, then jump over the two
    // fixed ids: position saveAs - firstUserPreset gets openFolder + 1. Without the jump a long
    // list would give a preset the same id as a command.
    int userPresetItemId (int position)
    {
        const auto id = firstUserPreset + position;
        return id < saveAs ? id : id + fixedIdCount;
    }

    // The exact inverse of userPresetItemId. The fixed ids and anything below firstUserPreset give
    // -1.
    int userPresetPosition (int itemId)
    {
        if (itemId >= firstUserPreset && itemId < saveAs)
            return itemId - firstUserPreset;

        if (itemId > openFolder)
            return itemId - firstUserPreset - fixedIdCount;

        return -1;
    }
} // namespace librarymenu

// Builds the menu whose ids handleLibraryChoice decodes, so the two must change together.
// Categories appear in the order in which the factory table first names them; Init rows go
// straight into the main menu, the others into a submenu each.
juce::PopupMenu buildLibraryMenu (const juce::String& currentName, const juce::Array<juce::File>& userFiles)
{
    const auto& table = presets::getFactoryPresets();
    juce::StringArray categories;

    for (const auto& row : table)
        categories.addIfNotAlreadyThere (row.category);

    juce::PopupMenu menu;

    for (const auto& category : categories)
    {
        const bool inMainMenu = category == "Init";
        const auto ticked = inMainMenu ? presets::presetDisplayName (currentName) : currentName;
        juce::PopupMenu submenu;

        // Ids are the table index plus one, because a popup menu returns 0 when it is dismissed.
        // The table must therefore stay shorter than firstUserPreset.
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i].category == category)
                (inMainMenu ? menu : submenu).addItem ((int) i + 1, table[i].name, true, table[i].name == ticked);

        if (!inMainMenu)
            menu.addSubMenu (category, submenu);
    }

    juce::PopupMenu user;

    for (int j = 0; j < userFiles.size(); ++j)
    {
        const auto name = presets::userPresetName (userFiles.getReference (j));
        user.addItem (librarymenu::userPresetItemId (j), name, true, name == currentName);
    }

    if (userFiles.isEmpty())
        user.addItem (librarymenu::noUserPresets, "(none yet - SAVE makes one)", false, false);

    menu.addSeparator();
    menu.addSubMenu ("User", user);
    menu.addSeparator();
    menu.addItem (librarymenu::saveAs, "Save as...");
    menu.addItem (librarymenu::openFolder, "Open presets folder");
    return menu;
}

// Expects a name that has already been through legalPresetName. The reserved check comes before
// the file check, so a factory name is refused even if a user file of that name exists.
SaveVerdict saveVerdictFor (const juce::String& legalName)
{
    if (presets::legalPresetName (legalName).isEmpty())
        return SaveVerdict::unusable;

    if (presets::isReservedPresetName (legalName))
        return SaveVerdict::taken;

    return presets::userPresetFile (legalName).existsAsFile() ? SaveVerdict::replaces : SaveVerdict::fresh;
}

juce::StringArray folderOpenCommand (const juce::File& folder)
{
    // The path is an argument of its own, so spaces in it need no quoting.
    return {"xdg-open", folder.getFullPathName()};
}

PresetBar::PresetBar (KolvaRayProcessor& processorToShow)
    : processor (processorToShow), state (processorToShow.parameters.state), loader (processorToShow, true)
{
    // Held as a replaceable function, so the folder can be opened in another way without starting
    // a process.
    openFolder = [this] (const juce::File& folder) { launchFileManager (folder); };
    state.addListener (this);
    setTooltip ("Presets. The arrows step through the list; click the name for the whole library by category.");
}

PresetBar::~PresetBar()
{
    // The listener goes first: a state change arriving after cancelPendingUpdate could otherwise
    // queue another update for a bar that is being destroyed.
    state.removeListener (this);
    cancelPendingUpdate();
    messageBox.reset();
    saveDialog.reset();

    // Reaps the file manager's launcher when it has finished.
    if (fileManager != nullptr)
        fileManager->isRunning();
}

void PresetBar::resized()
{
    fieldArea = getLocalBounds().toFloat();
}

void PresetBar::paint (juce::Graphics& g)
{
    const auto over = isMouseOver();
    const auto bright = juce::Colour (look::textColours::bright);
    const auto dim = juce::Colour (look::textColours::dim);

    drawButtonPlate (g, fieldArea, {over, false, true}, cornerRadius, juce::Colour (0x14FFFFFF));
    drawSheen (g, fieldArea, cornerRadius);

    const auto layout = layoutPresetBar (fieldArea);
    drawStepArrow (g, layout.leftArrow, false, hoverPart == -1 ? bright : dim);
    drawStepArrow (g, layout.rightArrow, true, hoverPart == 1 ? bright : dim);
    // hoverPart is also 0 while the mouse is elsewhere, so the chevron needs the mouse-over test
    // as well.
    drawPresetChevron (g, layout.chevron, hoverPart == 0 && over ? juce::Colour (look::textColours::text) : dim);

    // The caption and the dash are cut from the left of this area, and the name gets what remains.
    auto textArea = layout.text;
    const auto name = loader.currentPresetName();
    const auto category = presetCategoryOf (name);

    if (category.isNotEmpty())
    {
        const auto font = look::font (house::tokens::buttonCaption, 0.0f);
        const auto caption = category.toUpperCase();
        const auto width = juce::jmin (textArea.getWidth(), font.getStringWidthFloat (caption) + 4.0f);

        g.setFont (font);
        g.setColour (dim);
        g.drawText (caption, textArea.removeFromLeft (width), juce::Justification::centredLeft, true);

        g.setColour (juce::Colour (look::textColours::faint));
        g.drawText ("-", textArea.removeFromLeft (juce::jmin (12.0f, textArea.getWidth())),
                    juce::Justification::centred, false);
    }

    g.setFont (look::font (house::tokens::heading, 13.0f));
    g.setColour (bright);
    g.drawFittedText (name, textArea.toNearestInt(), juce::Justification::centredLeft, 1, 0.85f);
}

void PresetBar::mouseMove (const juce::MouseEvent& e)
{
    // Repaints only when the pointer crosses from one part to another, not on every move.
    const auto part = presetBarPartAt (fieldArea, e.position);

    if (part != hoverPart)
    {
        hoverPart = part;
        repaint();
    }
}

void PresetBar::mouseExit (const juce::MouseEvent&)
{
    hoverPart = 0;
    repaint();
}

void PresetBar::mouseUp (const juce::MouseEvent& e)
{
    // Needed because a drag can end outside the field, where the part would be 0 and the menu
    // would open. The part comes from where the button is released, not from where it was pressed.
    if (!fieldArea.contains (e.position))
        return;

    const auto part = presetBarPartAt (fieldArea, e.position);

    if (part != 0)
        step (part);
    else
        showLibraryMenu();
}

void PresetBar::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes in child trees reach this listener too, so both the tree and the property are
    // checked.
    if (tree == state && property == presetNameProperty)
        repaintFromAnyThread();
}

// JUCE calls this when the listened-to ValueTree is made to refer to other data. The name may then
// differ without any property change being reported.
void PresetBar::valueTreeRedirected (juce::ValueTree&)
{
    repaintFromAnyThread();
}

// A host may restore its state on a thread of its own.
void PresetBar::repaintFromAnyThread()
{
    // Components may only be repainted on the message thread. From elsewhere the async update
    // carries the request over, and several requests before it runs become one repaint.
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
    else
        triggerAsyncUpdate();
}

void PresetBar::handleAsyncUpdate()
{
    repaint();
}

// Steps through one list made of the factory presets followed by the user files, read afresh each
// time. With 10 factory presets and 3 files, index 12 is userFiles[2], and a step forward from
// there wraps to 0. The loader's currentIndex has to count in the same order.
void PresetBar::step (int direction)
{
    const auto userFiles = presets::listUserPresets();
    const auto factoryCount = (int) presets::getFactoryPresets().size();
    const auto index = steppedPresetIndex (loader.currentIndex(), userFiles.size() + factoryCount, direction);

    if (index < 0)
        return;

    // The load runs inside the undo session's snapshot edit, while a user file goes through the
    // loader's own one-step call.
    if (index < factoryCount)
        processor.undoSession.performSnapshotEdit ([this, index] { presets::loadFactoryPreset (loader, index); });
    else
        loadUserFile (userFiles[index - factoryCount]);
}

void PresetBar::loadUserFile (const juce::File& file)
{
    if (!loader.loadUserPresetAsOneStep (file))
        showNotice ("Preset not loaded",
                    quoted (presets::userPresetName (file)) +
                        " is not a preset this program can read. Nothing was changed.",
                    juce::MessageBoxIconType::WarningIcon);
}

void PresetBar::showLibraryMenu()
{
    const auto userFiles = presets::listUserPresets();
    auto menu = buildLibraryMenu (loader.currentPresetName(), userFiles);

    // The menu returns at once and answers later, so the callback checks that the bar still
    // exists. It carries its own copy of the file list: an id then means the file that was shown,
    // even if the folder has changed meanwhile.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [bar = juce::Component::SafePointer<PresetBar> (this), userFiles] (int result)
                        {
                            if (bar != nullptr)
                                bar->handleLibraryChoice (result, userFiles);
                        });
}

void PresetBar::handleLibraryChoice (int result, const juce::Array<juce::File>& userFiles)
{
    if (result < 1)
        return;

    // The two fixed ids are tested before the ranges, since they lie above firstUserPreset and
    // would otherwise be taken for user presets.
    if (result == librarymenu::saveAs)
    {
        openSaveDialog();
        return;
    }

    if (result == librarymenu::openFolder)
    {
        openPresetsFolder();
        return;
    }

    if (result < librarymenu::firstUserPreset)
    {
        // Takes back the one that buildLibraryMenu added: id 1 is table row 0.
        processor.undoSession.performSnapshotEdit ([this, result] { presets::loadFactoryPreset (loader, result - 1); });
        return;
    }

    const auto position = librarymenu::userPresetPosition (result);

    if (position < 0 || position >= userFiles.size())
        return;

    loadUserFile (userFiles[position]);
}

void PresetBar::openPresetsFolder()
{
    const auto folder = presets::userPresetFolder();

    // The folder may not exist before the first save, so it is created first; createDirectory also
    // succeeds when it is already there.
    if (folder.createDirectory().wasOk() && folder.isDirectory() && openFolder != nullptr)
        openFolder (folder);
}

void PresetBar::launchFileManager (const juce::File& folder)
{
    // Asking a launcher that has finished whether it runs reaps it.
    if (fileManager != nullptr)
        fileManager->isRunning();

    fileManager = std::make_unique<juce::ChildProcess>();
    // The flags 0 ask for neither standard output nor standard error, as nothing here reads them.
    fileManager->start (folderOpenCommand (folder), 0);
}

void PresetBar::openSaveDialog()
{
    auto dialog = std::make_unique<SaveDialog> (this);
    const auto current = loader.currentPresetName();

    // The editor's name "name" is the key by which nameField and showModal find it again. The
    // field starts empty for Init, since that name can't be saved.
    dialog->addTextEditor ("name", current == "Init" ? juce::String() : current, {}, false);
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Taken before the dialog is moved away. The pointer stays valid because the move hands over
    // ownership, not the window itself.
    auto* field = dialog->nameField();

    showModal (&PresetBar::saveDialog, std::move (dialog),
               [this] (int result, const juce::String& nameText)
               {
                   if (result == 1)
                       trySave (nameText);
               });

    if (field != nullptr && field->isShowing())
        field->grabKeyboardFocus();
}

// Runs after the save dialog has gone. The typed text is turned into a legal name first, and the
// verdict, the messages about a taken name and the file all use that form.
void PresetBar::trySave (const juce::String& typedName)
{
    const auto name = presets::legalPresetName (typedName);

    switch (saveVerdictFor (name))
    {
        case SaveVerdict::unusable:
            showNotice ("Name not usable",
                        typedName.trim().isEmpty()
                            ? juce::String ("Type a name for this preset.")
                            : quoted (typedName.trim()) + " can't be used as a file name. Pick another.",
                        juce::MessageBoxIconType::InfoIcon);
            return;

        case SaveVerdict::taken:
            showNotice ("Name taken",
                        name.equalsIgnoreCase ("Init") ? quoted (name) + " stands for the Default preset. Pick another."
                                                       : quoted (name) + " is a factory preset's name. Pick another.",
                        juce::MessageBoxIconType::InfoIcon);
            return;

        case SaveVerdict::replaces:
        {
            // The look and feel hands back a raw pointer that the caller owns. With two buttons
            // the first one, Replace, answers 1, and Cancel or Escape 0.
            std::unique_ptr<juce::AlertWindow> question (getLookAndFeel().createAlertWindow (
                "Replace preset", "A preset called " + quoted (name) + " already exists. Replace it?", "Replace",
                "Cancel", {}, juce::MessageBoxIconType::WarningIcon, 2, this));

            showModal (&PresetBar::messageBox, std::move (question),
                       [this, name] (int result, const juce::String&)
                       {
                           if (result == 1)
                               save (name);
                       });
            return;
        }

        case SaveVerdict::fresh:
            save (name);
            return;
    }
}

void PresetBar::save (const juce::String& legalName)
{
    // A failed write is only reported here; the typed name isn't kept for another try.
    if (!loader.saveUserPreset (legalName))
        showNotice ("Preset not saved",
                    quoted (legalName) + " could not be written to " + presets::userPresetFolder().getFullPathName() +
                        ". Check that the folder can be written to, or pick a shorter name.",
                    juce::MessageBoxIconType::WarningIcon);
}

void PresetBar::showNotice (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon)
{
    showModal (&PresetBar::messageBox,
               std::unique_ptr<juce::AlertWindow> (
                   getLookAndFeel().createAlertWindow (title, message, "OK", {}, {}, icon, 1, this)),
               nullptr);
}

// Shows a window modally without blocking. The slot says which member owns it, and a window still
// in that slot is deleted when the new one moves in. onResult may be null, and otherwise may
// capture the bar, because it runs only while the bar exists.
void PresetBar::showModal (WindowSlot slot, std::unique_ptr<juce::AlertWindow> window, ModalResult onResult)
{
    this->*slot = std::move (window);
    auto* shown = (this->*slot).get();

    const juce::Component::SafePointer<PresetBar> bar (this);
    const juce::Component::SafePointer<juce::AlertWindow> alive (shown);

    // The last argument, false, leaves deletion to the slot; if JUCE deleted the window on
    // dismissal as well, it would be deleted twice.
    shown->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [bar, alive, slot, onResult] (int result)
                                {
                                    if (bar == nullptr || alive == nullptr)
                                        return;

                                    // Read now, because the window is gone by the time onResult
                                    // runs. A window without such a field gives an empty string.
                                    const auto nameText = alive->getTextEditorContents ("name");
                                    auto* finished = alive.getComponent();

                                    // Not deleted inside its own callback; what follows may open the next one.
                                    juce::MessageManager::callAsync (
                                        [bar, finished, slot, onResult, result, nameText]
                                        {
                                            // Between dismissal and this call the bar may have
                                            // been deleted or the slot given another window. The
                                            // old pointer is only compared, never followed.
                                            if (bar == nullptr || (bar.getComponent()->*slot).get() != finished)
                                                return;

                                            (bar.getComponent()->*slot).reset();

                                            if (onResult != nullptr)
                                                onResult (result, nameText);
                                        });
                                }),
                            false);
}

} // namespace kolvaray::ui
