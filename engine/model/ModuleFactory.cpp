#include "ModuleFactory.h"

#include "dsp/drive/AmpDsp.h"
#include "dsp/drive/DistDsp.h"
#include "engine/model/ModuleTypes.h"
#include "engine/runtime/StubDsp.h"

namespace kolvaray {

std::unique_ptr<ComponentDsp>
createDsp(std::int32_t typeId, juce::dsp::ConvolutionMessageQueue &queue) {
  juce::ignoreUnused(queue);

  switch (typeId) {
  case ModuleType::amp:
    return std::make_unique<AmpDsp>(queue);

  case ModuleType::distort:
    return std::make_unique<DistDsp>();

  default:
    return std::make_unique<StubDsp>();
  }
}

} // namespace kolvaray
