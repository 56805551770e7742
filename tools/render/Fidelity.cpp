/*
 * Measures how far one render departs from another and turns the result into decibel margins, for
 * the whole length and per window. A direct comparison sums squared sample differences, while a
 * sketch keeps window energies and signed sums so that later renders can be judged without the
 * reference audio. Both paths end in finish, so their margins follow the same quiet-level rule and
 * can be passed to the same checks. The text functions store sketches and read them back, with an
 * optional noise floor that withinNoiseFloor can use to relax the limits.
 */
#include "Fidelity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace kolvaray::render
{
namespace
{
    // Takes energies, not RMS values, hence the factor 10 rather than 20: a reference of 1.0
    // against a difference of 1e-9 gives 90 dB.
    double marginDb (double referenceEnergy, double differenceEnergy) noexcept
    {
        if (differenceEnergy <= 0.0)
            return std::numeric_limits<double>::infinity();
        return 10.0 * std::log10 (referenceEnergy / differenceEnergy);
    }

    // Energy of a window at the quiet level, summed over two channels: 2400 samples give 2 * 2400
    // * 1e-12 = 4.8e-9. It scales with the sample count, so a short last window gets a
    // proportionally smaller minimum.
    double quietEnergy (int samplesInWindow) noexcept
    {
        return 2.0 * samplesInWindow * quietWindowRms * quietWindowRms;
    }

    // Clamps the index so a mono buffer is read once for each of the two channel passes, which
    // keeps its energy in line with the factor 2 in quietEnergy. The buffer needs at least one
    // channel.
    const float* channel (const juce::AudioBuffer<float>& buffer, int c) noexcept
    {
        return buffer.getReadPointer (std::min (c, buffer.getNumChannels() - 1));
    }

    // +1 or -1, fixed for (projection, channel, sample).
    double sign (int projection, int c, int sample) noexcept
    {
        // Channel takes bit 0, projection the bits from 1 and sample those from 8, so with eight
        // projections and two channels no two inputs collide before mixing. Stored sketches depend
        // on this exact sequence; changing it makes their projections incomparable with new ones.
        std::uint64_t z = ((std::uint64_t) (unsigned) sample << 8) ^ ((std::uint64_t) projection << 1) ^ (unsigned) c;
        z += 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return (z & 1u) != 0 ? 1.0 : -1.0;
    }

    Comparison finish (const std::vector<double>& reference, const std::vector<double>& difference, int window,
                       int length)
    {
        Comparison result;
        double referenceSum = 0.0, differenceSum = 0.0;
        for (size_t w = 0; w < reference.size(); ++w)
        {
            // The last window may be partial: with length 5000 and window 2400 the third has 200
            // samples.
            const int n = std::min (window, length - (int) w * window);
            referenceSum += reference[w];
            differenceSum += difference[w];
            result.windowMarginsDb.push_back (marginDb (std::max (reference[w], quietEnergy (n)), difference[w]));
        }
        // The whole margin comes from the summed energies, not from averaging window margins, so
        // loud windows weigh more.
        result.wholeMarginDb = marginDb (std::max (referenceSum, quietEnergy (length)), differenceSum);
        return result;
    }
} // namespace

int windowLength (double rate) noexcept
{
    // The minimum of 1 keeps the divisions by the window length valid at very low rates; 44100 Hz
    // gives 2205 samples.
    return std::max (1, (int) std::lround (windowSeconds * rate));
}

bool Comparison::passes() const noexcept
{
    // Written as a negated >= so that a NaN margin fails too.
    if (!lengthsMatch || !(wholeMarginDb >= wholeRenderMarginDb))
        return false;
    return std::all_of (windowMarginsDb.begin(), windowMarginsDb.end(), [] (double m) { return m >= windowMarginDb; });
}

bool withinNoiseFloor (const Comparison& test, const Comparison& floor)
{
    if (!test.lengthsMatch || !floor.lengthsMatch || test.windowMarginsDb.size() != floor.windowMarginsDb.size())
        return false;
    // The floor can only lower the limit: a floor of 80 dB asks for 74, while one of 120 dB still
    // asks for 90.
    if (!(test.wholeMarginDb >= std::min (wholeRenderMarginDb, floor.wholeMarginDb - floorSlackWholeDb)))
        return false;
    for (size_t w = 0; w < test.windowMarginsDb.size(); ++w)
        if (!(test.windowMarginsDb[w] >= std::min (windowMarginDb, floor.windowMarginsDb[w] - floorSlackWindowDb)))
            return false;
    return true;
}

std::vector<WindowMargin> Comparison::worstWindows (int n) const
{
    std::vector<WindowMargin> all;
    for (size_t w = 0; w < windowMarginsDb.size(); ++w)
        all.push_back ({(int) w, windowMarginsDb[w]});
    // Stable, so windows with equal margins stay in time order.
    std::stable_sort (all.begin(), all.end(), [] (const auto& a, const auto& b) { return a.marginDb < b.marginDb; });
    all.resize (std::min (all.size(), (size_t) std::max (0, n)));
    return all;
}

Comparison compareRenders (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& test, double rate)
{
    const int length = reference.getNumSamples();
    if (test.getNumSamples() != length || reference.getNumChannels() == 0 || test.getNumChannels() == 0)
    {
        Comparison mismatch;
        mismatch.lengthsMatch = false;
        mismatch.wholeMarginDb = -std::numeric_limits<double>::infinity();
        return mismatch;
    }

    const int window = windowLength (rate);
    // Rounds up so trailing samples get a window of their own; a length of zero gives no windows.
    const int windows = (length + window - 1) / window;
    std::vector<double> referenceEnergy ((size_t) windows, 0.0), differenceEnergy ((size_t) windows, 0.0);

    for (int c = 0; c < 2; ++c)
    {
        const float* r = channel (reference, c);
        const float* t = channel (test, c);
        for (int i = 0; i < length; ++i)
        {
            const double d = (double) t[i] - (double) r[i];
            referenceEnergy[(size_t) (i / window)] += (double) r[i] * r[i];
            differenceEnergy[(size_t) (i / window)] += d * d;
        }
    }
    return finish (referenceEnergy, differenceEnergy, window, length);
}

Sketch Sketch::of (const juce::AudioBuffer<float>& render, double rate)
{
    Sketch sketch;
    sketch.rate = rate;
    sketch.length = render.getNumSamples();
    if (render.getNumChannels() == 0)
        return sketch;

    const int window = windowLength (rate);
    const int windows = (sketch.length + window - 1) / window;
    sketch.energy.assign ((size_t) windows, 0.0);
    // Laid out window by window: projection k of window w sits at w * projections + k.
    sketch.project.assign ((size_t) windows * projections, 0.0);

    for (int c = 0; c < 2; ++c)
    {
        const float* x = channel (render, c);
        for (int i = 0; i < sketch.length; ++i)
        {
            const auto w = (size_t) (i / window);
            sketch.energy[w] += (double) x[i] * x[i];
            for (int k = 0; k < projections; ++k)
                sketch.project[w * projections + (size_t) k] += sign (k, c, i) * x[i];
        }
    }
    return sketch;
}

// Projections are linear, so subtracting stored from new ones gives the projections of the
// difference signal. The test is sketched at the stored rate so that both use the same windows.
Comparison Sketch::compare (const juce::AudioBuffer<float>& test) const
{
    if (test.getNumSamples() != length || test.getNumChannels() == 0)
    {
        Comparison mismatch;
        mismatch.lengthsMatch = false;
        mismatch.wholeMarginDb = -std::numeric_limits<double>::infinity();
        return mismatch;
    }

    const auto other = of (test, rate);
    std::vector<double> difference (energy.size(), 0.0);
    for (size_t w = 0; w < energy.size(); ++w)
    {
        double sum = 0.0;
        for (int k = 0; k < projections; ++k)
        {
            const double d = other.project[w * projections + (size_t) k] - project[w * projections + (size_t) k];
            sum += d * d;
        }
        // Squaring a signed sum gives the energy plus cross terms, which tend to cancel over the
        // projections. For differences 0.1 and 0.2 the square is 0.09 or 0.01 depending on the
        // signs, averaging to the true energy 0.05.
        difference[w] = sum / projections;
    }
    return finish (energy, difference, windowLength (rate), length);
}

std::string Sketch::toText() const
{
    std::string text;
    char line[64];
    // 17 significant digits let a double survive the trip through text unchanged.
    std::snprintf (line, sizeof (line), "%.17g %d %d\n", rate, length, (int) energy.size());
    text += line;
    for (size_t w = 0; w < energy.size(); ++w)
    {
        std::snprintf (line, sizeof (line), "%.17g", energy[w]);
        text += line;
        for (int k = 0; k < projections; ++k)
        {
            std::snprintf (line, sizeof (line), " %.17g", project[w * projections + (size_t) k]);
            text += line;
        }
        text += '\n';
    }
    return text;
}

// Fills a local sketch first, so out is untouched on failure. Text after the last expected number
// is ignored, which lets a floor line follow.
bool Sketch::fromText (const std::string& text, Sketch& out)
{
    std::istringstream in (text);
    in.imbue (std::locale::classic());
    Sketch s;
    int windows = 0;
    // The window count must agree with the rate and length, since compare relies on both sketches
    // having equally many windows.
    if (!(in >> s.rate >> s.length >> windows) || s.rate <= 0.0 || s.length < 0 || windows < 0 ||
        windows != (s.length + windowLength (s.rate) - 1) / windowLength (s.rate))
        return false;

    s.energy.assign ((size_t) windows, 0.0);
    s.project.assign ((size_t) windows * projections, 0.0);
    for (int w = 0; w < windows; ++w)
    {
        if (!(in >> s.energy[(size_t) w]))
            return false;
        for (int k = 0; k < projections; ++k)
            if (!(in >> s.project[(size_t) w * projections + (size_t) k]))
                return false;
    }
    out = std::move (s);
    return true;
}

std::string sketchFileEntry (const std::string& name, const Sketch& sketch)
{
    auto entry = "render " + name + "\n" + sketch.toText();
    if (sketch.hasFloor)
    {
        char number[32];
        entry += "floor";
        std::snprintf (number, sizeof (number), " %.3f", sketch.floor.wholeMarginDb);
        entry += number;
        for (double m : sketch.floor.windowMarginsDb)
        {
            std::snprintf (number, sizeof (number), " %.3f", m);
            entry += number;
        }
        entry += "\n";
    }
    return entry;
}

// Skips entries that do not parse; when a name occurs twice, the later valid entry replaces the
// earlier one.
std::map<std::string, Sketch> readSketchFile (const std::string& text)
{
    std::map<std::string, Sketch> sketches;
    const std::string marker = "render ";
    size_t at = text.find (marker);
    while (at != std::string::npos)
    {
        const auto lineEnd = text.find ('\n', at);
        if (lineEnd == std::string::npos)
            break;
        const auto name = text.substr (at + marker.size(), lineEnd - at - marker.size());
        const auto next = text.find ("\n" + marker, lineEnd);
        // The body runs up to and including the newline before the next marker.
        const auto body = text.substr (lineEnd + 1, next == std::string::npos ? std::string::npos : next - lineEnd);
        Sketch sketch;
        if (Sketch::fromText (body, sketch))
        {
            const auto floorAt = body.find ("\nfloor ");
            if (floorAt != std::string::npos)
            {
                std::istringstream in (body.substr (floorAt + 7));
                in.imbue (std::locale::classic());
                std::string word;
                std::vector<double> values;
                // Read as words because stream extraction into a double does not accept "inf",
                // which an exact match writes.
                while (in >> word)
                    values.push_back (word == "inf" ? std::numeric_limits<double>::infinity()
                                                    : std::atof (word.c_str()));
                // One whole-render value plus one per window; with any other count the sketch is
                // kept without a floor.
                if (values.size() == sketch.energy.size() + 1)
                {
                    sketch.floor.wholeMarginDb = values[0];
                    sketch.floor.windowMarginsDb.assign (values.begin() + 1, values.end());
                    sketch.hasFloor = true;
                }
            }
            sketches[name] = std::move (sketch);
        }
        // Steps over the newline so that at points to the marker itself.
        at = next == std::string::npos ? next : next + 1;
    }
    return sketches;
}

} // namespace kolvaray::render
