/*
 * Checks the preset bar from its plain functions up to the whole component. The first tests cover
 * layout, stepping, item ids and the library menu without a processor, then come name checks and
 * painting with files, and last a bar on the desktop driven by pointer and keys. The desktop tests
 * follow a preset's route: an arrow, a menu pick or the save dialog acts on the preset files, and
 * the outcome is read from the stored name, the engine tree, the undo list and the message box.
 * Dialog and menu results arrive through the message queue, so the helpers dispatch it after most
 * actions.
 */
#include "ui/editor/presets/PresetBar.h"
#include "ui/editor/presets/PresetTestHome.h"

#include "presets/FactoryPresets.h"

#include <map>
#include <set>

namespace kolvaray
{
namespace
{
    using presets::PresetLoader;
    using testing::dispatchPendingMessages;
    using testing::PresetFilesTest;

    const presets::FactoryTable& factory()
    {
        return presets::getFactoryPresets();
    }

    int factoryCount()
    {
        return (int) factory().size();
    }

    // Makes paths and no files: the menu is built from the names alone, so "/presets" need not
    // exist.
    juce::Array<juce::File> filesNamed (std::initializer_list<const char*> names)
    {
        juce::Array<juce::File> files;

        for (const char* name : names)
            files.add (juce::File ("/presets").getChildFile (juce::String (name) + ".kolvaray"));

        return files;
    }

    // One line per item: "id text", "* " before a ticked one, "(off)" after a disabled one, "> text" for a
    // submenu, "---" for a separator.
    juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;

        // Without the recursive flag the iterator lists one level, so a submenu is a single line
        // and its items are read through submenu().
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                lines.add ("---");
            else if (item.subMenu != nullptr)
                lines.add ("> " + item.text);
            else
                lines.add (juce::String (item.isTicked ? "* " : "") + juce::String (item.itemID) + " " + item.text +
                           (item.isEnabled ? "" : " (off)"));
        }

        return lines;
    }

    // The returned menu is owned by the one passed in, which must stay alive while the result is
    // used. Only the top level is searched.
    const juce::PopupMenu* submenu (const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().subMenu != nullptr && it.getItem().text == name)
                return it.getItem().subMenu.get();

        return nullptr;
    }

    // ---- Pure parts ----------------------------------------------------------------------------------------

    struct LayoutCase
    {
        float width;
        juce::Rectangle<float> left, right, chevron, text;
    };

    TEST (PresetBarModel, LayoutLeavesArrowsChevronAndText)
    {
        // The left arrow takes up to 20 first and the right arrow what is left, up to 20: a width
        // of 30 gives 20 and 10, a width of 12 gives 12 and 0. The chevron's area runs 4 into the
        // right arrow. The text starts 4 after the left arrow and is 22 narrower than the space
        // between the arrows, 364 - 22 = 342, but not less than 0.
        const LayoutCase cases[] = {
            {404.0f, {0, 0, 20, 26}, {384, 0, 20, 26}, {20, 0, 368, 26}, {24, 0, 342, 26}},
            {60.0f, {0, 0, 20, 26}, {40, 0, 20, 26}, {20, 0, 24, 26}, {24, 0, 0, 26}},
            {30.0f, {0, 0, 20, 26}, {20, 0, 10, 26}, {20, 0, 4, 26}, {24, 0, 0, 26}},
            {12.0f, {0, 0, 12, 26}, {12, 0, 0, 26}, {12, 0, 4, 26}, {16, 0, 0, 26}},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.width);
            const auto layout = ui::layoutPresetBar ({0.0f, 0.0f, c.width, 26.0f});
            EXPECT_EQ (layout.leftArrow, c.left);
            EXPECT_EQ (layout.rightArrow, c.right);
            EXPECT_EQ (layout.chevron, c.chevron);
            EXPECT_EQ (layout.text, c.text);
        }
    }

    TEST (PresetBarModel, PartsUnderThePointer)
    {
        const juce::Rectangle<float> field (0.0f, 0.0f, 404.0f, 26.0f);
        // -1 is the left arrow, 1 the right one, and 0 the name or a point outside the field. Both
        // inner edges belong to the name: x = 20 and x = 384 give 0, x = 384.5 gives 1. The right
        // and bottom edges of the field are already outside.
        const std::pair<juce::Point<float>, int> cases[] = {
            {{0, 13}, -1},     {{19.9f, 13}, -1}, {{20, 13}, 0},  {{200, 13}, 0}, {{384, 13}, 0},
            {{384.5f, 13}, 1}, {{403, 25}, 1},    {{404, 13}, 0}, {{-1, 13}, 0},  {{10, 26}, 0},
        };

        for (const auto& [point, part] : cases)
            EXPECT_EQ (ui::presetBarPartAt (field, point), part) << point.toString();
    }

    TEST (PresetBarModel, SteppingWrapsAtBothEnds)
    {
        struct Step
        {
            int current, total, direction, next;
        };

        // A current of -1 means that the name is not in the list: backwards goes to the last entry
        // and forwards to the first. Plain wrapping would turn -1 - 1 into 104 instead of 105. A
        // place beyond the end wraps as well: 110 + 1 = 111, less 106, is 5.
        const Step cases[] = {
            {1, 106, 1, 2},  {1, 106, -1, 0}, {0, 106, -1, 105}, {105, 106, 1, 0}, {-1, 106, -1, 105},
            {-1, 106, 1, 0}, {0, 1, 1, 0},    {0, 1, -1, 0},     {110, 106, 1, 5}, // the list shrank since the place
                                                                                   // was worked out
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::steppedPresetIndex (c.current, c.total, c.direction), c.next)
                << c.current << " of " << c.total << " by " << c.direction;
    }

    TEST (PresetBarModel, CategoryCaptionOfAName)
    {
        const auto drums = presets::findFactoryPreset ("Four Corners");
        // The result is used as an index below, and a name that is not found gives a negative one.
        ASSERT_GE (drums, 0);

        EXPECT_EQ (ui::presetCategoryOf ("Init"), "");
        EXPECT_EQ (ui::presetCategoryOf ("Clean"), "");
        EXPECT_EQ (ui::presetCategoryOf ("Default"), "");
        EXPECT_EQ (ui::presetCategoryOf ("Four Corners"), factory()[(size_t) drums].category);
        // The match with factory names is exact, so a different case makes it a user preset.
        EXPECT_EQ (ui::presetCategoryOf ("four corners"), "User");
        EXPECT_EQ (ui::presetCategoryOf ("Mine"), "User");
    }

    TEST (PresetBarModel, UserItemIdsStepOverTheFixedIds)
    {
        using namespace ui::librarymenu;
        // Ids run from 5000 by position until they reach 9000 and 9001, which belong to the two
        // file items. From position 4000 on they are moved up by two, so 4000 becomes 9002 and the
        // way back has to subtract those two again.
        const std::pair<int, int> cases[] = {{0, 5000},    {1, 5001},    {3999, 8999},
                                             {4000, 9002}, {4001, 9003}, {100000, 105002}};

        for (const auto& [position, id] : cases)
        {
            EXPECT_EQ (userPresetItemId (position), id) << position;
            EXPECT_EQ (userPresetPosition (id), position) << id;
        }

        // Ids of factory items, of the file items and of no item at all must not be read as a
        // position in the user list.
        for (int id : {-1, 0, 1, 104, 4999, saveAs, openFolder})
            EXPECT_EQ (userPresetPosition (id), -1) << id;
    }

    juce::StringArray nonFactoryCategories()
    {
        juce::StringArray categories;

        // Keeps the order in which the categories first appear in the table, which is also the
        // order of the submenus. The rows of the "Init" category stay out, as they sit directly at
        // the top of the menu.
        for (const auto& row : factory())
            if (row.category != "Init")
                categories.addIfNotAlreadyThere (row.category);

        return categories;
    }

    TEST (PresetBarModel, LibraryMenuHoldsTheFactoryByCategoryThenUserAndFileItems)
    {
        const auto menu = ui::buildLibraryMenu ("Init", {});
        const auto categories = nonFactoryCategories();
        ASSERT_EQ (categories.joinIntoString (","), "Drums,Bass,Vocals,Guitar,Synth & Keys,Mix Bus,Lo-Fi & "
                                                    "Character,Creative FX,Multiband,Sound Design,Bass Design");

        // "Init" is no entry of its own: with that name current, the tick goes to "Default".
        juce::StringArray expected{"1 Clean", "* 2 Default"};

        for (const auto& category : categories)
            expected.add ("> " + category);

        expected.addArray ({"---", "> User", "---", "9000 Save as...", "9001 Open presets folder"});
        EXPECT_EQ (describe (menu).joinIntoString ("\n"), expected.joinIntoString ("\n"));

        for (const auto& category : categories)
        {
            const auto* items = submenu (menu, category);
            ASSERT_NE (items, nullptr) << category;
            juce::StringArray rows;

            for (size_t i = 0; i < factory().size(); ++i)
                if (factory()[i].category == category)
                    rows.add (juce::String ((int) i + 1) + " " + factory()[i].name);

            EXPECT_EQ (describe (*items).joinIntoString ("\n"), rows.joinIntoString ("\n")) << category;
        }

        std::set<int> factoryIds;

        // Walks the submenus too. The set drops duplicates, so its size equals the table's only if
        // each id from 1 to the count occurs.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID >= 1 && it.getItem().itemID <= factoryCount())
                factoryIds.insert (it.getItem().itemID);

        EXPECT_EQ ((int) factoryIds.size(), factoryCount());

        const auto* user = submenu (menu, "User");
        ASSERT_NE (user, nullptr);
        // The placeholder is disabled, so an empty user list still has a line to show but nothing
        // to choose.
        EXPECT_EQ (describe (*user).joinIntoString ("\n"), "-1 (none yet - SAVE makes one) (off)");
    }

    TEST (PresetBarModel, UserSubmenuListsFilesInOrder)
    {
        // The menu keeps the order it is given and does no sorting of its own. "x.y" shows that
        // just the extension is cut off, not everything after the first dot.
        const auto menu = ui::buildLibraryMenu ("x.y", filesNamed ({"a b", "A", "x.y"}));
        const auto* user = submenu (menu, "User");
        ASSERT_NE (user, nullptr);
        EXPECT_EQ (describe (*user).joinIntoString ("|"), "5000 a b|5001 A|* 5002 x.y");
    }

    TEST (PresetBarModel, TicksFollowTheCurrentName)
    {
        // An empty second value means that nothing is ticked. User names are matched with regard
        // to case, so "B" does not tick the file "b".
        const std::pair<const char*, const char*> cases[] = {
            {"Init", "Default"}, {"Default", "Default"}, {"Four Corners", "Four Corners"}, {"b", "b"},
            {"B", ""},           {"four corners", ""},
        };

        for (const auto& [current, ticked] : cases)
        {
            juce::StringArray tickedItems;
            const auto menu = ui::buildLibraryMenu (current, filesNamed ({"A", "b"}));

            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                if (it.getItem().isTicked)
                    tickedItems.add (it.getItem().text);

            EXPECT_EQ (tickedItems.joinIntoString ("|"), ticked) << current;
        }
    }

    TEST (PresetBarModel, ManyUserPresetsNeverTakeTheFixedIds)
    {
        juce::Array<juce::File> files;

        // More than 4000 files are needed to carry the ids past 9000: the last one, position 4009,
        // gets 5000 + 4009 + 2 = 9011.
        for (int i = 0; i < 4010; ++i)
            files.add (juce::File ("/presets").getChildFile ("p" + juce::String (i) + ".kolvaray"));

        std::map<int, juce::String> textById;
        int reused = 0;

        const auto menu = ui::buildLibraryMenu ("Default", files);

        // Id 0 is skipped, since it does not identify an item. emplace refuses a key that is
        // already there, and that is how a reused id is counted.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID != 0 && !textById.emplace (it.getItem().itemID, it.getItem().text).second)
                ++reused;

        EXPECT_EQ (reused, 0);
        EXPECT_EQ (textById[ui::librarymenu::saveAs], "Save as...");
        EXPECT_EQ (textById[ui::librarymenu::openFolder], "Open presets folder");

        int unreachable = 0;

        // Counts misses and checks the sum once, so a broken mapping gives one failure and not
        // thousands. Looking up an id that no item has yields an empty text, which counts as a
        // miss.
        for (int i = 0; i < files.size(); ++i)
            if (textById[ui::librarymenu::userPresetItemId (i)] != "p" + juce::String (i))
                ++unreachable;

        EXPECT_EQ (unreachable, 0);
    }

    TEST (PresetBarModel, FolderOpensWithItsPathAsOneArgument)
    {
        // The path holds a space, both kinds of quote and a semicolon. As its own element of the
        // argument list it needs no quoting and must arrive unchanged.
        const juce::File folder ("/tmp/a b/it's \"here\"; rm -rf x");
        EXPECT_EQ (ui::folderOpenCommand (folder), juce::StringArray ("xdg-open", folder.getFullPathName()));
    }

    // ---- With preset files and a processor -----------------------------------------------------------------

    class PresetBarFiles : public PresetFilesTest
    {
    };

    TEST_F (PresetBarFiles, SaveVerdictOfANameUsesItsLegalFileName)
    {
        // Puts one user preset on disk, which the two "replaces" cases need.
        ASSERT_TRUE (PresetLoader (processor, true).saveUserPreset ("Mine"));

        // The verdict is given on the name as it would be stored. "De:fault" loses its colon and
        // meets the factory's "Default", " CLEAN " is trimmed and compared without case, and
        // "Mi?ne" comes down to the existing "Mine". "Default 2" is free, as only a whole name
        // counts as taken.
        const std::pair<const char*, ui::SaveVerdict> cases[] = {
            {"", ui::SaveVerdict::unusable},      {"..", ui::SaveVerdict::unusable},
            {"default", ui::SaveVerdict::taken},  {" CLEAN ", ui::SaveVerdict::taken},
            {"De:fault", ui::SaveVerdict::taken}, {"init", ui::SaveVerdict::taken},
            {"Mine", ui::SaveVerdict::replaces},  {"Mi?ne", ui::SaveVerdict::replaces},
            {"New", ui::SaveVerdict::fresh},      {"Default 2", ui::SaveVerdict::fresh},
        };

        for (const auto& [typed, verdict] : cases)
            EXPECT_EQ (ui::saveVerdictFor (presets::legalPresetName (typed)), verdict) << typed;
    }

    TEST_F (PresetBarFiles, PaintsTheNameAtTwoSizes)
    {
        ui::PresetBar bar (processor);
        PresetLoader loader (processor, true);
        ASSERT_TRUE (loader.saveUserPreset ("Mine"));
        // 180 characters, far more than the name area can hold at either width.
        const auto longName = juce::String::repeatedString ("Very long name ", 12);

        for (const auto& name : {juce::String ("Init"), juce::String ("Four Corners"), juce::String ("Mine"), longName})
        {
            // Stores the name alone, with no preset loaded: the caption depends on nothing else,
            // so the long name needs no file.
            presets::storePresetName (loader, name);

            for (int width : {404, 120})
            {
                SCOPED_TRACE (name + " at " + juce::String (width));
                bar.setSize (width, 26);
                EXPECT_FALSE (testing::isBlank (testing::paintToImage (bar)));
                EXPECT_FALSE (testing::isBlank (testing::paintToImage (bar, 2.0f)));
            }
        }
    }

    // ---- Driven through the pointer and the keyboard -------------------------------------------------------

    class PresetBarDesktop : public PresetFilesTest
    {
    protected:
        void SetUp() override
        {
            PresetFilesTest::SetUp();
            // Takes the place of the real action, so that no file manager starts and the tests can
            // see which folder was asked for.
            bar.openFolder = [this] (const juce::File& folder) { opened.push_back (folder); };
            dispatchPendingMessages();
            // Must follow the dispatch: changes still in the queue could otherwise add undo
            // entries after the clear.
            processor.undoManager.clearUndoHistory();
        }

        // 13 is half the bar's height of 26, so x alone decides which part is hit.
        void clickAt (float x)
        {
            pointer.click ({x, 13.0f});
            dispatchPendingMessages();
        }

        // In a bar 404 wide the left arrow ends at 20 and the right one starts at 384, so 10, 394
        // and 200 fall well inside the three parts.
        void clickLeft() { clickAt (10.0f); }
        void clickRight() { clickAt (394.0f); }
        void clickName() { clickAt (200.0f); }

        juce::String current() { return presetName (processor); }

        // Writes the processor's present state and also makes the name the current one, so the
        // last file saved is where the arrows start from.
        void saveFile (const juce::String& name) { ASSERT_TRUE (PresetLoader (processor, true).saveUserPreset (name)); }

        // Changes the name and leaves the sound alone, which also allows a current name that no
        // preset has.
        void setCurrent (const juce::String& name)
        {
            PresetLoader loader (processor, true);
            presets::storePresetName (loader, name);
        }

        // Key presses as the window's peer delivers them, to the component with the keyboard focus.
        static void type (juce::Component& window, const juce::String& text)
        {
            for (auto character : text)
                window.getPeer()->handleKeyPress (juce::KeyPress ((int) character, {}, character));
        }

        static void press (juce::Component& window, int keyCode)
        {
            window.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
            // A dialog closes through a queued result, so its effect can be checked only after
            // this.
            dispatchPendingMessages();
        }

        // What runs before a user's first key press arrives (the field fills its text value asynchronously);
        // the name field has the focus.
        static void openUntilTyping (juce::AlertWindow& dialog)
        {
            dispatchPendingMessages();
            auto* field = dialog.getTextEditor ("name");
            // In a helper this leaves the helper alone, not the test, so the caller carries on
            // after a failure here.
            ASSERT_NE (field, nullptr);
            EXPECT_TRUE (field->hasKeyboardFocus (false));
        }

        // As a user saves: opens the dialog, types at once and presses Return.
        void saveThroughDialog (const juce::String& name)
        {
            bar.openSaveDialog();
            auto* dialog = bar.getSaveDialog();
            ASSERT_NE (dialog, nullptr);
            openUntilTyping (*dialog);
            type (*dialog, name);
            press (*dialog, juce::KeyPress::returnKey);
        }

        // An empty title stands for no message box, so comparing with "" checks that none came up.
        juce::String messageTitle() const
        {
            return bar.getMessageBox() != nullptr ? bar.getMessageBox()->getName() : juce::String();
        }

        void dismissMessage()
        {
            ASSERT_NE (bar.getMessageBox(), nullptr);
            press (*bar.getMessageBox(), juce::KeyPress::escapeKey);
            EXPECT_EQ (bar.getMessageBox(), nullptr);
        }

        static juce::StringArray entryTexts()
        {
            juce::StringArray texts;

            for (const auto& entry : testing::shownMenuEntries())
                if (entry.text.isNotEmpty())
                    texts.add (entry.text);

            return texts;
        }

        // The order of these members matters: host and pointer refer to the bar and are destroyed
        // before it, and the processor, a member of the base class, outlives all three.
        ui::PresetBar bar{processor};
        testing::DesktopHost host{bar, 404, 26};
        testing::Pointer pointer{bar};
        std::vector<juce::File> opened;
    };

    TEST_F (PresetBarDesktop, ArrowsStepThroughTheFactoryList)
    {
        ASSERT_EQ (current(), "Default");
        clickRight();
        // "Clean" is entry 0 and "Default" entry 1, so one step to the right lands on entry 2.
        EXPECT_EQ (current(), factory()[2].name);
        clickLeft();
        EXPECT_EQ (current(), "Default");
        clickLeft();
        EXPECT_EQ (current(), "Clean");
        // From entry 0 the step wraps to the end of the whole list, which here holds nothing but
        // factory presets.
        clickLeft();
        EXPECT_EQ (current(), factory().back().name) << "no user presets: the last factory preset";
        clickRight();
        EXPECT_EQ (current(), "Clean");

        setCurrent ("Init");
        clickRight();
        EXPECT_EQ (current(), factory()[2].name) << "Init steps as Default";
    }

    TEST_F (PresetBarDesktop, ArrowsWrapOverUserPresets)
    {
        saveFile ("b user");
        saveFile ("A user");
        // The user presets follow the factory ones and are sorted without regard to case, so "A
        // user" comes before "b user" although it was saved later.
        ASSERT_EQ (current(), "A user");

        clickRight();
        EXPECT_EQ (current(), "b user");
        clickRight();
        EXPECT_EQ (current(), "Clean");
        clickLeft();
        EXPECT_EQ (current(), "b user");

        // A name found nowhere has no place in the list: left takes the last entry and right the
        // first. It is set again below because the first click has already moved on.
        setCurrent ("Gone");
        clickLeft();
        EXPECT_EQ (current(), "b user");
        setCurrent ("Gone");
        clickRight();
        EXPECT_EQ (current(), "Clean");
    }

    TEST_F (PresetBarDesktop, EachStepIsOneUndoStep)
    {
        const auto startEngine = engineXml (processor);
        // The load changes the name and the engine tree, and both are compared after undo and
        // redo, so a step that carried just one of them would fail.
        clickRight();
        const auto loadedEngine = engineXml (processor);
        ASSERT_NE (loadedEngine, startEngine);
        // Comparing the whole list checks two things: the step's title, and that there is no
        // second step.
        EXPECT_EQ (processor.undoManager.getUndoDescriptions(), juce::StringArray ("Load preset"));

        ASSERT_TRUE (processor.undoManager.undo());
        dispatchPendingMessages();
        EXPECT_EQ (current(), "Default");
        EXPECT_EQ (engineXml (processor), startEngine);

        ASSERT_TRUE (processor.undoManager.redo());
        dispatchPendingMessages();
        EXPECT_EQ (current(), factory()[2].name);
        EXPECT_EQ (engineXml (processor), loadedEngine);
    }

    TEST_F (PresetBarDesktop, UserPresetLoadIsOneUndoStep)
    {
        setPlain (processor, "reactor", 42.0f);
        saveFile ("Mine");
        clickRight(); // from the last entry round to "Clean"
        ASSERT_EQ (current(), "Clean");
        const auto cleanEngine = engineXml (processor);
        const auto cleanEye = plain (processor, "reactor");
        // The step to "Clean" was a load as well; it is cleared away so that the next one stands
        // alone.
        processor.undoManager.clearUndoHistory();

        clickLeft();
        ASSERT_EQ (current(), "Mine");
        EXPECT_FLOAT_EQ (plain (processor, "reactor"), 42.0f);
        EXPECT_EQ (processor.undoManager.getUndoDescriptions(), juce::StringArray ("Load preset"));

        ASSERT_TRUE (processor.undoManager.undo());
        dispatchPendingMessages();
        EXPECT_EQ (current(), "Clean");
        EXPECT_EQ (engineXml (processor), cleanEngine);
        // The parameter lies outside the engine tree comparison, so it is checked by itself: undo
        // has to bring back both.
        EXPECT_FLOAT_EQ (plain (processor, "reactor"), cleanEye);

        ASSERT_TRUE (processor.undoManager.redo());
        EXPECT_EQ (current(), "Mine");
        EXPECT_FLOAT_EQ (plain (processor, "reactor"), 42.0f);
    }

    TEST_F (PresetBarDesktop, HoverFollowsThePointer)
    {
        // The same part numbers as in presetBarPartAt: -1 left, 0 name, 1 right.
        const std::pair<float, int> cases[] = {{5.0f, -1}, {200.0f, 0}, {399.0f, 1}, {30.0f, 0}};

        for (const auto& [x, part] : cases)
        {
            pointer.move ({x, 13.0f});
            EXPECT_EQ (bar.getHoverPart(), part) << x;
        }

        pointer.move ({399.0f, 13.0f});
        // Below the bar, which is 26 high. Leaving it from an arrow must reset the part, or the
        // arrow would stay highlighted.
        pointer.move ({399.0f, 60.0f});
        EXPECT_EQ (bar.getHoverPart(), 0);
    }

    TEST_F (PresetBarDesktop, NameOpensTheLibraryMenu)
    {
        clickName();
        ASSERT_NE (testing::shownMenu(), nullptr);

        auto expected = juce::StringArray ({"Clean", "Default"});
        expected.addArray (nonFactoryCategories());
        expected.addArray ({"User", "Save as...", "Open presets folder"});
        EXPECT_EQ (entryTexts(), expected);

        // Goes over all entries, so it also fails if a second one is ticked.
        for (const auto& entry : testing::shownMenuEntries())
            EXPECT_EQ (entry.ticked, entry.text == "Default") << entry.text;

        // Picking a submenu's entry opens it, and the entries read next are those of the submenu.
        ASSERT_TRUE (testing::pickMenuItem ("User"));
        const auto userEntries = testing::shownMenuEntries();
        ASSERT_EQ (userEntries.size(), 1u);
        EXPECT_EQ (userEntries[0].text, "(none yet - SAVE makes one)");
        EXPECT_FALSE (userEntries[0].enabled);

        testing::dismissMenus();
        dispatchPendingMessages();
        EXPECT_EQ (current(), "Default");
        // Opening and closing the menu without a choice must not leave a step in the history.
        EXPECT_TRUE (processor.undoManager.getUndoDescriptions().isEmpty());
    }

    TEST_F (PresetBarDesktop, PickingAFactoryPresetLoadsItAsOneStep)
    {
        const auto category = factory()[(size_t) presets::findFactoryPreset ("Four Corners")].category;

        clickName();
        // A factory preset in a category takes two picks: the first opens the submenu and the
        // second loads.
        ASSERT_TRUE (testing::pickMenuItem (category));
        ASSERT_TRUE (testing::pickMenuItem ("Four Corners"));
        dispatchPendingMessages();

        EXPECT_EQ (current(), "Four Corners");
        EXPECT_EQ (processor.undoManager.getUndoDescriptions(), juce::StringArray ("Load preset"));

        clickName();
        // "Clean" sits at the top level, so one pick is enough.
        ASSERT_TRUE (testing::pickMenuItem ("Clean"));
        dispatchPendingMessages();
        EXPECT_EQ (current(), "Clean");
    }

    TEST_F (PresetBarDesktop, PickingAUserPresetLoadsIt)
    {
        setPlain (processor, "reactor", -25.0f);
        saveFile ("Mine");
        saveFile ("Other");
        // Moves the value away from the saved one, so that the -25 found at the end can only have
        // come from the file.
        setPlain (processor, "reactor", 0.0f);

        clickName();
        ASSERT_TRUE (testing::pickMenuItem ("User"));
        EXPECT_EQ (entryTexts(), juce::StringArray ({"Mine", "Other"}));
        ASSERT_TRUE (testing::pickMenuItem ("Mine"));
        dispatchPendingMessages();

        EXPECT_EQ (current(), "Mine");
        EXPECT_FLOAT_EQ (plain (processor, "reactor"), -25.0f);
        EXPECT_EQ (processor.undoManager.getUndoDescriptions(), juce::StringArray ("Load preset"));
    }

    TEST_F (PresetBarDesktop, AFileDeletedWhileTheMenuShowsLoadsNothing)
    {
        saveFile ("Vanishing");
        // Saving made "Vanishing" current; another name is needed to show that the failed load
        // does not bring it back.
        setCurrent ("Default");
        const auto engine = engineXml (processor);

        clickName();
        ASSERT_TRUE (testing::pickMenuItem ("User"));
        // The file has to go after the submenu has been built and before the pick, so that the
        // menu still offers it.
        ASSERT_TRUE (presets::userPresetFile ("Vanishing").deleteFile());
        ASSERT_TRUE (testing::pickMenuItem ("Vanishing"));
        dispatchPendingMessages();

        EXPECT_EQ (current(), "Default");
        EXPECT_EQ (engineXml (processor), engine);
        EXPECT_TRUE (processor.undoManager.getUndoDescriptions().isEmpty());
        EXPECT_EQ (messageTitle(), "Preset not loaded");
        dismissMessage();
    }

    // A file that is no state, picked from the menu or reached by an arrow, changes nothing: no sound, no name, no
    // undo step, and the undo history stays.
    TEST_F (PresetBarDesktop, AFileThatIsNoStateIsNotLoadedAndSaysSo)
    {
        // Saved first because this also creates the folder that the broken file is written into.
        saveFile ("Good");
        // The markup is never closed, so it does not parse. The name and extension are those of a
        // preset, so the file is listed like any other.
        home.presetFolder().getChildFile ("Broken.kolvaray").replaceWithText ("<PARAMS><a><a><a>");
        setPlain (processor, "reactor", 30.0f);
        // Goes through the undo manager to give the history an entry, so there is something a
        // failed load could lose.
        juce::ValueTree (processor.getEngineTree()).setProperty ("marker", 1, &processor.undoManager);
        const auto engine = engineXml (processor);
        const auto history = processor.undoManager.getUndoDescriptions();
        ASSERT_TRUE (processor.undoManager.canUndo());

        auto expectNothingChanged = [&] (const char* how)
        {
            EXPECT_EQ (messageTitle(), "Preset not loaded") << how;
            EXPECT_EQ (current(), "Good") << how;
            EXPECT_EQ (engineXml (processor), engine) << how;
            EXPECT_FLOAT_EQ (plain (processor, "reactor"), 30.0f) << how;
            EXPECT_TRUE (processor.undoManager.canUndo()) << how;
            // Compares the titles as well as canUndo(), to catch a step that was added as well as
            // one that was lost.
            EXPECT_EQ (processor.undoManager.getUndoDescriptions(), history) << how;
            // Closes the box, so that the second round cannot pass on the message of the first.
            dismissMessage();
        };

        clickLeft(); // "Broken" lists before "Good"
        expectNothingChanged ("stepped onto");

        clickName();
        ASSERT_TRUE (testing::pickMenuItem ("User"));
        ASSERT_TRUE (testing::pickMenuItem ("Broken"));
        dispatchPendingMessages();
        expectNothingChanged ("picked");
    }

    TEST_F (PresetBarDesktop, MenuOpensTheSaveDialogAndTheFolder)
    {
        clickName();
        ASSERT_TRUE (testing::pickMenuItem ("Save as..."));
        dispatchPendingMessages();
        ASSERT_NE (bar.getSaveDialog(), nullptr);
        EXPECT_EQ (bar.getSaveDialog()->getName(), "Save preset");
        // Return would save; Escape closes the dialog and leaves no file behind, which the check
        // on the folder below relies on.
        press (*bar.getSaveDialog(), juce::KeyPress::escapeKey);
        EXPECT_EQ (bar.getSaveDialog(), nullptr);

        // The folder does not exist until something needs it: opening it from the menu has to
        // create it first.
        EXPECT_FALSE (home.presetFolder().exists());
        clickName();
        ASSERT_TRUE (testing::pickMenuItem ("Open presets folder"));
        dispatchPendingMessages();
        EXPECT_TRUE (home.presetFolder().isDirectory());
        ASSERT_EQ (opened.size(), 1u);
        EXPECT_EQ (opened[0], home.presetFolder());
    }

    TEST_F (PresetBarDesktop, SaveDialogTakesTheTypedNameAndReturn)
    {
        // "Init" is not offered as a name to save under, so the field starts empty.
        setCurrent ("Init");
        bar.openSaveDialog();
        auto* dialog = bar.getSaveDialog();
        ASSERT_NE (dialog, nullptr);
        auto* field = dialog->getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        EXPECT_TRUE (field->hasKeyboardFocus (false));
        EXPECT_EQ (field->getText(), "");

        type (*dialog, "My Sound");
        press (*dialog, juce::KeyPress::returnKey);

        EXPECT_EQ (bar.getSaveDialog(), nullptr);
        // No box may follow a successful save under a new name.
        EXPECT_EQ (messageTitle(), "");
        EXPECT_TRUE (presets::userPresetFile ("My Sound").existsAsFile());
        EXPECT_EQ (current(), "My Sound");
        EXPECT_TRUE (processor.undoManager.getUndoDescriptions().isEmpty()) << "a save is no undo step";

        // Opened again, it offers the current name, selected, so that typing replaces it.
        bar.openSaveDialog();
        ASSERT_NE (bar.getSaveDialog(), nullptr);
        EXPECT_EQ (bar.getSaveDialog()->getTextEditor ("name")->getText(), "My Sound");
        // The queue has to run before typing: the field takes its value from there, and text typed
        // earlier could be mixed with it.
        openUntilTyping (*bar.getSaveDialog());
        type (*bar.getSaveDialog(), "Second");
        press (*bar.getSaveDialog(), juce::KeyPress::returnKey);
        EXPECT_EQ (current(), "Second");
        // The second save wrote a file of its own and did not rename or replace the first.
        EXPECT_EQ (listedNames(), juce::StringArray ({"My Sound", "Second"}));
    }

    TEST_F (PresetBarDesktop, CancelSavesNothing)
    {
        bar.openSaveDialog();
        ASSERT_NE (bar.getSaveDialog(), nullptr);
        openUntilTyping (*bar.getSaveDialog());
        type (*bar.getSaveDialog(), "Not this");
        press (*bar.getSaveDialog(), juce::KeyPress::escapeKey);

        EXPECT_EQ (bar.getSaveDialog(), nullptr);
        // Even the folder must not appear, so cancelling leaves the disk as it was.
        EXPECT_FALSE (home.presetFolder().exists());
        EXPECT_EQ (current(), "Default");
    }

    // The check runs on the legal file name, without regard to case, and "Init" is reserved with the factory
    // names; a name with nothing usable left, or only dots, is refused as well.
    TEST_F (PresetBarDesktop, RefusedNamesSaveNothingAndSayWhy)
    {
        const std::pair<const char*, const char*> cases[] = {
            {"default", "Name taken"},  {" CLEAN ", "Name taken"},      {"De:fault", "Name taken"},
            {"init", "Name taken"},     {"Four corners", "Name taken"}, {"..", "Name not usable"},
            {"???", "Name not usable"}, {"   ", "Name not usable"},
        };

        for (const auto& [name, title] : cases)
        {
            SCOPED_TRACE (name);
            saveThroughDialog (name);
            EXPECT_EQ (messageTitle(), title);
            // Each round needs its box closed, both to get the keyboard back and to read a fresh
            // title next time.
            dismissMessage();
        }

        EXPECT_FALSE (home.presetFolder().exists());
        EXPECT_EQ (current(), "Default");
    }

    TEST_F (PresetBarDesktop, AnExistingNameAsksBeforeReplacing)
    {
        setPlain (processor, "reactor", 10.0f);
        saveFile ("Mine");
        const auto file = presets::userPresetFile ("Mine");
        const auto original = file.loadFileAsString();
        // The sound now differs from the file, so a replaced file can be told from a kept one by
        // its text.
        setPlain (processor, "reactor", 60.0f);

        saveThroughDialog ("Mine");
        ASSERT_EQ (messageTitle(), "Replace preset");
        // Escape means no: the text on disk has to be the same as before.
        press (*bar.getMessageBox(), juce::KeyPress::escapeKey);
        EXPECT_EQ (bar.getMessageBox(), nullptr);
        EXPECT_EQ (file.loadFileAsString(), original);

        saveThroughDialog ("Mine");
        ASSERT_EQ (messageTitle(), "Replace preset");
        press (*bar.getMessageBox(), juce::KeyPress::returnKey);
        EXPECT_EQ (bar.getMessageBox(), nullptr);
        EXPECT_NE (file.loadFileAsString(), original);

        // A second processor loads the file, so the 60 is read from disk and not from the state
        // that was just saved.
        KolvaRayProcessor other;
        ASSERT_TRUE (PresetLoader (other, false).loadUserPreset (file));
        EXPECT_FLOAT_EQ (plain (other, "reactor"), 60.0f);
    }

    TEST_F (PresetBarDesktop, FailedWriteShowsAMessageAndKeepsTheName)
    {
        ASSERT_TRUE (home.presetFolder().getParentDirectory().createDirectory().wasOk());
        // An ordinary file now occupies the folder's path, so the folder cannot be made and the
        // write has to fail, whatever the user's file permissions are.
        ASSERT_TRUE (home.presetFolder().replaceWithText ("a file where the folder belongs"));

        saveThroughDialog ("Blocked");
        EXPECT_EQ (messageTitle(), "Preset not saved");
        // The name changes only once the file is written; a failure must leave the old one.
        EXPECT_EQ (current(), "Default");
        dismissMessage();
    }

    // The dialogs go with the bar; results that arrive later are dropped.
    TEST_F (PresetBarDesktop, BarGoesWhileItsDialogsShow)
    {
        // The first name leaves no message box, the second does, so the bar is destroyed once with
        // the dialog alone and once with both windows up.
        for (const char* name : {"Too late", "Clean"})
        {
            SCOPED_TRACE (name);
            // A window of its own, which goes with the bar.
            auto other = std::make_unique<ui::PresetBar> (processor);
            other->setBounds (0, 40, 404, 26);
            other->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            other->setVisible (true);

            other->openSaveDialog();
            ASSERT_NE (other->getSaveDialog(), nullptr);
            openUntilTyping (*other->getSaveDialog());
            type (*other->getSaveDialog(), name);
            press (*other->getSaveDialog(), juce::KeyPress::returnKey);

            // "Too late" is saved at once; "Clean" leaves a message box up.
            juce::Component::SafePointer<juce::Component> box (other->getMessageBox());
            // A SafePointer turns null when its component is deleted, which is how the checks
            // after the reset can tell that the windows are gone.
            EXPECT_EQ (box != nullptr, juce::String (name) == "Clean");

            other->openSaveDialog();
            ASSERT_NE (other->getSaveDialog(), nullptr);
            openUntilTyping (*other->getSaveDialog());
            juce::Component::SafePointer<juce::Component> dialog (other->getSaveDialog());
            type (*dialog, "Never");
            // Uses the peer directly, because press() would dispatch the queue and complete the
            // save before the bar goes.
            dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)); // its click is queued

            // From here on the queued result has no bar to return to. The dispatch further down
            // delivers it, and "Never" must still not be written.
            other.reset();
            EXPECT_EQ (dialog, nullptr);
            EXPECT_EQ (box, nullptr);
            dispatchPendingMessages();
            EXPECT_FALSE (presets::userPresetFile ("Never").exists());
        }

        // One file is left after both rounds: "Clean" was refused and both "Never" saves were
        // dropped.
        EXPECT_EQ (listedNames(), juce::StringArray ("Too late"));
    }

} // namespace
} // namespace kolvaray
