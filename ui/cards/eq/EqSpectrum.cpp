/*
 * Turns captured mid and side samples into smoothed dB levels on logarithmically spaced points,
 * and those levels into paths ready to draw. Samples go into one ring per channel; once the rings
 * are full, a frame is transformed every hop, averaged into the points and passed through the
 * rise, fall and peak-hold stages. The view owns one analyser for the module's output and one for
 * its input, and feeds both from the module's taps. Attach comes first, then repeated pulls, then
 * path building, which does nothing until both analysers have been prepared.
 */
#include "ui/cards/eq/EqSpectrum.h"
#include "dsp/base/DspMath.h"

#include "dsp/modules/EqCompDsp.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

EqSpectrumAnalyzer::EqSpectrumAnalyzer() noexcept : fftSize (1 << settings.order) {}

void EqSpectrumAnalyzer::prepare (const EqSpectrumSettings& newSettings, double newRate)
{
    settings = newSettings;
    // The order is held to 4..16, so the FFT has 16 to 65536 samples and always a power of two,
    // which the index masks in analyseFrame rely on.
    settings.order = std::clamp ((int) settings.order, 4, 16);
    settings.hop = std::max (1, (int) settings.hop);
    settings.points = std::max (1, (int) settings.points);
    sampleRate = newRate > 0.0 ? newRate : 48000.0;
    fftSize = 1 << settings.order;
    fft = std::make_unique<juce::dsp::FFT> (settings.order);

    // A periodic Hann window: the divisor is n, not n - 1, so the sample that would repeat the
    // first zero is left out.
    const int n = fftSize;
    window.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (twoPi * i / n));

    fftInput.assign ((size_t) n, {});
    fftOutput.assign ((size_t) n, {});
    polledMid.assign ((size_t) EqCaptureTap::maxRead, 0.0f);
    polledSide.assign ((size_t) EqCaptureTap::maxRead, 0.0f);

    for (auto& lane : lanes)
    {
        lane.ring.assign ((size_t) n, 0.0f);
        lane.power.assign ((size_t) (n / 2 + 1), 0.0f);
        lane.display.assign ((size_t) settings.points, settings.floorDb);
        lane.peak.assign ((size_t) settings.points, settings.floorDb);
        lane.hold.assign ((size_t) settings.points, 0.0f);
        lane.smoothed.assign ((size_t) settings.points, 0.0);
    }

    // The weights depend on the settings, the rate and the FFT size, so they are built after all
    // three are set. frameCounter is not reset here and keeps counting across a new prepare.
    buildBinWeights();
    writeIndex = fill = sinceFrame = 0;
    prepared = true;
}

float EqSpectrumAnalyzer::pointFrequency (int point) const noexcept
{
    // Equal steps of the index are equal steps in octaves. The divisor is at least 1, so a single
    // point sits at minHz instead of dividing by zero.
    const double t = (double) point / std::max (settings.points - 1, 1);
    return (float) (settings.minHz * std::pow ((double) settings.maxHz / settings.minHz, t));
}

// Gives each point a run of FFT bins and a Hann-shaped weight for each, laid out over log
// frequency. The runs share one weight list, and a record tells where its part starts.
void EqSpectrumAnalyzer::buildBinWeights()
{
    const int half = fftSize / 2;
    const double binWidth = sampleRate / fftSize;

    weightsOfPoint.assign ((size_t) settings.points, {});
    weights.clear();

    for (int j = 0; j < settings.points; ++j)
    {
        const double fj = pointFrequency (j);
        // The band reaches 0.75 bandwidths to either side: at 1/6 octave, 1000 Hz covers about 917
        // to 1091 Hz. Low points would fall between bins, so the span is at least 2.5 bins. At 48
        // kHz with 16384 samples a bin is 2.93 Hz, and 20 Hz widens to 16.3..23.7 Hz, bins 6 to 8.
        double lo = fj * std::pow (2.0, -0.75 * settings.bandwidth);
        double hi = fj * std::pow (2.0, 0.75 * settings.bandwidth);
        if (hi - lo < 2.5 * binWidth)
        {
            lo = fj - 1.25 * binWidth;
            hi = fj + 1.25 * binWidth;
        }

        const int first = std::clamp ((int) std::ceil (lo / binWidth), 0, half);
        const int last = std::clamp ((int) std::floor (hi / binWidth), 0, half);
        const double span = std::log2 (hi / std::max (lo, 1e-9));

        auto& record = weightsOfPoint[(size_t) j];
        record.firstBin = first;
        record.firstWeight = (int) weights.size();

        double sum = 0.0;
        for (int k = first; k <= last; ++k)
        {
            // Bin 0 has no logarithm, and a band reaching 0 Hz or below has no log position; both
            // get weight 0, which may leave the fallback below to serve the point.
            const double u = k == 0 || lo <= 0.0 ? 0.0 : std::clamp (std::log2 (k * binWidth / lo) / span, 0.0, 1.0);
            const double w = 0.5 - 0.5 * std::cos (twoPi * u);
            weights.push_back ((float) w);
            sum += w;
        }

        if (sum > 1e-12)
        {
            // The weights of a point sum to 1, so smoothPoints gets an average of power, not a
            // total that grows with the band's width.
            for (size_t i = (size_t) record.firstWeight; i < weights.size(); ++i)
                weights[i] = (float) (weights[i] / sum);
            record.count = last - first + 1;
        }
        else
        {
            // Drops the zero weights just added and reads the nearest bin alone. Points above half
            // the sample rate end here too, on the last bin.
            weights.resize ((size_t) record.firstWeight);
            record.firstBin = std::clamp ((int) std::lround (fj / binWidth), 0, half);
            weights.push_back (1.0f);
            record.count = 1;
        }
    }
}

bool EqSpectrumAnalyzer::pull (const EqCaptureTap& tap)
{
    // The poll writes into these buffers, and it has to run before prepare because the rate comes
    // from the reader.
    if (polledMid.empty())
    {
        polledMid.assign ((size_t) EqCaptureTap::maxRead, 0.0f);
        polledSide.assign ((size_t) EqCaptureTap::maxRead, 0.0f);
    }

    const int count = reader.poll (tap, polledMid.data(), polledSide.data());

    // A tap prepared again (or met for the first time) starts this over at its rate; the reader has skipped
    // what was written before.
    if (!prepared || reader.generation != tapGeneration)
    {
        // Whatever this poll returned is not pushed; analysis starts with the next pull, on
        // cleared rings.
        const auto kept = settings;
        prepare (kept, reader.rate);
        tapGeneration = reader.generation;
        return false;
    }

    return push (polledMid.data(), polledSide.data(), count);
}

bool EqSpectrumAnalyzer::push (const float* mid, const float* side, int count)
{
    if (!prepared)
        prepare (settings, sampleRate);

    const int before = frameCounter;
    auto& midRing = lanes[0].ring;
    auto& sideRing = lanes[1].ring;

    for (int i = 0; i < count; ++i)
    {
        midRing[(size_t) writeIndex] = mid[i];
        sideRing[(size_t) writeIndex] = side[i];
        writeIndex = (writeIndex + 1) % fftSize;
        fill = std::min (fill + 1, fftSize);

        // sinceFrame also counts while the ring fills, so with the defaults the first frame comes
        // at sample 16384 and the following ones every 2048.
        if (++sinceFrame >= settings.hop && fill == fftSize)
        {
            sinceFrame = 0;
            analyseFrame();
        }
    }

    return frameCounter != before;
}

void EqSpectrumAnalyzer::analyseFrame()
{
    const int n = fftSize;
    // The time between frames, 42.7 ms for 2048 samples at 48 kHz. All the rise and fall speeds
    // are derived from it, so they don't depend on the hop or the rate.
    const double dt = settings.hop / sampleRate;
    // A Hann window halves a sine's amplitude and the transform splits it over two mirrored bins,
    // so 4 / n makes a sine of amplitude 1 centred on a bin read as power 1 there, 0 dB. The
    // further 0.25 is the squared half of the mid and side separation.
    const float scale = 4.0f / (float) n;
    const float powerScale = 0.25f * scale * scale;

    // Both channels in one complex transform, mid as the real part and side as the imaginary part (oldest
    // first); their spectra part again by symmetry: M[k] = (X[k] + X*[N-k]) / 2, S[k] = (X[k] - X*[N-k]) / 2j.
    const auto& midRing = lanes[0].ring;
    const auto& sideRing = lanes[1].ring;
    for (int i = 0; i < n; ++i)
    {
        // With the ring full, writeIndex points at the oldest sample.
        const int r = (writeIndex + i) & (n - 1);
        fftInput[(size_t) i] = {midRing[(size_t) r] * window[(size_t) i], sideRing[(size_t) r] * window[(size_t) i]};
    }

    fft->perform (fftInput.data(), fftOutput.data(), false);

    auto& midPower = lanes[0].power;
    auto& sidePower = lanes[1].power;
    for (int k = 0; k <= n / 2; ++k)
    {
        const auto a = fftOutput[(size_t) k];
        // The mask sends k = 0 to bin 0 instead of n, one past the end.
        const auto b = std::conj (fftOutput[(size_t) ((n - k) & (n - 1))]);
        midPower[(size_t) k] = std::norm (a + b) * powerScale;
        // Dividing by j turns the phase only, so the power needs no step for it.
        sidePower[(size_t) k] = std::norm (a - b) * powerScale;
    }

    for (auto& lane : lanes)
        smoothPoints (lane, dt);

    ++frameCounter;
}

// Runs one channel's bin powers through four stages per point: weighted average, power smoothing,
// display level and peak level. At a 42.7 ms frame the defaults give a = 0.069, r = 0.76, a fall
// of 0.51 dB and a peak fall of 1.02 dB per frame.
void EqSpectrumAnalyzer::smoothPoints (Lane& lane, double dt)
{
    const double a = settings.powerTimeMs <= 0.0f ? 1.0 : 1.0 - std::exp (-dt / (settings.powerTimeMs / 1000.0));
    const float r = settings.attackMs <= 0.0f ? 1.0f : (float) (1.0 - std::exp (-dt / (settings.attackMs / 1000.0)));
    const double jump = std::pow (10.0, settings.jumpDb / 10.0);
    const float fall = (float) (settings.fallDbPerSecond * dt);
    const float peakFall = (float) (settings.peakFallDbPerSecond * dt);

    for (size_t j = 0; j < weightsOfPoint.size(); ++j)
    {
        const auto& record = weightsOfPoint[j];
        const float* w = weights.data() + record.firstWeight;
        const float* p = lane.power.data() + record.firstBin;
        float partial[4] = {};
        int i = 0;
        for (; i + 4 <= record.count; i += 4)
            for (int l = 0; l < 4; ++l)
                partial[l] += w[i + l] * p[i + l];
        for (; i < record.count; ++i)
            partial[0] += w[i] * p[i];
        double x = (double) partial[0] + partial[1] + partial[2] + partial[3];

        auto& previous = lane.smoothed[j];
        // A rise beyond the jump factor (6 dB is about 3.98 times the power) skips the smoothing.
        // After prepare the previous power is 0, so the first signal is shown at its own level
        // instead of creeping up.
        x = x > previous * jump ? x : previous + (x - previous) * a;
        previous = x;

        // The tiny offset keeps the logarithm finite in silence, and the floor then bounds the
        // result.
        const float level = std::max ((float) (10.0 * std::log10 (x + 1e-30)), settings.floorDb);

        auto& display = lane.display[j];
        if (level > display)
            display += (level - display) * r;
        else
            display = std::max (display - fall, level);

        auto& peak = lane.peak[j];
        // Seconds since the display last reached the peak. Past holdSeconds the peak sinks, but
        // never below the display level.
        auto& hold = lane.hold[j];
        if (display >= peak)
        {
            peak = display;
            hold = 0.0f;
        }
        else
        {
            hold += (float) dt;
            if (hold > settings.holdSeconds)
                peak = std::max (peak - peakFall, display);
        }
    }
}

// Detaching reaches into the module, so the module has to outlive this view or be detached before.
EqSpectrumView::~EqSpectrumView()
{
    detach();
}

void EqSpectrumView::attach (EqCompDsp* newModule)
{
    if (newModule == module)
        return;

    detach();
    // New analysers are unprepared, so the next pull prepares them at the new tap's rate and no
    // level of the previous module carries over.
    output = EqSpectrumAnalyzer();
    input = EqSpectrumAnalyzer();
    sideHasSignal = false;
    for (auto& list : pointLists)
        list.clear();

    module = newModule;
    if (module != nullptr)
    {
        module->postTap.attachReader();
        module->preTap.attachReader();
    }
}

void EqSpectrumView::detach()
{
    if (module == nullptr)
        return;

    module->postTap.detachReader();
    module->preTap.detachReader();
    module = nullptr;
}

bool EqSpectrumView::pull()
{
    if (module == nullptr)
        return false;

    // Both, always: neither tap may fall behind.
    const bool fromOutput = output.pull (module->postTap);
    const bool fromInput = input.pull (module->preTap);
    return fromOutput || fromInput;
}

void EqSpectrumView::buildPaths (juce::Rectangle<float> plot, float rangeDb)
{
    juce::ignoreUnused (rangeDb); // the spectrum keeps its own 0 .. -80 dB scale whatever the curve's range
    if (output.displayLevels (0).empty() || input.displayLevels (0).empty())
        return;

    // At least two columns, so each line has a segment and front() and back() exist.
    const int count = std::max ((int) std::ceil (plot.getWidth()), 2);
    const std::vector<float>* sources[4] = {&output.displayLevels (0), &output.displayLevels (1),
                                            &output.peakLevels (0), &input.displayLevels (0)};

    for (size_t list = 0; list < 4; ++list)
    {
        const auto& values = *sources[list];
        const int m = (int) values.size();
        auto& points = pointLists[list];
        points.resize ((size_t) count);

        for (int p = 0; p < count; ++p)
        {
            // The points are evenly spaced in log frequency, so the position across the plot maps
            // linearly to an index. With 1000 points on a 500 px plot, column 250 gives 499.5, the
            // mean of points 499 and 500.
            const float t = std::clamp ((float) p / std::max (plot.getWidth(), 1.0f), 0.0f, 1.0f);
            const float position = std::clamp (t * (float) (m - 1), 0.0f, (float) (m - 1));
            const int i0 = (int) position;
            const int i1 = std::min (i0 + 1, m - 1);
            const float v = values[(size_t) i0] + (values[(size_t) i1] - values[(size_t) i0]) * (position - (float) i0);
            // 0 dB is the top edge and -80 dB the bottom: -20 dB lies a quarter of the way down.
            // Levels outside that stay on the edge.
            const float level = std::clamp (-v / 80.0f, 0.0f, 1.0f);
            points[(size_t) p] = {plot.getX() + (float) p, plot.getY() + level * plot.getHeight()};
        }

        auto& line = lines[list];
        line.clear();
        line.preallocateSpace (3 * count + 8);
        line.startNewSubPath (points.front());
        for (size_t p = 1; p < points.size(); ++p)
            line.lineTo (points[p]);
    }

    // The area is a closed copy run down to the plot's bottom edge; the line itself stays open, so
    // stroking it draws no border.
    const auto closeArea =
        [&plot] (juce::Path& area, const juce::Path& line, const std::vector<juce::Point<float>>& points)
    {
        area = line;
        area.lineTo (points.back().x, plot.getBottom());
        area.lineTo (points.front().x, plot.getBottom());
        area.closeSubPath();
    };
    closeArea (outputArea, lines[0], pointLists[0]);
    closeArea (inputArea, lines[3], pointLists[3]);

    // The side counts as present once a point rises more than 1.5 px off the bottom; on a 160 px
    // plot that is above -79.25 dB.
    sideHasSignal = std::any_of (pointLists[1].begin(), pointLists[1].end(),
                                 [&plot] (juce::Point<float> p) { return p.y < plot.getBottom() - 1.5f; });
}

} // namespace kolvaray::ui
