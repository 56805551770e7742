/*
 * Supplies the per-sample cores of eight tube amp models, run by the runFrame of ampframe. The
 * signal passes through stages that keep their histories in stages[0] upward, so the index of a
 * stage must match the index of its gain and bias. Supply sag arrives ready-made as sagGain, which
 * these cores read but do not update, while the class-A core tracks its own cathode level.
 */
#include "AmpKernelFrame.h"

namespace kolvaray
{

using namespace ampframe;

void kernelClassicTriode (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    // Character is fixed for the block, so the base bias is worked out once and captured by value.
    const float b0 = 0.3f * k.character;

    runFrame (k, block, numChannels, numSamples,
              [b0] (const AmpKernelState& s, CoreChannel& c, float u)
              {
                  auto& stage = c.state.stages[0];
                  const float b = stageBias (stage, s, u, b0);
                  // stageBias gives a bias for this sample, so tanh of that same b has to be
                  // subtracted; tanh of b0 would leave an offset whenever the two differ.
                  return (float) ((double) tanhAdaa (stage.adaa, (double) (u + b)) - std::tanh ((double) b));
              });
}

void kernelCleanTwoStage (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              {
                  auto& first = c.state.stages[0];
                  // The headroom is divided out here and multiplied back at the output, so raising
                  // it lowers the drive of both stages without lowering the level to match.
                  const float a = cubicTubeStage (first, s, 0.5f * u * s.inverseHeadroom, 0.06f);
                  const float smooth = smoothed (first, s, coupled (first, s, a));
                  return 0.8f * s.headroom * cubicTubeStage (c.state.stages[1], s, 1.6f * smooth, 0.04f);
              });
}

void kernelBritClassA (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              {
                  float& cathode = c.state.cathodeLevel;
                  // The cathode level is read before track updates it, so the bias depends on
                  // earlier output and there is no loop within one sample. A level of 0.4 gives a
                  // base bias of 0.2.
                  const float y = cubicTubeStage (c.state.stages[0], s, 1.5f * u, 0.1f + 0.25f * cathode);
                  track (cathode, std::abs (y), s.cathodeAttack, s.cathodeRelease);
                  return y;
              });
}

void kernelBritStack (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              {
                  auto* st = c.state.stages;
                  float y = cubicTubeStage (st[0], s, s.stackGains[0] * u, s.stackBiases[0]);
                  // Coupling follows stages 0 and 2 but not 1 and 3, in the same places as in the
                  // low-latency stack, so the two paths keep one structure.
                  y = coupled (st[0], s, y);
                  y = cubicTubeStage (st[1], s, s.stackGains[1] * y, s.stackBiases[1]);
                  y = cubicTubeStage (st[2], s, s.stackGains[2] * y, s.stackBiases[2]);
                  y = coupled (st[2], s, y);
                  return cubicTubeStage (st[3], s, s.stackGains[3] * y, s.stackBiases[3]);
              });
}

void kernelModernHighGain (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              {
                  auto* st = c.state.stages;
                  float y = cubicTubeStage (st[0], s, s.stackGains[0] * u, s.stackBiases[0]);
                  y = coupled (st[0], s, y);
                  y = cubicTubeStage (st[1], s, s.stackGains[1] * y, s.stackBiases[1]);
                  // Smoothing after stages 1 and 3 tames the harmonics of one clip before the next
                  // gain. Each uses the memory of its own stage, and the fifth stage goes out
                  // unfiltered.
                  y = follow (st[1].smoothing, y, s.stageLowPass);
                  y = cubicTubeStage (st[2], s, s.stackGains[2] * y, s.stackBiases[2]);
                  y = coupled (st[2], s, y);
                  y = cubicTubeStage (st[3], s, s.stackGains[3] * y, s.stackBiases[3]);
                  y = follow (st[3].smoothing, y, s.stageLowPass);
                  return cubicTubeStage (st[4], s, s.stackGains[4] * y, s.stackBiases[4]);
              });
}

void kernelTweedBreakup (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              {
                  auto& stage = c.state.stages[0];
                  const float g = 1.8f * c.state.sagGain * u;
                  // The bias is derived from the drive after sag, so a sagging supply also changes
                  // what the bias responds to. The subtraction below needs this same b.
                  const float b = stageBias (stage, s, g, 0.12f);
                  return (float) ((double) evenCubicAdaa (stage.adaa, (double) (g + b)) - evenCubicClip ((double) b));
              });
}

void kernelPushPullPower (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              {
                  auto& first = c.state.stages[0];
                  const float a = coupled (first, s, cubicTubeStage (first, s, 0.8f * u, 0.05f));
                  // Sag acts between the stages: the first one keeps its full drive, and only the
                  // push-pull pair is starved.
                  return pushPullAdaa (c.state.stages[1].adaa, (double) (a * c.state.sagGain), (double) s.classAWindow);
              });
}

void kernelStarvedPlate (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              {
                  auto& stage = c.state.stages[0];
                  const float g = 1.5f * c.state.sagGain * u;
                  // Drive and bias are formed in unscaled units and multiplied by the inverse
                  // voltage together. At a voltage of 0.2, g = 0.2 and b = 0.15 enter the clip as
                  // 1.75, and the resting part as 0.75.
                  const float b = stageBias (stage, s, g, 0.15f);
                  return s.voltage * (cubicSoftClipAdaa (stage.cubic, (g + b) * s.inverseVoltage) -
                                      cubicSoftClip (b * s.inverseVoltage));
              });
}

} // namespace kolvaray
