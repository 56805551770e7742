#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kolvaray::ui
{

class HarmonicAnalyzer;

// The scrolling image of the analyzer's band history: one column per history frame, the newest at the right,
// 20 Hz at the bottom row and 20 kHz at the top. A refresh scrolls in only the frames analysed since the last.
class HarmonicSpectrogram
{
public:
    enum View
    {
        inputView = 0,
        outputView = 1,
        addedView = 2
    };

    static constexpr int mapSize = 256;

    // Brings the image up to date with the analyzer for a view, an image area `rows` pixels high (the image
    // keeps at least two rows) and the accent's base shade, which picks the warm or the cool map.
    void refresh (const HarmonicAnalyzer& analyzer, int rows, int view, juce::Colour accentBase);

    const juce::Image& getImage() const noexcept { return image; }
    bool hasMap() const noexcept { return mapBuilt; }
    bool isWarm() const noexcept { return warm; }
    juce::Colour mapEntry (int index) const noexcept;

    // The brightness 0..1 of one band: its level for INPUT and OUTPUT, for ADDED only the power the output has
    // beyond the input, faded in over the first few dB above it.
    static float bandValue (int view, float inputDb, float outputDb) noexcept;

    // Band values resampled to the image's rows, bottom row first; a row that covers several bands takes the
    // loudest of them, so a narrow peak still lights its row. imageRows is the image's own row count.
    static void valuesForRows (const float* bandValues, int bands, int imageRows, float* rowValues) noexcept;

    // The warm map goes with accents whose base shade has no more blue than red.
    static bool warmMapFor (juce::Colour accentBase) noexcept;
    static std::array<juce::PixelARGB, mapSize> buildMap (bool warm) noexcept;

private:
    void drawColumn (const HarmonicAnalyzer& analyzer, int column, juce::Image::BitmapData& pixels);

    juce::Image image;
    std::array<juce::PixelARGB, mapSize> map{};
    std::vector<float> columnValues, rowValues;
    std::uint64_t shownCount = 0;
    juce::Colour mapAccent;
    int shownView = addedView;
    bool mapBuilt = false;
    bool warm = true;
};

} // namespace kolvaray::ui
