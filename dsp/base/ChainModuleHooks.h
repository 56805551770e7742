#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kolvaray
{

// The clip a COMP applies to its own output in place of the CLIP right after it.
struct FusedClip
{
    bool on = false;
    float ceilingDb = -0.3f;
    float knee = 0.35f;
};

// Taken on by the COMP module next to ComponentDsp. The chain finds it once, when it creates
// the module, and writes fusedClip before every block of the COMP.
class FusedClipHost
{
public:
    virtual ~FusedClipHost() = default;

    FusedClip fusedClip;
};

// Taken on by the EQ module next to ComponentDsp: its linked tilt, bass and treble shaping wraps
// the next DISTORT, applied before it by the EQ and undone after it by the chain.
class LinkedToneHost
{
public:
    virtual ~LinkedToneHost() = default;

    // The tone stage's inverse response over the block, in place; audio thread.
    virtual void processToneInverse (juce::AudioBuffer<float>& block) noexcept = 0;

    bool toneLinked = false; // "Link" was on when the EQ last processed
    bool toneArmed = false;  // set by the EQ on each block its tone stage ran linked; cleared by the chain
};

} // namespace kolvaray
