/*
 * Supplies the per-sample cores of seven amp models and leaves the loop around them to the
 * runFrame of ampframe. A core reads block-wide settings from the const AmpKernelState and keeps
 * its memories in the CoreChannel. Separate clipping stages use separate entries of stages, so
 * their histories do not mix; a core that reuses an entry for two curves would break this.
 */
#include "AmpKernelFrame.h"

namespace kolvaray
{

using namespace ampframe;

void kernelBassTube (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              {
                  auto& first = c.state.stages[0];
                  const float a = smoothed (first, s, cubicTubeStage (first, s, 0.7f * u, 0.08f));
                  // The peak comes after the first stage, so its boost decides what the second
                  // clip distorts; the grit model places it before the first curve instead.
                  const float r = tickCascade (c.characterPeak, c.channel, a);
                  return cubicSoftClipAdaa (c.state.stages[1].cubic, 1.4f * r);
              });
}

void kernelSolidState (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              { return crossoverAdaa (c.state.stages[0].adaa, (double) u, (double) s.crossoverWidth); });
}

void kernelGermaniumPre (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              {
                  float& level = c.state.thermalLevel;
                  // Tracking runs before the bias is formed, so a peak shifts the bias of its own
                  // sample.
                  track (level, std::abs (u), s.thermalAttack, s.thermalRelease);
                  const float b = 0.05f + 0.3f * s.character + 0.15f * s.character * std::min (level, 1.0f);
                  // b moves with the level, so the curve's value at b is subtracted anew for each
                  // sample. The difference is taken in double and narrowed once at the end.
                  return (float) ((double) germaniumAdaa (c.state.stages[0].adaa, (double) (0.9f * u + b)) -
                                  asymCubicClip ((double) b, germaniumPositiveScale, germaniumNegativeScale));
              });
}

void kernelConsolePre (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              {
                  const float y = 2.0f * cubicTubeStage (c.state.stages[0], s, 0.5f * u, 0.03f);
                  // follow must run once per sample: its result serves both as the driven low band
                  // and as the part taken out of y.
                  const float low = follow (c.state.ironLowBand, y, s.ironSplit);
                  return (y - low) + cubicSoftClip (s.ironDrive * low) * s.inverseIronDrive;
              });
}

void kernelPracticeAmp (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              { return batteryAdaa (c.state.stages[0].adaa, (double) u, (double) s.voltage); });
}

void kernelGritBass (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              {
                  auto& first = c.state.stages[0];
                  // Peaking ahead of the 2.0 gain makes the boosted band reach the curve first and
                  // distort most.
                  const float r = tickCascade (c.characterPeak, c.channel, u);
                  const float g = 2.0f * r;
                  const float b = stageBias (first, s, g, 0.04f);
                  const float y = (float) ((double) gritAdaa (first.adaa, (double) (g + b)) -
                                           asymCubicClip ((double) b, gritPositiveScale, gritNegativeScale));
                  // The inner call runs first, so the offset of the lopsided curve is dealt with
                  // before smoothing and before the 1.8 drive into the last clip.
                  const float smooth = smoothed (first, s, coupled (first, s, y));
                  return cubicSoftClipAdaa (c.state.stages[1].cubic, 1.8f * smooth);
              });
}

void kernelBassStack (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept
{
    runFrame (k, block, numChannels, numSamples,
              [] (const AmpKernelState& s, CoreChannel& c, float u)
              {
                  auto* st = c.state.stages;
                  // The stages have biases of opposite sign, 0.1 and -0.08, so they lean on
                  // opposite half-waves.
                  const float s0 = smoothed (st[0], s, coupled (st[0], s, cubicTubeStage (st[0], s, u, 0.1f)));
                  const float s1 =
                      smoothed (st[1], s, coupled (st[1], s, cubicTubeStage (st[1], s, 2.0f * s0, -0.08f)));
                  // sagGain is only read here and scales the drive, not the output: at 0.5 the
                  // clip sees 0.7 * s1.
                  return cubicSoftClipAdaa (st[2].cubic, 1.4f * c.state.sagGain * s1);
              });
}

} // namespace kolvaray
