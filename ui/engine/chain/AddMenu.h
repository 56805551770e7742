#pragma once

#include "ui/engine/chain/AddMenuLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The pop-up from which a module kind is picked to append to a chain: five sections in two columns, each kind
// with its glyph, and type-ahead by first letter.
namespace kolvaray::ui::addmenu
{

struct Entry
{
    int kind;          // module type id 1..16
    juce::String name; // the kind's name, "AMP"
};

struct Category
{
    juce::String name;
    std::vector<Entry> entries;
};

// DRIVE, DYNAMICS, TONE, SPACE, UTILITY with their kinds; every kind once.
std::vector<Category> catalogue();

// The catalogue's entries in menu order.
std::vector<Entry> flatEntries();

// The menu, drawn by the look: items with the kind as id, the DYNAMICS column broken after its last entry.
juce::PopupMenu buildMenu (MenuLook& look);

// Shows the menu against the target and returns at once; onChosen gets the chosen kind later, once, or is not
// called when the menu is dismissed. The look must outlive the menu.
void openAddMenu (juce::Component& target, MenuLook& look, std::function<void (int)> onChosen);

// Where a typed letter moves the highlight: the first entry after `position` (-1: none highlighted) whose
// name begins with the letter, wrapping, and how many steps down that is. index -1 when no entry begins
// with it.
struct TypeAheadMove
{
    int index = -1;
    int steps = 0;
};

TypeAheadMove typeAheadMove (const std::vector<Entry>& entries, int position, juce::juce_wchar letter);

// Moves the open menu's highlight to the next entry beginning with a typed letter; pressing it again cycles
// through the entries with that letter. Made for each opening and attached to the menu window.
class MenuTypeAhead : public juce::KeyListener
{
public:
    explicit MenuTypeAhead (MenuLook& look);

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    MenuLook& look;
    std::vector<Entry> entries;
    juce::Component::SafePointer<juce::Component> menuWindow;
    int position = -1;     // entry highlighted, as far as the type-ahead knows
    int lastHoveredId = 0; // the look's hoveredId when last synchronised
};

} // namespace kolvaray::ui::addmenu
