/*
 * Tests the add menu on two levels. The first tests call its parts directly: the catalogue, the
 * built menu, type-ahead, sizes, painting and glyphs. The later ones open the menu in a hosted
 * window and drive it with keys and a pointer. Both levels are held against the same
 * expectedCatalogue table, so the menu's sections and order are written down there once. In the
 * window tests a pick reaches the fixture's chosen list through a callback, and it arrives only
 * after pending messages have been dispatched. The look's hoveredId shows which entry is
 * highlighted in between.
 */
#include "ui/engine/chain/AddMenu.h"
#include "ui/engine/chain/ComponentGlyph.h"

#include "engine/model/ModuleTypes.h"
#include "ui/UiHarness.h"

#include <optional>
#include <set>

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::isBlank;
    using testing::paintToImage;

    // Order matters in both levels: sections and entries are compared by index, and the window
    // test builds its expected row list by walking this table. A new kind has to be added here and
    // also in the joined strings of the flat list and menu tests.
    const std::vector<std::pair<const char*, std::vector<const char*>>> expectedCatalogue{
        {"DRIVE", {"AMP", "CLIP", "DISTORT"}},
        {"DYNAMICS", {"COMP", "GATE", "LIMITER", "OTT", "TRANSIENT"}},
        {"TONE", {"EQ", "FILTER", "PHASER"}},
        {"SPACE", {"DELAY", "REVERB", "SPREADER", "WIDTH"}},
        {"UTILITY", {"UTILITY"}},
    };

    // Gives the position of a kind in the flat list, or -1 if it is missing. The type-ahead cases
    // also use -1 for "nothing highlighted yet", so a missing kind would act as a start from the
    // top rather than as an error.
    int indexOfKind (const std::vector<ui::addmenu::Entry>& entries, int kind)
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].kind == kind)
                return (int) i;

        return -1;
    }

    class AddMenu : public testing::UiTest
    {
    };

    TEST_F (AddMenu, CatalogueListsEveryKindOnceInItsSection)
    {
        const auto categories = ui::addmenu::catalogue();
        // Fatal, because the loop below indexes expectedCatalogue with the catalogue's own counter
        // and a longer catalogue would read past the table's end. The entry count inside the loop
        // is fatal for the same reason.
        ASSERT_EQ (categories.size(), expectedCatalogue.size());
        std::set<int> kinds;

        for (size_t c = 0; c < categories.size(); ++c)
        {
            EXPECT_EQ (categories[c].name, expectedCatalogue[c].first);
            ASSERT_EQ (categories[c].entries.size(), expectedCatalogue[c].second.size()) << categories[c].name;

            for (size_t e = 0; e < categories[c].entries.size(); ++e)
            {
                const auto& entry = categories[c].entries[e];
                EXPECT_EQ (entry.name, expectedCatalogue[c].second[e]);
                EXPECT_EQ (entry.name, juce::String (getModuleTypeInfo (entry.kind).name)) << entry.kind;
                // insert() reports false in second when the kind is already in the set, so a kind
                // listed in two sections fails here with its name.
                EXPECT_TRUE (kinds.insert (entry.kind).second) << entry.name << " listed twice";
            }
        }

        // The set holds distinct integers. If there are N of them, the smallest is 1 and the
        // largest is N, they must be exactly 1 to N, so no kind is missing and none is out of
        // range.
        EXPECT_EQ (kinds.size(), (size_t) kNumModuleTypes);
        EXPECT_EQ (*kinds.begin(), 1);
        EXPECT_EQ (*kinds.rbegin(), kNumModuleTypes);

        // The flat list has to run in the menu's reading order, section by section, because
        // type-ahead positions and step counts are indices into it.
        juce::StringArray flat;

        for (const auto& entry : ui::addmenu::flatEntries())
            flat.add (entry.name);

        EXPECT_EQ (flat.joinIntoString (","), "AMP,CLIP,DISTORT,COMP,GATE,LIMITER,OTT,TRANSIENT,EQ,FILTER,PHASER,"
                                              "DELAY,REVERB,SPREADER,WIDTH,UTILITY");
    }

    TEST_F (AddMenu, MenuHasAHeaderPerSectionAndBreaksTheColumnAfterDynamics)
    {
        ui::Palette palette;
        // The look is handed the palette's address, so the palette is declared first and is
        // destroyed after it.
        ui::addmenu::MenuLook look (&palette);
        const auto menu = ui::addmenu::buildMenu (look);

        juce::StringArray shown, breaks;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSectionHeader)
            {
                shown.add ("[" + item.text + "]");
            }
            else
            {
                shown.add (item.text);
                // The item ID is the kind itself, which makes the menu's result directly usable as
                // a kind. JUCE reports 0 for a dismissed menu, and that stays free because kinds
                // start at 1.
                EXPECT_EQ (juce::String (getModuleTypeInfo (item.itemID).name), item.text);
                EXPECT_TRUE (item.isEnabled);
                EXPECT_FALSE (item.isTicked);
            }

            // JUCE keeps a column break as a flag on the item before it. The break in front of
            // TONE therefore shows up on TRANSIENT, the last entry of DYNAMICS.
            if (item.shouldBreakAfter)
                breaks.add (item.text);
        }

        EXPECT_EQ (shown.joinIntoString (","),
                   "[DRIVE],AMP,CLIP,DISTORT,[DYNAMICS],COMP,GATE,LIMITER,OTT,TRANSIENT,[TONE],EQ,FILTER,PHASER,"
                   "[SPACE],DELAY,REVERB,SPREADER,WIDTH,[UTILITY],UTILITY");
        EXPECT_EQ (breaks, juce::StringArray ("TRANSIENT"));
    }

    TEST_F (AddMenu, TypeAheadCyclesThroughTheEntriesOfALetter)
    {
        const auto entries = ui::addmenu::flatEntries();
        const auto at = [&] (int kind) { return indexOfKind (entries, kind); };

        // Steps count forward from the start position and wrap at the 16 entries. From -1, 't'
        // reaches TRANSIENT at index 7 after 8 steps. From DELAY at 11, 'D' wraps to DISTORT at 2:
        // 16 - 11 + 2 = 7. The starting entry is tried last, so a letter with a single entry takes
        // the full 16.
        const struct
        {
            int position;
            juce::juce_wchar letter;
            int expectedKind; // 0: the letter is not used
            int steps;
        } cases[] = {
            {-1, 't', ModuleType::transient, 8},
            {at (ModuleType::transient), 't', ModuleType::transient, 16}, // the only T: round the whole menu
            {-1, 'd', ModuleType::distort, 3},
            {at (ModuleType::distort), 'd', ModuleType::delay, 9},
            {at (ModuleType::delay), 'D', ModuleType::distort, 7},
            {at (ModuleType::eq), 's', ModuleType::spreader, 5},
            {at (ModuleType::utility), 'a', ModuleType::amp, 1},
            {at (ModuleType::comp), 'c', ModuleType::clip, 14},
            {-1, 'x', 0, 0},
            {-1, '5', 0, 0},
            {-1, ' ', 0, 0},
        };

        for (const auto& c : cases)
        {
            const auto move = ui::addmenu::typeAheadMove (entries, c.position, c.letter);
            // A letter without an entry gives a negative index, which must not be used as a
            // subscript. It is mapped to 0, a number no kind has.
            const auto shownKind = move.index < 0 ? 0 : entries[(size_t) move.index].kind;
            EXPECT_EQ (shownKind, c.expectedKind) << "from " << c.position << " by " << (char) c.letter;
            EXPECT_EQ (move.steps, c.steps) << "from " << c.position << " by " << (char) c.letter;
        }

        // With no entries there is nothing to wrap round, so the search has to answer -1 even for
        // a letter that the real menu knows.
        EXPECT_EQ (ui::addmenu::typeAheadMove ({}, -1, 'a').index, -1);
    }

    TEST_F (AddMenu, ItemsAndHeadersTakeTheirSizes)
    {
        // Sizes are asked for without a palette: these calls have to work on a look that was given
        // null.
        ui::addmenu::MenuLook look (nullptr);
        const juce::PopupMenu::Options options;
        int w = 0, h = 0;

        // "EQ" is short enough to get the minimum width of 132, while the height is the standard
        // height passed in.
        look.getIdealPopupMenuItemSizeWithOptions ("EQ", false, 28, w, h, options);
        EXPECT_EQ (w, 132);
        EXPECT_EQ (h, 28);

        look.getIdealPopupMenuItemSizeWithOptions (juce::String::repeatedString ("TRANSIENT", 4), false, 28, w, h,
                                                   options);
        EXPECT_GT (w, 132) << "a long name widens the column";
        EXPECT_EQ (h, 28);

        // The separator case: the text is empty, and the answer is a fixed 40 by 9 whatever
        // standard height is passed.
        look.getIdealPopupMenuItemSizeWithOptions ({}, true, 28, w, h, options);
        EXPECT_EQ (w, 40);
        EXPECT_EQ (h, 9);

        // JUCE 7's header item asks with a standard height of -1, then grows the answer by a half of its height
        // and a quarter of its width.
        for (const auto* name : {"DRIVE", "DYNAMICS", "TONE", "SPACE", "UTILITY"})
        {
            const auto wanted = ui::addmenu::MenuLook::sectionHeaderSize (name);
            EXPECT_EQ (wanted.y, 28);
            EXPECT_GT (wanted.x, 44);

            look.getIdealPopupMenuItemSizeWithOptions (name, false, -1, w, h, options);
            // Integer division leaves one height that fits: the look must answer 19, since 19 + 9
            // = 28, while 18 grows to 27 and 20 to 30.
            EXPECT_EQ (h + h / 2, 28) << name;
            // Growing by a quarter in integers skips some widths. For a wanted 49, an answer of 39
            // grows to 48 and 40 grows to 50, so one pixel too many is accepted but a narrower
            // header is not.
            EXPECT_GE (w + w / 4, wanted.x) << name;
            EXPECT_LE (w + w / 4, wanted.x + 1) << name;
        }

        EXPECT_EQ (look.getPopupMenuBorderSizeWithOptions (options), 6);
        EXPECT_EQ (look.getPopupMenuColumnSeparatorWidthWithOptions (options), 9);
    }

    TEST_F (AddMenu, PaintingAHighlightedItemRecordsItAsHovered)
    {
        ui::Palette palette;
        ui::addmenu::MenuLook look (&palette);
        const juce::PopupMenu::Options options;

        juce::PopupMenu::Item item ("REVERB");
        item.itemID = ModuleType::reverb;

        const auto plain =
            paintToImage (160, 28,
                          [&] (juce::Graphics& g) {
                              look.drawPopupMenuItemWithOptions (g, {0, 0, 160, 28}, false, item, options);
                          });
        EXPECT_FALSE (isBlank (plain));
        // Painting without the highlight must leave hoveredId at its initial 0; the next paint
        // differs only in the highlight flag.
        EXPECT_EQ (look.hoveredId, 0);

        const auto lit = paintToImage (160, 28,
                                       [&] (juce::Graphics& g) {
                                           look.drawPopupMenuItemWithOptions (g, {0, 0, 160, 28}, true, item, options);
                                       });
        EXPECT_FALSE (isBlank (lit));
        EXPECT_EQ (look.hoveredId, ModuleType::reverb);

        // The item also changes its kind here, so that a wrongly recorded hover would show as EQ
        // instead of hiding behind the REVERB already stored. The image is dropped because the
        // paint is done for its effect on hoveredId.
        item.isEnabled = false;
        item.itemID = ModuleType::eq;
        paintToImage (160, 28,
                      [&] (juce::Graphics& g) {
                          look.drawPopupMenuItemWithOptions (g, {0, 0, 160, 28}, true, item, options);
                      });
        EXPECT_EQ (look.hoveredId, ModuleType::reverb) << "a disabled item is never the highlighted one";

        EXPECT_FALSE (isBlank (
            paintToImage (160, 28,
                          [&] (juce::Graphics& g) {
                              look.drawPopupMenuSectionHeaderWithOptions (g, {0, 0, 160, 28}, "SPACE", options);
                          })));
        EXPECT_FALSE (isBlank (paintToImage (
            300, 200, [&] (juce::Graphics& g) { look.drawPopupMenuBackgroundWithOptions (g, 300, 200, options); })));
    }

    // Counts the separate strokes of a path by their start elements. Lines, curves and closing
    // elements add nothing.
    int countSubPaths (const juce::Path& path)
    {
        int count = 0;

        for (juce::Path::Iterator it (path); it.next();)
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                ++count;

        return count;
    }

    TEST_F (AddMenu, EveryKindHasAGlyphInsideItsBox)
    {
        // The box lies off the origin and is wider than high, so a glyph that ignores the box's
        // position or takes it for a square leaves the bounds. The 50 by 28 image below holds the
        // whole box with a margin.
        const juce::Rectangle<float> box (10.0f, 4.0f, 30.0f, 20.0f);

        for (int kind = 1; kind <= kNumModuleTypes; ++kind)
        {
            const auto glyph = ui::addmenu::componentGlyph (kind, box);
            ASSERT_FALSE (glyph.isEmpty()) << kind;
            // The box is widened by 0.01 to allow for float rounding. The bounds are those of the
            // path itself, without the width of the stroke.
            EXPECT_TRUE (box.expanded (0.01f).contains (glyph.getBounds()))
                << kind << " " << glyph.getBounds().toString();

            const auto image = paintToImage (50, 28,
                                             [&] (juce::Graphics& g)
                                             {
                                                 g.setColour (juce::Colours::white);
                                                 g.strokePath (glyph, juce::PathStrokeType (1.3f));
                                             });
            EXPECT_FALSE (isBlank (image)) << getModuleTypeInfo (kind).name;
        }

        // Numbers on both sides of the valid range give an empty path. 17 is the first one past
        // the current 16 kinds and has to move when a kind is added.
        for (const int kind : {0, -1, 17, 100})
            EXPECT_TRUE (ui::addmenu::componentGlyph (kind, box).isEmpty()) << kind;

        // The glyph depends on the box height, and the limit is inclusive: at 20 it has all six
        // sub paths, at 19.5 it drops to two.
        EXPECT_EQ (countSubPaths (ui::addmenu::componentGlyph (ModuleType::utility, {0, 0, 30, 20})), 6);
        EXPECT_EQ (countSubPaths (ui::addmenu::componentGlyph (ModuleType::utility, {0, 0, 30, 19.5f})), 2)
            << "one fader below 20 px";
        EXPECT_EQ (countSubPaths (ui::addmenu::componentGlyph (ModuleType::reverb, box)), 6);
    }

    // The add menu opened against a button in a window, driven as a user does: pointer, letters and Return.
    class AddMenuDesktop : public testing::UiTest
    {
    protected:
        // Declared in order of dependence, since members are destroyed in reverse: the look is
        // given the palette's address, and the window in host shows target.
        ui::Palette palette;
        ui::addmenu::MenuLook look{&palette};
        juce::Component target;
        std::optional<DesktopHost> host;
        // A list rather than a single value, so that a pick reported twice fails the comparison.
        std::vector<int> chosen;

        // The window comes first because the menu is opened against target. If the menu does not
        // appear, the fatal check keeps the test body from running, but TearDown still runs.
        void SetUp() override
        {
            host.emplace (target, 120, 40);
            ui::addmenu::openAddMenu (target, look, [this] (int kind) { chosen.push_back (kind); });
            ASSERT_NE (testing::shownMenu(), nullptr);
        }

        // The order matters: menus are closed and their pending results delivered while the
        // window, the look and the callback's fixture still exist; only then does the window go.
        void TearDown() override
        {
            testing::dismissMenus();
            testing::dispatchPendingMessages();
            host.reset();
        }

        // A key as the window system hands it to the focused window, which the open menu takes over.
        bool type (const juce::KeyPress& key) { return host->window().getPeer()->handleKeyPress (key); }
        // The letter serves as both key code and typed character. The result tells whether the key
        // was taken; false means it was left unhandled.
        bool type (char letter, juce::ModifierKeys mods = {}) { return type (juce::KeyPress (letter, mods, letter)); }

        // Return picks the highlighted entry, but the result travels by message, so chosen would
        // still be empty without the dispatch.
        void pressReturn()
        {
            type (juce::KeyPress (juce::KeyPress::returnKey));
            testing::dispatchPendingMessages();
        }

        // The menu's row showing this text: an item, or a section header.
        juce::Component* row (const juce::String& text)
        {
            testing::shownMenuEntries(); // makes the items accessible

            return testing::findComponent (*testing::shownMenu(),
                                           [&] (juce::Component& c)
                                           {
                                               if (c.getName() == text && c.getParentComponent() != nullptr &&
                                                   c.getParentComponent() != testing::shownMenu())
                                                   return true; // a header's own component inside its row

                                               // Items are recognised by their accessibility title,
                                               // which needs a handler to be there. Restricting
                                               // this branch to direct children of the menu keeps a
                                               // nested component with the same title from being
                                               // taken for a row.
                                               auto* handler = c.getAccessibilityHandler();
                                               return c.getParentComponent() == testing::shownMenu() &&
                                                      handler != nullptr && handler->getTitle() == text;
                                           });
        }

        // Bounds of the whole row in the menu's coordinates, or an empty rectangle if no row shows
        // the text. For a header, row() can return the component inside, so the loop climbs to the
        // menu's direct child; otherwise headers and items could not be compared.
        juce::Rectangle<int> rowBounds (const juce::String& text)
        {
            auto* c = row (text);

            if (c == nullptr)
                return {};

            while (c->getParentComponent() != testing::shownMenu())
                c = c->getParentComponent();

            return c->getBounds();
        }
    };

    TEST_F (AddMenuDesktop, ShowsTwoColumnsOfSectionsWithEveryKind)
    {
        // The harness lists the headers too, as rows that cannot be picked.
        juce::StringArray texts, expected;

        // Brackets mark the rows that cannot be picked, which also keeps the UTILITY header apart
        // from the UTILITY entry.
        for (const auto& entry : testing::shownMenuEntries())
            texts.add (entry.enabled ? entry.text : "[" + entry.text + "]");

        for (const auto& [section, names] : expectedCatalogue)
        {
            expected.add ("[" + juce::String (section) + "]");

            for (const auto* name : names)
                expected.add (name);
        }

        EXPECT_EQ (texts, expected);

        const auto left = rowBounds ("DRIVE").getX();
        const auto right = rowBounds ("TONE").getX();
        EXPECT_GT (right, left + 100);

        for (const auto& [section, names] : expectedCatalogue)
        {
            const auto header = rowBounds (section);
            ASSERT_FALSE (header.isEmpty()) << section;
            EXPECT_EQ (header.getHeight(), 28) << section;
            const bool inRightColumn = juce::String (section) == "TONE" || juce::String (section) == "SPACE" ||
                                       juce::String (section) == "UTILITY";
            EXPECT_EQ (header.getX(), inRightColumn ? right : left) << section;

            // Running bottom edge of the column. Each item must start exactly where the row above
            // ended: with DRIVE at y, AMP is at y + 28, CLIP at y + 56 and DISTORT at y + 84.
            auto below = header.getBottom();

            for (const auto* name : names)
            {
                // UTILITY is both a section and its only entry: the entry is the row below the header.
                const auto item = juce::String (name) == section ? header.translated (0, 28) : rowBounds (name);
                EXPECT_EQ (item.getX(), header.getX()) << name;
                EXPECT_EQ (item.getY(), below) << name;
                EXPECT_EQ (item.getHeight(), 28) << name;
                below = item.getBottom();
            }
        }

        EXPECT_EQ (rowBounds ("DRIVE").getY(), rowBounds ("TONE").getY()) << "both columns start at the top";
    }

    TEST_F (AddMenuDesktop, PickingAnEntryReportsItsKindOnce)
    {
        ASSERT_TRUE (testing::pickMenuItem ("REVERB"));
        testing::dispatchPendingMessages();
        EXPECT_EQ (chosen, std::vector<int> ({ModuleType::reverb}));
        EXPECT_EQ (testing::shownMenu(), nullptr);
    }

    TEST_F (AddMenuDesktop, DismissingReportsNothing)
    {
        type (juce::KeyPress (juce::KeyPress::escapeKey));
        testing::dispatchPendingMessages();
        EXPECT_EQ (testing::shownMenu(), nullptr);
        // A dismissed menu must not come through as a pick of kind 0.
        EXPECT_TRUE (chosen.empty());
    }

    TEST_F (AddMenuDesktop, TypingALetterTwiceMovesToItsSecondEntry)
    {
        // The first 'd' searches from no highlight and lands on DISTORT; the second goes on from
        // there to DELAY. hoveredId follows at once, without a dispatch or a repaint.
        EXPECT_TRUE (type ('d'));
        EXPECT_EQ (look.hoveredId, ModuleType::distort);
        EXPECT_TRUE (type ('d'));
        EXPECT_EQ (look.hoveredId, ModuleType::delay);
        pressReturn();
        EXPECT_EQ (chosen, std::vector<int> ({ModuleType::delay}));
    }

    TEST_F (AddMenuDesktop, TheOnlyEntryOfALetterStaysHighlighted)
    {
        EXPECT_TRUE (type ('t'));
        // The second letter, in upper case, goes once round the menu and ends on TRANSIENT again,
        // so Return must still find it highlighted.
        EXPECT_TRUE (type ('T'));
        pressReturn();
        EXPECT_EQ (chosen, std::vector<int> ({ModuleType::transient}));
    }

    TEST_F (AddMenuDesktop, LettersOfNoEntryAndModifiedLettersAreLeftToTheMenu)
    {
        // GATE is highlighted first so that a rejected key that moved the highlight would show in
        // the final pick. 'd' is used with the modifiers because it has entries when typed alone.
        EXPECT_TRUE (type ('g'));
        EXPECT_FALSE (type ('x'));
        EXPECT_FALSE (type ('7'));
        EXPECT_FALSE (type ('d', juce::ModifierKeys::ctrlModifier));
        EXPECT_FALSE (type ('d', juce::ModifierKeys::altModifier));
        pressReturn();
        EXPECT_EQ (chosen, std::vector<int> ({ModuleType::gate})) << "the highlight stayed on GATE";
    }

    TEST_F (AddMenuDesktop, TypeAheadSearchesOnFromTheEntryThePointerHighlighted)
    {
        auto* eq = row ("EQ");
        ASSERT_NE (eq, nullptr);

        testing::Pointer pointer (*eq);
        pointer.move (eq->getLocalBounds().getCentre().toFloat());
        pointer.move (eq->getLocalBounds().getCentre().toFloat() + juce::Point<float> (2.0f, 0.0f));
        // hoveredId is recorded while a highlighted item is painted, so the check below needs this
        // paint to happen after the pointer has moved.
        paintToImage (*testing::shownMenu()); // the repaint that follows the pointer

        ASSERT_EQ (look.hoveredId, ModuleType::eq);
        EXPECT_TRUE (type ('s'));
        pressReturn();
        EXPECT_EQ (chosen, std::vector<int> ({ModuleType::spreader}));
    }

    TEST_F (AddMenuDesktop, TheOpenMenuPaints)
    {
        auto* menu = testing::shownMenu();
        EXPECT_FALSE (isBlank (paintToImage (*menu)));
        // Two columns of at least the minimum item width of 132, plus the menu's borders.
        EXPECT_GT (menu->getWidth(), 2 * 132);
    }

} // namespace
} // namespace kolvaray
