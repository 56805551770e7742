/*
 * Passes each input to the engine tree checks and aborts on a problem, which libFuzzer records as
 * a crash.
 */
#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (const auto problem = kolvaray::fuzz::runEngineTree (data, size); !problem.empty())
    {
        std::fprintf (stderr, "engine tree: %s\n", problem.c_str());
        std::abort();
    }

    return 0;
}
