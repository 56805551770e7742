#pragma once

#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kolvaray::ui::addmenu
{

// Paints the add-component menu: dark plate, section headers with a fading rule, items with the kind's glyph,
// the highlight in the palette's current accent. Each owner of an add menu keeps one as a member; only that
// menu uses it.
class MenuLook : public juce::LookAndFeel_V4
{
public:
    // The palette is read at every paint, so the highlight follows the edited scene; it must outlive the look.
    explicit MenuLook (const Palette* palette);

    const Palette* palette;
    int hoveredId = 0; // the item id last painted highlighted; the type-ahead starts after it

    static constexpr int itemHeight = 28;

    // The section header's size.
    static juce::Point<int> sectionHeaderSize (const juce::String& sectionName);

    void drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName,
                                                const juce::PopupMenu::Options&) override;
    void drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options&) override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override { return 6; }
    int getPopupMenuColumnSeparatorWidthWithOptions (const juce::PopupMenu::Options&) override { return 9; }
    void drawPopupMenuColumnSeparatorWithOptions (juce::Graphics& g, const juce::Rectangle<int>& bounds,
                                                  const juce::PopupMenu::Options&) override;

private:
    JUCE_DECLARE_NON_COPYABLE (MenuLook)
};

} // namespace kolvaray::ui::addmenu
