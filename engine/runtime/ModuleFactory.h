#pragma once

#include "dsp/base/ComponentDsp.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <memory>

namespace kolvaray
{

// The one place the engine makes modules: a new object of the module class that the type id's row of
// KOLVARAY_MODULE_KINDS names, and a StubDsp, which leaves audio untouched, for every other id. Message
// thread, under the calling chain's module lock. The queue is the owning scene's; only the AMP is given it.
std::unique_ptr<ComponentDsp> createDsp (std::int32_t typeId, juce::dsp::ConvolutionMessageQueue& queue);

} // namespace kolvaray
