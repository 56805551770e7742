#pragma once

#include "dsp/base/ComponentDsp.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <type_traits>

namespace kolvaray
{

// How the module factory makes the module class of a kind's row, given the owning scene's convolution queue
// when the class takes one (the AMP does). Each module's source file instantiates it for its class, so the
// factory needs the class's name only, from the row.
template <class Module> std::unique_ptr<ComponentDsp> createModule (juce::dsp::ConvolutionMessageQueue& queue)
{
    if constexpr (std::is_constructible_v<Module, juce::dsp::ConvolutionMessageQueue&>)
    {
        return std::make_unique<Module> (queue);
    }
    else
    {
        juce::ignoreUnused (queue);
        return std::make_unique<Module>();
    }
}

} // namespace kolvaray
