#pragma once

#include <cstdint>

namespace kolvaray
{

constexpr int kNumDistAlgorithms = 44;

// How one shaper algorithm may voice a scene's DESTROY cores in the current voicing.
struct AlgorithmVoicing
{
    enum Category : std::uint8_t
    {
        neverVoice = 0,
        residueVoice = 1, // runs on a low-passed copy; its residue feeds the clipper
        directVoice = 2   // runs at twice the core rate, blended with the clipper's main branch
    };

    std::uint8_t category;
    float driveDbHalf;     // category 1: the whole travel; category 2: up to half travel
    float driveDbFull;     // category 2: from half to full travel
    float lowPassHz;       // 0: 6000 Hz for category 1, none for category 2
    float postCornerHz;    // end value of the DESTROY tone low-pass
    float characterTarget; // FUZZ moves a category-2 character toward it
    std::uint8_t foldPath; // category 2 runs the shaper with its auxiliary fold
    std::uint8_t coreRate; // category 2 runs at the core rate and holds for both 2x samples
    float clipScale;       // category 1 divides the clipper drive by 10^(dB * scale / 20)
    float trimFull;
    float trimHalf;
    float highPassHz;      // 0: 150 Hz
    std::uint8_t rateCode; // 1: twice the core rate, 2: core rate, 4: half the core rate
    std::uint8_t steepLowPass;

    class Table
    {
    public:
        // Out-of-range algorithms read the nearest row.
        const AlgorithmVoicing& operator[] (int algorithm) const noexcept;
        static constexpr int size() noexcept { return kNumDistAlgorithms; }
    };

    static const Table& table() noexcept;
};

// Output level of each algorithm at drive 0, 3, 6 ... 27 dB (drive compensation of residue voices).
struct AlgorithmLevel
{
    static constexpr int numSteps = 10;
    static constexpr float stepDb = 3.0f;

    float levels[numSteps];

    class Table
    {
    public:
        const AlgorithmLevel& operator[] (int algorithm) const noexcept;
        static constexpr int size() noexcept { return kNumDistAlgorithms; }
    };

    static const Table& table() noexcept;
};

} // namespace kolvaray
