#pragma once

#include <cstdint>

// Text styles shared by the editor's views. look::font turns a role into a font; views may also build a
// TypeRole of their own where they draw.
namespace kolvaray::house::tokens
{

struct TypeRole
{
    // 0 or 1 Space Grotesk Bold, 2 IBM Plex Sans Regular, 3 Medium, 4 SemiBold, 5 JetBrains Mono SemiBold;
    // any other value reads as Regular.
    std::uint32_t font;
    float size;       // default height in points
    float lineHeight; // line pitch in pixels for stacked lines
    float tracking;   // extra letter spacing, a fraction of the height
    std::uint32_t colour;
    std::uint32_t caps; // 1: views upper-case the texts of this style themselves
};

inline constexpr TypeRole toggleLabel{4, 10.5f, 14.0f, 0.10f, 0xFFC3C9D2, 1};
inline constexpr TypeRole buttonCaption{4, 10.5f, 14.0f, 0.08f, 0xFF949DAB, 1};
inline constexpr TypeRole knobCaption{3, 10.0f, 12.0f, 0.04f, 0xFF949DAB, 0};
inline constexpr TypeRole sectionHeading{4, 10.5f, 14.0f, 0.12f, 0xFF949DAB, 1};
inline constexpr TypeRole menuHeader{4, 11.0f, 14.0f, 0.10f, 0xFFC3C9D2, 1};
inline constexpr TypeRole bodyText{2, 11.5f, 14.0f, 0.0f, 0xFFC3C9D2, 0};
inline constexpr TypeRole fieldValue{3, 12.0f, 14.0f, 0.0f, 0xFFF2F4F7, 0};
inline constexpr TypeRole monoSmall{5, 10.5f, 12.0f, 0.0f, 0xFF949DAB, 0};
inline constexpr TypeRole readout{5, 12.0f, 14.0f, 0.0f, 0xFFF2F4F7, 0};
inline constexpr TypeRole hintText{2, 11.0f, 14.0f, 0.0f, 0xFF949DAB, 0};
inline constexpr TypeRole displayTitle{0, 22.0f, 26.0f, -0.01f, 0xFFF2F4F7, 0};
inline constexpr TypeRole knobValue{5, 15.0f, 18.0f, 0.0f, 0xFFF2F4F7, 0};
inline constexpr TypeRole heading{3, 14.0f, 18.0f, 0.0f, 0xFFF2F4F7, 0};

} // namespace kolvaray::house::tokens
