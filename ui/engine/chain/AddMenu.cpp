/*
 * Builds the module menu from one table and adds first-letter selection to the open pop-up. The
 * table sets the order of both the menu items and the flat entry list, and type-ahead relies on
 * that match: a distance in the list is replayed as the same number of down keys in the menu.
 * openAddMenu shows the menu first and then attaches a MenuTypeAhead to its window. The look's
 * hoveredId is shared between the look and the type-ahead, so mouse and keyboard continue from the
 * same entry.
 */
#include "ui/engine/chain/AddMenu.h"

#include "engine/model/ModuleTypes.h"

#include <cwctype>
#include <memory>

namespace kolvaray::ui::addmenu
{

namespace
{
    struct CategoryRow
    {
        const char* name;
        std::vector<int> kinds;
    };

    // The sections in menu order; TONE starts the second column.
    const std::vector<CategoryRow>& categoryRows()
    {
        // A kind's value doubles as its menu item id, and openAddMenu passes on only results from
        // 1 to kNumModuleTypes. A new kind needs a row entry here to appear in the menu.
        static const std::vector<CategoryRow> rows{
            {"DRIVE", {ModuleType::amp, ModuleType::clip, ModuleType::distort}},
            {"DYNAMICS",
             {ModuleType::comp, ModuleType::gate, ModuleType::limiter, ModuleType::ott, ModuleType::transient}},
            {"TONE", {ModuleType::eq, ModuleType::filter, ModuleType::phaser}},
            {"SPACE", {ModuleType::delay, ModuleType::reverb, ModuleType::spreader, ModuleType::width}},
            {"UTILITY", {ModuleType::utility}},
        };

        return rows;
    }

    // An index into categoryRows, so it has to follow TONE if sections are added or moved before
    // it.
    constexpr int secondColumnCategory = 2;
} // namespace

std::vector<Category> catalogue()
{
    std::vector<Category> categories;

    for (const auto& row : categoryRows())
    {
        Category category{row.name, {}};

        for (const auto kind : row.kinds)
            category.entries.push_back ({kind, getModuleTypeInfo (kind).name});

        categories.push_back (std::move (category));
    }

    return categories;
}

// Flattened from the catalogue instead of kept as a second list, so its order cannot drift from
// the menu's.
std::vector<Entry> flatEntries()
{
    std::vector<Entry> entries;

    for (const auto& category : catalogue())
        entries.insert (entries.end(), category.entries.begin(), category.entries.end());

    return entries;
}

juce::PopupMenu buildMenu (MenuLook& look)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);

    const auto categories = catalogue();

    for (size_t i = 0; i < categories.size(); ++i)
    {
        if ((int) i == secondColumnCategory && menu.getNumItems() > 0)
            menu.addColumnBreak();

        menu.addSectionHeader (categories[i].name);

        for (const auto& entry : categories[i].entries)
            menu.addItem (entry.kind, entry.name, true, false);
    }

    return menu;
}

TypeAheadMove typeAheadMove (const std::vector<Entry>& entries, int position, juce::juce_wchar letter)
{
    // Upper-cased on both sides, so "a" and "A" find the same entries.
    const auto wanted = (juce::juce_wchar) std::towupper ((std::wint_t) letter);
    const int n = (int) entries.size();

    if (!std::iswalpha ((std::wint_t) wanted) || n < 1)
        return {};

    // Starts one past the current entry and runs to n inclusive, so the current entry is tried
    // last. With 16 entries, position 15 and step 1 wrap to index 0, and a sole match that is
    // already highlighted returns itself after 16 steps.
    for (int step = 1; step <= n; ++step)
    {
        const int j = ((position + step) % n + n) % n;

        if (entries[(size_t) j].name.toUpperCase()[0] == wanted)
            return {j, step};
    }

    return {};
}

MenuTypeAhead::MenuTypeAhead (MenuLook& lookInUse) : look (lookInUse), entries (flatEntries()) {}

bool MenuTypeAhead::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();

    // Returning false leaves the key unhandled, so shortcuts with Ctrl or Alt are not taken for
    // letters.
    if (mods.isCtrlDown() || mods.isAltDown() || menuWindow == nullptr)
        return false;

    auto c = key.getTextCharacter();

    // Some key presses carry no text character; their key code stands in for it.
    if (c == 0)
        c = (juce::juce_wchar) key.getKeyCode();

    // The mouse may have moved the highlight since the last letter: search on from where it is now.
    if (look.hoveredId != lastHoveredId)
    {
        lastHoveredId = look.hoveredId;
        // Stays -1 when the hovered id belongs to no entry, which makes the search begin at the
        // top.
        position = -1;

        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].kind == lastHoveredId)
                position = (int) i;
    }

    const auto move = typeAheadMove (entries, position, c);

    if (move.index < 0)
        return false;

    // The menu's own down key skips the section headers and wraps, so it lands on the entry itself.
    for (int i = 0; i < move.steps && menuWindow != nullptr; ++i)
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    position = move.index;
    // Both ids are set to the new entry, so the next letter sees no mouse movement and goes on
    // from here.
    look.hoveredId = entries[(size_t) move.index].kind;
    lastHoveredId = look.hoveredId;
    return true;
}

void openAddMenu (juce::Component& target, MenuLook& look, std::function<void (int)> onChosen)
{
    // The window does not own its key listeners. The menu callback holds this shared pointer and
    // so keeps the listener alive while the menu is open.
    auto typeAhead = std::make_shared<MenuTypeAhead> (look);
    auto menu = buildMenu (look);
    const auto options =
        juce::PopupMenu::Options().withTargetComponent (&target).withStandardItemHeight (MenuLook::itemHeight);

    menu.showMenuAsync (options,
                        [typeAhead, onChosen = std::move (onChosen)] (int result)
                        {
                            // Detached before the callback releases the listener; the window may
                            // already be gone, in which case there is nothing to detach.
                            if (auto* window = typeAhead->menuWindow.getComponent())
                                window->removeKeyListener (typeAhead.get());

                            typeAhead->menuWindow = nullptr;

                            // A dismissed menu reports 0, which fails the range test, so onChosen
                            // is not called.
                            if (result >= 1 && result <= kNumModuleTypes && onChosen)
                                onChosen (result);
                        });

    // The menu window exists only after showMenuAsync, when it is the frontmost modal component.
    // If none is found, the menu works without type-ahead.
    typeAhead->menuWindow = juce::Component::getCurrentlyModalComponent (0);
    // Clears the hover left by an earlier opening, so the first letter searches from the top.
    look.hoveredId = 0;
    typeAhead->position = -1;
    typeAhead->lastHoveredId = 0;

    if (auto* window = typeAhead->menuWindow.getComponent())
        window->addKeyListener (typeAhead.get());
}

} // namespace kolvaray::ui::addmenu
