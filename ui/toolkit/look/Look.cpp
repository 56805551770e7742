#include "ui/toolkit/look/Look.h"

#include "ui/toolkit/knob/KnobFace.h"

#include "BinaryData.h"

#include <array>
#include <cmath>

namespace kolvaray::look
{

namespace
{
    // Both are constant-initialised, so they exist before any code runs.
    std::atomic<LookHolder*> instance{nullptr};
    bool creating = false; // only read and written under the creation lock

    juce::CriticalSection& creationLock()
    {
        // Never destroyed: a late call during static destruction must still find a working lock.
        static auto* lock = new juce::CriticalSection();
        return *lock;
    }

    juce::Typeface::Ptr embedded (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    struct HouseAccent
    {
        juce::uint32 base, dark, light;
    };

    constexpr std::array<HouseAccent, 6> houseAccents{{
        {0xFFA98BFF, 0xFF6C4DFF, 0xFFD2C4FF},
        {0xFFFF9F43, 0xFFFF5F2E, 0xFFFFC58A},
        {0xFFFF5FA2, 0xFFE0307A, 0xFFFF9CC6},
        {0xFF54D6FF, 0xFF2F8BFF, 0xFFA6ECFF},
        {0xFF9FB4D8, 0xFF6F86B3, 0xFFCFDBEF},
        {0xFFD8DDE5, 0xFF8E96A3, 0xFFFFFFFF},
    }};

    // In double: a channel whose blend lands on a half (45 x 0.7 = 31.5) rounds up, as the shade tables do.
    juce::uint8 blendTowards (juce::uint8 x, double target, double amount)
    {
        return (juce::uint8) (int) ((double) x + (target - (double) x) * amount + 0.5);
    }

    juce::Colour blendAll (juce::Colour c, double target, double amount)
    {
        return juce::Colour (blendTowards (c.getRed(), target, amount), blendTowards (c.getGreen(), target, amount),
                             blendTowards (c.getBlue(), target, amount), (juce::uint8) 0xFF);
    }
} // namespace

LookHolder::LookHolder()
{
    typefaces[plexRegular] = embedded (BinaryData::IBMPlexSansRegular_ttf, BinaryData::IBMPlexSansRegular_ttfSize);
    typefaces[plexMedium] = embedded (BinaryData::IBMPlexSansMedium_ttf, BinaryData::IBMPlexSansMedium_ttfSize);
    typefaces[plexSemiBold] = embedded (BinaryData::IBMPlexSansSemiBold_ttf, BinaryData::IBMPlexSansSemiBold_ttfSize);
    typefaces[monoSemiBold] =
        embedded (BinaryData::JetBrainsMonoSemiBold_ttf, BinaryData::JetBrainsMonoSemiBold_ttfSize);
    typefaces[groteskBold] = embedded (BinaryData::SpaceGroteskBold_ttf, BinaryData::SpaceGroteskBold_ttfSize);
}

LookHolder::~LookHolder()
{
    auto* self = this;
    instance.compare_exchange_strong (self, nullptr);
    knobFonts.reset();

    for (auto& face : typefaces)
        face = nullptr;
}

LookHolder* LookHolder::getInstance()
{
    if (auto* holder = instance.load (std::memory_order_acquire))
        return holder;

    // Without a running message manager no shutdown is coming to delete a holder made now.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return nullptr;

    const juce::ScopedLock lock (creationLock());

    if (auto* holder = instance.load (std::memory_order_acquire))
        return holder;

    if (creating)
        return nullptr;

    creating = true;
    auto* holder = new LookHolder();
    instance.store (holder, std::memory_order_release);
    creating = false;
    return holder;
}

LookHolder* LookHolder::getInstanceWithoutCreating() noexcept
{
    return instance.load (std::memory_order_acquire);
}

LookHolder::Slot slotForFontIndex (juce::uint32 fontIndex) noexcept
{
    switch (fontIndex)
    {
        case 0:
        case 1:
            return LookHolder::groteskBold;
        case 3:
            return LookHolder::plexMedium;
        case 4:
            return LookHolder::plexSemiBold;
        case 5:
            return LookHolder::monoSemiBold;
        default:
            return LookHolder::plexRegular;
    }
}

juce::Font fontOn (const juce::Typeface::Ptr& typeface, float pointHeight, float tracking)
{
    if (typeface == nullptr)
        return juce::Font (pointHeight).withExtraKerningFactor (tracking);

    // JUCE 7 has no font options: a font made on the typeface keeps it through height and kerning changes.
    return juce::Font (typeface).withPointHeight (pointHeight).withExtraKerningFactor (tracking);
}

juce::Font font (const house::tokens::TypeRole& role, float height)
{
    const auto h = height > 0.0f ? height : role.size;

    if (auto* holder = LookHolder::getInstance())
        return fontOn (holder->typeface (slotForFontIndex (role.font)), h, role.tracking);

    // No typeface lookup here: after shutdown it would bring JUCE's typeface cache back to life.
    return juce::Font (h).withExtraKerningFactor (role.tracking);
}

bool useEmbeddedSansSerif (juce::LookAndFeel& lookAndFeel)
{
    auto* holder = LookHolder::getInstance();

    if (holder == nullptr)
        return false;

    lookAndFeel.setDefaultSansSerifTypeface (holder->typeface (LookHolder::plexRegular));
    return true;
}

Shades accentShades (juce::Colour accent)
{
    const auto c = accent.withAlpha ((juce::uint8) 0xFF);

    for (const auto& house : houseAccents)
        if (c.getARGB() == house.base)
            return {juce::Colour (house.dark), juce::Colour (house.base), juce::Colour (house.light)};

    return {blendAll (c, 0.0, 0.3), c, blendAll (c, 255.0, 0.45)};
}

} // namespace kolvaray::look
