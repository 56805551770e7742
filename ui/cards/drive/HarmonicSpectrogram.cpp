/*
 * Keeps a scrolling image in step with an analyzer's band history. A refresh first finds out
 * whether size, view, colour map or frame count has made the image stale, then either redraws the
 * full width or shifts the old pixels left and draws just the new columns. Drawing a column turns
 * one history frame into a brightness per band, then per row, then into a colour from a 256-entry
 * table. The two value buffers are scratch space sized in refresh, and drawColumn takes its band
 * and row counts from their sizes, so it must not run before that.
 */
#include "ui/cards/drive/HarmonicSpectrogram.h"

#include "ui/cards/drive/HarmonicAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kolvaray::ui
{

namespace
{
    // Ascending from 0 to 1, as the search in buildMap needs. Both colour lists pair with these
    // positions by index, so a stop added here needs a colour in each.
    constexpr std::array<float, 7> mapStops{0.0f, 0.16f, 0.36f, 0.56f, 0.74f, 0.89f, 1.0f};
    constexpr std::array<std::uint32_t, 7> warmStops{0xFF0A0C10, 0xFF2B1013, 0xFF6E1A17, 0xFFB8281F,
                                                     0xFFF0582A, 0xFFFFA04A, 0xFFFFE2B0};
    constexpr std::array<std::uint32_t, 7> coolStops{0xFF0A0C10, 0xFF0F1C2B, 0xFF173F63, 0xFF2C73AD,
                                                     0xFF4FA3DD, 0xFF9BD3F2, 0xFFE6F6FF};

    // -100 dB is black, -10 dB the brightest.
    float brightness (float db) noexcept
    {
        // Linear in dB between the two ends: -55 dB gives 45 / 90 = 0.5.
        return std::clamp ((db + 100.0f) / 90.0f, 0.0f, 1.0f);
    }
} // namespace

void HarmonicSpectrogram::refresh (const HarmonicAnalyzer& analyzer, int rows, int view, juce::Colour accentBase)
{
    const int columns = analyzer.getHistoryFrames();
    const int imageRows = std::max (2, rows);
    view = std::clamp (view, (int) inputView, (int) addedView);
    bool everything = false;

    // A new image starts cleared, so there are no old columns worth shifting and the full history
    // is drawn again.
    if (!image.isValid() || image.getWidth() != columns || image.getHeight() != imageRows)
    {
        image = juce::Image (juce::Image::ARGB, columns, imageRows, true);
        everything = true;
    }

    if (view != shownView)
    {
        shownView = view;
        everything = true;
    }

    if (!mapBuilt || accentBase != mapAccent)
    {
        warm = warmMapFor (accentBase);
        map = buildMap (warm);
        mapAccent = accentBase;
        mapBuilt = true;
        everything = true;
    }

    const auto count = analyzer.getAnalysisCount();
    // The counts are unsigned, so the smaller-than test has to come first: it keeps the
    // subtraction from wrapping to a huge number after the analyzer's count has started over.
    if (count < shownCount || count - shownCount > (std::uint64_t) columns)
        everything = true; // re-prepared, or further behind than the image is wide

    if (!everything && count == shownCount)
        return;

    // With 400 columns, 1000 frames shown and 1003 analysed, fresh is 3: columns 3 to 399 move to
    // 0 to 396, and 397 to 399 are drawn.
    const int fresh = everything ? columns : (int) (count - shownCount);
    shownCount = count;
    columnValues.resize ((size_t) analyzer.getBands());
    rowValues.resize ((size_t) imageRows);

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    // Source and destination overlap within a row, which memmove allows and memcpy would not.
    if (!everything)
        for (int y = 0; y < imageRows; ++y)
            std::memmove (pixels.getLinePointer (y), pixels.getPixelPointer (fresh, y),
                          (size_t) ((columns - fresh) * pixels.pixelStride));

    for (int c = columns - fresh; c < columns; ++c)
        drawColumn (analyzer, c, pixels);
}

void HarmonicSpectrogram::drawColumn (const HarmonicAnalyzer& analyzer, int column, juce::Image::BitmapData& pixels)
{
    const int bands = (int) columnValues.size();
    const int imageRows = (int) rowValues.size();

    for (int b = 0; b < bands; ++b)
        columnValues[(size_t) b] = bandValue (shownView, analyzer.historyAt (HarmonicAnalyzer::inputLane, column, b),
                                              analyzer.historyAt (HarmonicAnalyzer::outputLane, column, b));

    valuesForRows (columnValues.data(), bands, imageRows, rowValues.data());

    for (int r = 0; r < imageRows; ++r)
    {
        // A row value of 0.5 gives 127.5, rounded to entry 128. Row 0 of the values is the lowest
        // band but image rows count from the top, hence the flipped y.
        const int entry = std::clamp ((int) std::lround (255.0f * rowValues[(size_t) r]), 0, mapSize - 1);
        *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (column, imageRows - 1 - r)) = map[(size_t) entry];
    }
}

juce::Colour HarmonicSpectrogram::mapEntry (int index) const noexcept
{
    return juce::Colour (map[(size_t) std::clamp (index, 0, mapSize - 1)].getInARGBMaskOrder());
}

float HarmonicSpectrogram::bandValue (int view, float inputDb, float outputDb) noexcept
{
    if (view == inputView)
        return brightness (inputDb);
    if (view == outputView)
        return brightness (outputDb);

    // Smoothstep weight: 0 up to 1.5 dB above the input, 1 from 6 dB on. At 3.75 dB, s is 0.5 and
    // so is the weight.
    const float s = std::clamp ((outputDb - inputDb - 1.5f) / 4.5f, 0.0f, 1.0f);
    const float weight = s * s * (3.0f - 2.0f * s);
    // Levels are subtracted as powers, not as dB: -30 dB out with -40 dB in leaves 0.0009, about
    // -30.5 dB. The negated test below keeps zero, negative and NaN differences away from the
    // logarithm.
    const double beyond = std::pow (10.0, outputDb / 10.0) - std::pow (10.0, inputDb / 10.0);
    if (weight == 0.0f || !(beyond > 0.0))
        return 0.0f;

    return brightness ((float) (10.0 * std::log10 (beyond))) * weight;
}

void HarmonicSpectrogram::valuesForRows (const float* bandValues, int bands, int imageRows, float* rowValues) noexcept
{
    if (imageRows <= 0)
        return;

    if (bands < 2)
    {
        std::fill (rowValues, rowValues + imageRows, bands == 1 ? bandValues[0] : 0.0f);
        return;
    }

    // The image's own rows (never fewer than two), not the area's: a 1-pixel area must not divide by zero.
    const float ratio = (float) (bands - 1) / (float) std::max (1, imageRows - 1);

    for (int r = 0; r < imageRows; ++r)
    {
        const float p = (float) r * ratio;
        // The top row lands on p = bands - 1; capping i one lower keeps i + 1 inside the array,
        // and the fraction becomes 1.
        const int i = std::min ((int) p, bands - 2);
        float v = bandValues[i] + (bandValues[i + 1] - bandValues[i]) * (p - (float) i);

        if (ratio > 1.0f)
        {
            // Looks half a row's span to each side. With 9 bands on 5 rows the ratio is 2, so row
            // 1 sits at p = 2 and takes the maximum of bands 1 to 3.
            const int from = std::max (0, (int) std::ceil (p - 0.5f * ratio));
            const int to = std::min (bands - 1, (int) (p + 0.5f * ratio));
            for (int k = from; k <= to; ++k)
                v = std::max (v, bandValues[k]);
        }

        rowValues[r] = v;
    }
}

bool HarmonicSpectrogram::warmMapFor (juce::Colour accentBase) noexcept
{
    return accentBase.getBlue() <= accentBase.getRed();
}

std::array<juce::PixelARGB, HarmonicSpectrogram::mapSize> HarmonicSpectrogram::buildMap (bool warm) noexcept
{
    const auto& stops = warm ? warmStops : coolStops;
    std::array<juce::PixelARGB, mapSize> entries{};

    for (int i = 0; i < mapSize; ++i)
    {
        const float t = (float) i / (float) (mapSize - 1);
        size_t upper = 0;
        // Stops at the first position not below t. Entry 128 has t = 0.502, so it blends the stops
        // at 0.36 and 0.56 with f = 0.71.
        while (upper + 1 < mapStops.size() && mapStops[upper] < t)
            ++upper;

        // Entry 0 finds stop 0 as both neighbours; the span is then 0 and f is set to 0 instead of
        // dividing by it.
        const size_t lower = upper == 0 ? 0 : upper - 1;
        const float span = mapStops[upper] - mapStops[lower];
        const float f = span > 0.0f ? std::clamp ((t - mapStops[lower]) / span, 0.0f, 1.0f) : 0.0f;
        entries[(size_t) i] =
            juce::Colour (stops[lower]).interpolatedWith (juce::Colour (stops[upper]), f).getPixelARGB();
    }

    return entries;
}

} // namespace kolvaray::ui
