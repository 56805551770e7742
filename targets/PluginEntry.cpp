#include "processor/KolvaRayProcessor.h"

// The one creation function both the VST3 wrapper and the standalone program call.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KolvaRayProcessor();
}
