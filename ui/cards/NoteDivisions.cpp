#include "ui/cards/NoteDivisions.h"

#include <algorithm>

namespace kolvaray::ui
{

namespace
{
    // In the order of their length in beats, as the module reads the index.
    constexpr const char* names[numNoteDivisions] = {"1/64T", "1/64", "1/32T", "1/64D", "1/32", "1/16T",
                                                     "1/32D", "1/16", "1/8T",  "1/16D", "1/8",  "1/4T",
                                                     "1/8D",  "1/4",  "1/2T",  "1/4D",  "1/2",  "1/2D"};
} // namespace

const char* noteDivisionName (int index) noexcept
{
    return names[std::clamp (index, 0, numNoteDivisions - 1)];
}

} // namespace kolvaray::ui
