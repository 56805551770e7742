#pragma once

#include "ui/toolkit/look/Tokens.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kolvaray::ui
{
struct KnobFonts;
}

namespace kolvaray::look
{

// The toolkit's four text colours, 0xAARRGGBB.
namespace textColours
{
    inline constexpr juce::uint32 bright = 0xFFF2F4F7; // values, selected or lit texts, hovered labels
    inline constexpr juce::uint32 text = 0xFFC3C9D2;   // ordinary labels, hovered segment captions, arrows
    inline constexpr juce::uint32 dim = 0xFF949DAB;    // captions, unselected segment captions, dimmed values
    inline constexpr juce::uint32 faint = 0xFF5F6670;  // disabled or irrelevant marks
} // namespace textColours

// The five typefaces the program carries inside itself, parsed once per process on the message thread and
// deleted by JUCE's shutdown.
class LookHolder : private juce::DeletedAtShutdown
{
public:
    enum Slot
    {
        plexRegular = 0,
        plexMedium,
        plexSemiBold,
        monoSemiBold,
        groteskBold,
        numSlots
    };

    ~LookHolder() override;

    // The holder, made on the first call. Null while JUCE's GUI is not running (a holder made then would
    // outlive JUCE's shutdown) and for a call made while the holder is being built on the same thread.
    static LookHolder* getInstance();

    // The holder if it exists; never makes one.
    static LookHolder* getInstanceWithoutCreating() noexcept;

    juce::Typeface::Ptr typeface (Slot slot) const noexcept { return typefaces[(size_t) slot]; }

    std::unique_ptr<ui::KnobFonts> knobFonts;

private:
    LookHolder();

    juce::Typeface::Ptr typefaces[numSlots];

    JUCE_DECLARE_NON_COPYABLE (LookHolder)
};

// The embedded typeface a role's font index selects: 0 and 1 Space Grotesk, 3 Medium, 4 SemiBold,
// 5 JetBrains Mono, anything else Regular.
LookHolder::Slot slotForFontIndex (juce::uint32 fontIndex) noexcept;

// A font on an embedded typeface at a point height with extra kerning: the one place that builds one.
juce::Font fontOn (const juce::Typeface::Ptr& typeface, float pointHeight, float tracking);

// The font of a text style at a height in points (the role's size when the height is 0 or less), with the
// role's tracking. Without a holder (JUCE not running) it is JUCE's default font at that height.
juce::Font font (const house::tokens::TypeRole& role, float height);

// Makes the embedded Plex Regular the sans-serif typeface of a look-and-feel, so that JUCE's own popup
// menus, tooltips and alert windows find text glyphs on a machine with no fonts installed. Plain JUCE fonts
// resolve through the default look-and-feel (juce::LookAndFeel::getDefaultLookAndFeel()). Returns false when
// there is no holder.
bool useEmbeddedSansSerif (juce::LookAndFeel& lookAndFeel);

struct Shades
{
    juce::Colour dark, base, light;
};

// Dark, base and light shades of an accent: hand-picked for the six house accents, computed for any other
// colour. The alpha of the accent is ignored; every shade is opaque.
Shades accentShades (juce::Colour accent);

} // namespace kolvaray::look
