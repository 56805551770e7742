/*
 * Runs each input through one target kept for the whole process, since building a processor every
 * time is slow.
 */
#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    static kolvaray::fuzz::PresetFileTarget target;

    if (const auto problem = target.run (data, size); !problem.empty())
    {
        std::fprintf (stderr, "preset file: %s\n", problem.c_str());
        std::abort();
    }

    return 0;
}
