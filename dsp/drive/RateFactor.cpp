/*
 * Holds one double per thread, initially 1.0, behind a plain getter and setter.
 */
#include "RateFactor.h"

namespace kolvaray
{

namespace
{
    thread_local double rateFactor = 1.0;
}

double getRateFactor() noexcept
{
    return rateFactor;
}

void setRateFactor (double value) noexcept
{
    rateFactor = value;
}

} // namespace kolvaray
