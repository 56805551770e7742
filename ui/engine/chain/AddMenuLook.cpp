/*
 * Sizes and draws a JUCE popup menu. JUCE first asks getIdealPopupMenuItemSizeWithOptions how big
 * an entry wants to be, lays the menu out, then calls the draw methods with the resulting
 * rectangles, so the insets used in drawing and the margins added in measuring must change
 * together. Header sizes pass through sectionHeaderSize and beforeGrowth on the way. The one state
 * written here is hoveredId, set as a side effect of painting a highlighted item.
 */
#include "ui/engine/chain/AddMenuLook.h"

#include "ui/engine/chain/ComponentGlyph.h"
#include "ui/toolkit/look/Look.h"

#include <cmath>

namespace kolvaray::ui::addmenu
{

namespace
{
    // Each role both measures and draws its text, so a change to one shifts the menu's size and
    // its painting together.
    constexpr house::tokens::TypeRole itemText{4, 11.0f, 14.0f, 0.10f, 0xFFC3C9D2, 1};
    constexpr house::tokens::TypeRole headerText{4, 10.5f, 14.0f, 0.12f, 0xFF949DAB, 1};

    const juce::Colour white (0xFFFFFFFF);

    // JUCE 7 has no section-header size of its own: its header item asks for an item size with a standard
    // height of -1 and then grows it by half its height and a quarter of its width. The smallest size that
    // grows to the wanted one stands in.
    int beforeGrowth (int wanted, int divisor)
    {
        // Starts one below the rounded-down quotient so that the loop climbs to the answer; the
        // jmax keeps a wanted size of 0 from starting at -1.
        int size = juce::jmax (0, wanted * divisor / (divisor + 1) - 1);

        // For 28 with divisor 2 it tries 17 (grows to 25), 18 (27) and 19 (28), and returns 19.
        // Integer division makes some sizes unreachable: 104 with divisor 4 gives 84, which grows
        // to 105, so the result may be a pixel over but not short.
        while (size + size / divisor < wanted)
            ++size;

        return size;
    }
} // namespace

MenuLook::MenuLook (const Palette* paletteToUse) : palette (paletteToUse) {}

// Measures the upper-cased text, as that is what gets drawn. The 44 px cover a 10 px inset on
// either side, 2 px of slack and the 8 px gap, which leaves 14 px for the rule: a text 60 px wide
// gives 104, and its text area of 84 holds 62 + 8 + 14.
juce::Point<int> MenuLook::sectionHeaderSize (const juce::String& sectionName)
{
    const auto width = look::font (headerText, 0.0f).getStringWidthFloat (sectionName.toUpperCase());
    return {(int) std::ceil (width) + 44, itemHeight};
}

void MenuLook::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                   const juce::PopupMenu::Options&)
{
    const auto w = (float) width, h = (float) height;
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF121419), 0.0f, juce::Colour (0xFF0D0F13), h));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));

    // The light line is inset 8 px from both edges, so at 16 px or less it would have no width
    // left.
    if (width > 16)
    {
        g.setColour (white.withAlpha ((juce::uint8) 0x14));
        g.fillRect (juce::Rectangle<float> (8.0f, 1.0f, w - 16.0f, 1.0f));
    }

    g.setColour (white.withAlpha ((juce::uint8) 0x1F));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);
}

void MenuLook::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                      const juce::String& sectionName, const juce::PopupMenu::Options&)
{
    // The 8 px taken off the top push the text down: in a 28 px header it is centred 18 px below
    // the top.
    const juce::Rectangle<float> textArea ((float) area.getX() + 10.0f, (float) area.getY() + 8.0f,
                                           (float) juce::jmax (0, area.getWidth() - 20),
                                           (float) juce::jmax (0, area.getHeight() - 8));

    const auto font = look::font (headerText, 0.0f);
    const auto text = sectionName.toUpperCase();
    // Capped at the text area, so an overlong name ends in an ellipsis and leaves no room for the
    // rule.
    const auto textWidth = juce::jmin (textArea.getWidth(), font.getStringWidthFloat (text) + 2.0f);

    g.setFont (font);
    g.setColour (juce::Colour (headerText.colour));
    g.drawText (text, textArea.withWidth (textWidth), juce::Justification::centredLeft, true);

    const auto gap = juce::jmin (textArea.getWidth() - textWidth, 8.0f);
    const auto ruleX = textArea.getX() + textWidth + gap;
    const auto ruleWidth = textArea.getRight() - ruleX;

    if (ruleWidth > 0.0f)
    {
        const auto ruleColour = juce::Colour (0xFF5F6670).withAlpha ((juce::uint8) 0x80);
        g.setGradientFill (
            juce::ColourGradient::horizontal (ruleColour, ruleX, juce::Colour (0x00000000), textArea.getRight()));
        g.fillRect (juce::Rectangle<float> (ruleX, textArea.getCentreY() - 0.5f, ruleWidth, 1.0f));
    }
}

void MenuLook::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                             const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&)
{
    const auto x = (float) area.getX(), y = (float) area.getY();
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();

    // Returns before the item code, so a separator neither highlights nor touches hoveredId.
    if (item.isSeparator)
    {
        g.setColour (white.withAlpha ((juce::uint8) 0x0F));
        g.fillRect (juce::Rectangle<float> (x + 10.0f, y + h / 2.0f, w - 20.0f, 1.0f));
        return;
    }

    // A disabled item under the pointer is painted unlit and leaves hoveredId as it was.
    const bool active = isHighlighted && item.isEnabled;
    // The draw call carries no pressed flag, so the mouse button is read at paint time.
    const bool pressed = active && juce::ModifierKeys::currentModifiers.isLeftButtonDown();
    const auto shades = look::accentShades (palette != nullptr ? palette->ice : Palette().ice);
    // Inset 1 px above and below, which leaves 2 px between the plates of neighbouring items.
    const juce::Rectangle<float> r (x + 2.0f, y + 1.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 2.0f));

    if (active)
    {
        hoveredId = item.itemID;

        g.setColour (shades.dark.withAlpha (pressed ? 0.55f : 0.32f));
        g.fillRoundedRectangle (r, 5.0f);

        if (pressed)
        {
            g.setColour (juce::Colour (0x1A000000));
            g.fillRoundedRectangle (r, 5.0f);
        }

        g.setColour (shades.base.withAlpha ((juce::uint8) 0xB2));
        // Half a pixel in, so the 1 px outline stays within the plate instead of straddling its
        // edge.
        g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                                juce::jmax (0.0f, r.getHeight() - 1.0f), 5.0f, 1.0f);

        g.setColour (shades.light);
        g.fillRoundedRectangle (r.getX() + 3.0f, r.getY() + 6.0f, 2.5f, r.getHeight() - 12.0f, 1.2f);
    }

    // The glyph is chosen by item id. The text further down starts at 50 px whether or not a glyph
    // comes back, so the labels stay in one column.
    const auto glyph =
        componentGlyph (item.itemID, {r.getX() + 10.0f, r.getY() + r.getHeight() / 2.0f - 10.0f, 30.0f, 20.0f});

    if (!glyph.isEmpty())
    {
        if (active)
            g.setColour (shades.light);
        else if (item.isEnabled)
            g.setColour (juce::Colour (0xFF949DAB));
        else
            g.setColour (juce::Colour (0xFF5F6670).withAlpha (0.8f));

        g.strokePath (glyph, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setFont (look::font (itemText, 0.0f));
    g.setColour (juce::Colour (active ? 0xFFF2F4F7 : itemText.colour).withAlpha (item.isEnabled ? 1.0f : 0.45f));
    g.drawText (
        item.text,
        juce::Rectangle<float> (r.getX() + 50.0f, r.getY(), juce::jmax (0.0f, r.getWidth() - 50.0f), r.getHeight()),
        juce::Justification::centredLeft, true);
}

void MenuLook::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                                     int standardMenuItemHeight, int& idealWidth, int& idealHeight,
                                                     const juce::PopupMenu::Options&)
{
    if (isSeparator)
    {
        idealWidth = 40;
        idealHeight = 9;
        return;
    }

    if (standardMenuItemHeight < 0)
    {
        const auto header = sectionHeaderSize (text);
        idealWidth = beforeGrowth (header.x, 4);
        idealHeight = beforeGrowth (header.y, 2);
        return;
    }

    const auto textWidth = look::font (itemText, 0.0f).getStringWidthFloat (text);
    // The 60 px are the 52 before the text (2 of plate inset, 50 within the plate), 2 of inset on
    // the right and 6 to spare: a 90 px text asks for 150 and gets 96 to draw in. The standard
    // height passed in is not used for items.
    idealWidth = juce::jmax (132, (int) std::ceil (textWidth) + 60);
    idealHeight = itemHeight;
}

void MenuLook::drawPopupMenuColumnSeparatorWithOptions (juce::Graphics& g, const juce::Rectangle<int>& bounds,
                                                        const juce::PopupMenu::Options&)
{
    // One line in the middle of the column gap, stopping 6 px short of its top and bottom.
    g.setColour (white.withAlpha ((juce::uint8) 0x0F));
    g.fillRect (juce::Rectangle<float> ((float) bounds.getX() + (float) bounds.getWidth() / 2.0f,
                                        (float) bounds.getY() + 6.0f, 1.0f, (float) bounds.getHeight() - 12.0f));
}

} // namespace kolvaray::ui::addmenu
