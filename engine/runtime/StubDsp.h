#pragma once

#include "dsp/base/ComponentDsp.h"

namespace kolvaray
{

// The module made for a type id that names no kind: the block passes untouched.
class StubDsp final : public ComponentDsp
{
public:
    void process (juce::AudioBuffer<float>&, const SlotRecord&, const ProcessContext&) override {}
};

} // namespace kolvaray
