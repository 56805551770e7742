#pragma once

// The tempo divisions a synced DELAY steps through, by its "Div" index: shown on the DELAY card and on the
// chain tiles.
namespace kolvaray::ui
{

constexpr int numNoteDivisions = 18;

// "1/64T" .. "1/2D"; an index above 17 gives the last name, a negative one the first.
const char* noteDivisionName (int index) noexcept;

} // namespace kolvaray::ui
