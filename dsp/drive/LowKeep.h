#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kolvaray
{

// The AMP's LOW KEEP: the lowest octaves bypass the amp and cabinet clean and in mono, and are
// added back after them, following the level change the amp applied above the crossover.
class LowKeepStage
{
public:
    // Message thread: sets the rate, sizes the low band for blocks of up to maximumBlockSize
    // samples and resets.
    void prepare (double rate, int maximumBlockSize);

    void reset() noexcept;

    // Audio thread, before the amp: keeps the mono lows below clamp (lowKeepHz, 40, 250) and
    // measures the input above it; in mid/side the side loses its lows.
    void split (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float lowKeepHz,
                bool midSide) noexcept;

    // Audio thread, after the cabinet, same block: removes the processed lows and adds the kept ones.
    void recombine (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool midSide) noexcept;

    // The kept lows of the current block (channel 0), which a latency-aligned owner may delay.
    juce::AudioBuffer<float>& getLows() noexcept { return lows; }

    double getSampleRate() const noexcept { return sampleRate; }
    float getCutoff() const noexcept { return cutoff; }
    float getGain() const noexcept { return gain; }

private:
    struct Coefficients
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    struct State
    {
        float s1 = 0.0f, s2 = 0.0f;

        float run (const Coefficients& c, float x) noexcept
        {
            const float y = c.b0 * x + s1;
            s1 = c.b1 * x - c.a1 * y + s2;
            s2 = c.b2 * x - c.a2 * y;
            return y;
        }
    };

    void design (float frequency) noexcept;
    int usableSamples (int numSamples) const noexcept;

    double sampleRate = 96000.0;
    double inputHighEnergy = 0.0;
    double outputHighEnergy = 0.0;
    double blockInputHighEnergy = 0.0;
    float gain = -1.0f;
    float cutoff = -1.0f;
    Coefficients lowPass;
    Coefficients highPass;
    State lowState[2];
    State sideState[4];
    State inputState[2][2];
    State outputState[2][2];
    juce::AudioBuffer<float> lows;
};

} // namespace kolvaray
