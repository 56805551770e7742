/*
 * Checks how type roles become JUCE fonts on the typefaces that LookHolder owns, and how an accent
 * colour becomes its three shades. Fonts are matched by typeface pointer, which tells an embedded
 * face from one that merely has the same name. Tests on the Look fixture expect a live holder. The
 * lifetime test starts and stops JUCE itself, because it checks what the font functions return
 * while no holder exists.
 */
#include "ui/UiHarness.h"

#include "ui/toolkit/knob/KnobFace.h"
#include "ui/toolkit/look/Look.h"

namespace kolvaray
{
namespace
{
    using look::LookHolder;
    using testing::ensureGui;
    using testing::shutDownGui;

    class Look : public testing::UiTest
    {
    protected:
        // EXPECT is used because googletest's ASSERT macros return without a value and so cannot
        // stand in a function that returns a reference.
        LookHolder& holder()
        {
            auto* h = LookHolder::getInstance();
            EXPECT_NE (h, nullptr);
            return *h;
        }

        // The font must sit on the holder's own typeface, not on one that JUCE found by name.
        void expectOnSlot (const juce::Font& font, LookHolder::Slot slot)
        {
            EXPECT_EQ (font.getTypefacePtr().get(), holder().typeface (slot).get())
                << font.getTypefaceName() << " " << font.getTypefaceStyle();
        }
    };

    // The role is held by reference, so a row compares against the token itself and a change to
    // its size or tracking needs no edit here.
    struct TokenCase
    {
        const char* name;
        const house::tokens::TypeRole& role;
        LookHolder::Slot slot;
    };

    TEST_F (Look, EveryTokenResolvesToItsEmbeddedTypefaceAtItsSizeAndTracking)
    {
        const TokenCase cases[] = {
            {"toggleLabel", house::tokens::toggleLabel, LookHolder::plexSemiBold},
            {"buttonCaption", house::tokens::buttonCaption, LookHolder::plexSemiBold},
            {"knobCaption", house::tokens::knobCaption, LookHolder::plexMedium},
            {"sectionHeading", house::tokens::sectionHeading, LookHolder::plexSemiBold},
            {"menuHeader", house::tokens::menuHeader, LookHolder::plexSemiBold},
            {"bodyText", house::tokens::bodyText, LookHolder::plexRegular},
            {"fieldValue", house::tokens::fieldValue, LookHolder::plexMedium},
            {"monoSmall", house::tokens::monoSmall, LookHolder::monoSemiBold},
            {"readout", house::tokens::readout, LookHolder::monoSemiBold},
            {"hintText", house::tokens::hintText, LookHolder::plexRegular},
            {"displayTitle", house::tokens::displayTitle, LookHolder::groteskBold},
            {"knobValue", house::tokens::knobValue, LookHolder::monoSemiBold},
            {"heading", house::tokens::heading, LookHolder::plexMedium},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // A height of 0 asks for the role's own size.
            const auto font = look::font (c.role, 0.0f);
            expectOnSlot (font, c.slot);
            // Role sizes are in points, while a JUCE font's plain height uses another scale that
            // depends on the typeface. The tolerance covers the conversion between the two.
            EXPECT_NEAR (font.getHeightInPoints(), c.role.size, 1.0e-3f);
            EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.role.tracking);
            EXPECT_GT (font.getStringWidthFloat ("Kolva Ray 0123"), 0.0f) << "the typeface has glyphs";
        }
    }

    // The prefix test allows a typeface name that also carries its weight. Three of the slots
    // share one family, so the prefix cannot tell them apart, and the count of distinct faces does
    // that.
    TEST_F (Look, TheFiveTypefacesAreTheEmbeddedFamiliesNotFallbacks)
    {
        const struct
        {
            LookHolder::Slot slot;
            const char* family;
        } faces[] = {{LookHolder::plexRegular, "IBM Plex Sans"},
                     {LookHolder::plexMedium, "IBM Plex Sans"},
                     {LookHolder::plexSemiBold, "IBM Plex Sans"},
                     {LookHolder::monoSemiBold, "JetBrains Mono"},
                     {LookHolder::groteskBold, "Space Grotesk"}};

        juce::StringArray seen;

        for (const auto& face : faces)
        {
            const auto typeface = holder().typeface (face.slot);
            ASSERT_NE (typeface, nullptr);
            EXPECT_TRUE (typeface->getName().startsWith (face.family)) << typeface->getName();
            // Name and style are joined because faces of one family may differ in only one of
            // them. If two slots held the same face, the count would come to 4.
            seen.addIfNotAlreadyThere (typeface->getName() + "/" + typeface->getStyle());
        }

        EXPECT_EQ (seen.size(), 5) << "five distinct faces: " << seen.joinIntoString (", ");
    }

    TEST_F (Look, FontIndexesAndHeights)
    {
        // Only the font index varies between these roles, so a different typeface can come from
        // nothing else.
        const auto role = [] (juce::uint32 index) { return house::tokens::TypeRole{index, 10.0f, 12.0f, 0.0f, 0, 0}; };

        expectOnSlot (look::font (role (0), 0.0f), LookHolder::groteskBold);
        expectOnSlot (look::font (role (1), 0.0f), LookHolder::groteskBold);
        expectOnSlot (look::font (role (2), 0.0f), LookHolder::plexRegular);
        expectOnSlot (look::font (role (3), 0.0f), LookHolder::plexMedium);
        expectOnSlot (look::font (role (4), 0.0f), LookHolder::plexSemiBold);
        expectOnSlot (look::font (role (5), 0.0f), LookHolder::monoSemiBold);
        // Index 9 lies beyond the mapped 0 to 5 and has to fall back to the regular sans face
        // instead of failing.
        expectOnSlot (look::font (role (9), 0.0f), LookHolder::plexRegular);

        EXPECT_NEAR (look::font (house::tokens::readout, 0.0f).getHeightInPoints(), 12.0f, 1.0e-3f);
        // A positive height replaces the role's 12 points. Zero and negative heights keep them.
        EXPECT_NEAR (look::font (house::tokens::readout, 11.0f).getHeightInPoints(), 11.0f, 1.0e-3f);
        EXPECT_NEAR (look::font (house::tokens::readout, -3.0f).getHeightInPoints(), 12.0f, 1.0e-3f)
            << "a negative height counts as none";
    }

    TEST_F (Look, PlainJuceFontsAndPopupMenusUseTheEmbeddedSansSerif)
    {
        auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
        auto* menuLook = dynamic_cast<juce::PopupMenu::LookAndFeelMethods*> (&lookAndFeel);
        ASSERT_NE (menuLook, nullptr);

        const auto plex = holder().typeface (LookHolder::plexRegular).get();
        // These fonts name no typeface, so JUCE asks the default look and feel for one, and that
        // has to answer with the holder's.
        EXPECT_EQ (juce::Font (13.0f).getTypefacePtr().get(), plex);
        // The bold flag does not select the semi-bold slot: a plain JUCE font gets the regular
        // face either way.
        EXPECT_EQ (juce::Font (13.0f, juce::Font::bold).getTypefacePtr().get(), plex);
        EXPECT_EQ (menuLook->getPopupMenuFont().getTypefacePtr().get(), plex);
    }

    TEST_F (Look, TheHolderAndTheKnobFontsAreMadeOnce)
    {
        auto* first = LookHolder::getInstance();
        EXPECT_EQ (LookHolder::getInstance(), first);
        EXPECT_EQ (LookHolder::getInstanceWithoutCreating(), first);

        auto& fonts = ui::knobFonts();
        EXPECT_EQ (&ui::knobFonts(), &fonts);
        // While a holder exists it owns the record of knob fonts, so a reference from
        // ui::knobFonts() must not be kept past JUCE's shutdown.
        EXPECT_EQ (first->knobFonts.get(), &fonts);

        expectOnSlot (fonts.value, LookHolder::monoSemiBold);
        expectOnSlot (fonts.caption, LookHolder::plexMedium);
        expectOnSlot (fonts.more, LookHolder::monoSemiBold);
        EXPECT_NEAR (fonts.value.getHeightInPoints(), 15.0f, 1.0e-3f);
        EXPECT_NEAR (fonts.caption.getHeightInPoints(), 10.0f, 1.0e-3f);
        EXPECT_NEAR (fonts.more.getHeightInPoints(), 11.0f, 1.0e-3f);
    }

    // A host closes its last editor and opens a new one later: JUCE shuts down and starts again in between.
    TEST (LookLifetime, AfterShutdownFontsFallBackWithoutAHolderAndComeBackWithJuce)
    {
        // Started by hand, since this test does not use the UiTest fixture and has to control both
        // the start and the shutdown.
        ensureGui();
        ASSERT_NE (LookHolder::getInstance(), nullptr);

        shutDownGui();
        EXPECT_EQ (LookHolder::getInstanceWithoutCreating(), nullptr) << "JUCE's shutdown deleted the holder";

        // Asking for a font must not create a holder as a side effect while JUCE is down, which is
        // why the next line looks without creating.
        const auto fallback = look::font (house::tokens::readout, 0.0f);
        EXPECT_EQ (LookHolder::getInstanceWithoutCreating(), nullptr) << "no holder is made that nothing would delete";
        EXPECT_EQ (LookHolder::getInstance(), nullptr);
        // Compared by plain height and not in points: the fallback takes the role's 12 directly as
        // its JUCE height.
        EXPECT_NEAR (fallback.getHeight(), 12.0f, 1.0e-3f);
        EXPECT_EQ (&ui::knobFonts(), &ui::knobFonts()) << "the painter still gets one record of fonts";

        ensureGui();
        auto* again = LookHolder::getInstance();
        ASSERT_NE (again, nullptr);
        // Compares with the new holder's typeface, so a font or typeface kept from before the
        // shutdown would fail here.
        EXPECT_EQ (look::font (house::tokens::readout, 0.0f).getTypefacePtr().get(),
                   again->typeface (LookHolder::monoSemiBold).get());
    }

    // All four colours are ARGB. The accent is the input, and the other three are the shades
    // expected for it.
    struct ShadeCase
    {
        juce::uint32 accent, dark, base, light;
    };

    TEST (LookShades, HouseAccentsAreLookedUpAndOtherColoursComputed)
    {
        // The first six rows are house accents, whose dark and light shades come from a table. For
        // other colours, each channel of dark is 70% of the accent's, and light moves 45% of the
        // way to white. With 2D, which is 45, dark is 31.5, rounded up to 32 or 20 in hex, and
        // light is 45 + 0.45 * 210 = 139.5, rounded up to 140 or 8C. Computing A98BFF the same way
        // would give a dark red channel of 76 instead of the table's 6C.
        const ShadeCase cases[] = {
            {0xFFA98BFF, 0xFF6C4DFF, 0xFFA98BFF, 0xFFD2C4FF}, {0xFFFF9F43, 0xFFFF5F2E, 0xFFFF9F43, 0xFFFFC58A},
            {0xFFFF5FA2, 0xFFE0307A, 0xFFFF5FA2, 0xFFFF9CC6}, {0xFF54D6FF, 0xFF2F8BFF, 0xFF54D6FF, 0xFFA6ECFF},
            {0xFF9FB4D8, 0xFF6F86B3, 0xFF9FB4D8, 0xFFCFDBEF}, {0xFFD8DDE5, 0xFF8E96A3, 0xFFD8DDE5, 0xFFFFFFFF},
            {0x80A98BFF, 0xFF6C4DFF, 0xFFA98BFF, 0xFFD2C4FF}, // the alpha is ignored
            {0xFFEEF4FF, 0xFFA7ABB3, 0xFFEEF4FF, 0xFFF6F9FF}, // the editor's ice colour is no house accent
            {0xFF000000, 0xFF000000, 0xFF000000, 0xFF737373}, {0xFFFFFFFF, 0xFFB3B3B3, 0xFFFFFFFF, 0xFFFFFFFF},
            {0x40FF2D3E, 0xFFB3202B, 0xFFFF2D3E, 0xFFFF8C95}, // halves round up; a translucent accent gives opaque
                                                              // shades
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String::toHexString ((int) c.accent).toStdString());
            const auto shades = look::accentShades (juce::Colour (c.accent));
            EXPECT_EQ (shades.dark.getARGB(), c.dark);
            EXPECT_EQ (shades.base.getARGB(), c.base);
            EXPECT_EQ (shades.light.getARGB(), c.light);
        }
    }
} // namespace
} // namespace kolvaray
