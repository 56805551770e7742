/*
 * Feeds synthetic notes with known partials to HarmonicAnalyzer and checks the levels, THD,
 * even/odd balance, history and timing it reports. Most cases build an input and an output signal
 * of one full ring, pass both through analyseOnce and compare the result with the levels put in.
 * The streaming cases call prepare first and then push or pull, because the count, the result and
 * the ring fill all start again at a prepare. Level arrays are indexed from zero, so slot h holds
 * harmonic h + 1.
 */
#include "HarmonicSignals.h"

#include "dsp/drive/HarmonicTap.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kolvaray
{
namespace
{
    using testing::analyseOnce;
    using testing::note;
    using testing::scaled;
    using ui::HarmonicAnalyzer;
    using ui::HarmonicResult;

    // Ring length in samples as well as transform size. At 48 kHz a bin is 48000 / 8192 = 5.86 Hz
    // wide, and one ring holds eight hops of 1024.
    constexpr int fft = 8192;
    // The level that a harmonic or history band reads when it holds nothing. The tests compare it
    // with EXPECT_EQ, so the analyzer has to give exactly this value and not merely something
    // close to it.
    constexpr float floorDb = -120.0f;

    // Matches the "no signal" result, in which the level arrays hold 0.0 and not the floor. A
    // reader must therefore check valid before using a level, since 0.0 dB would otherwise look
    // like a full-scale harmonic.
    bool isAllZero (const HarmonicResult& r)
    {
        auto zero = [] (const auto& levels)
        { return std::all_of (levels.begin(), levels.end(), [] (float v) { return v == 0.0f; }); };
        return !r.valid && r.fundamentalHz == 0.0f && zero (r.inputDb) && zero (r.outputDb) && zero (r.addedDb) &&
               r.addedThd == 0.0f && r.addedBalanceDb == 0.0f && !r.somethingAdded;
    }

    // A pure sine, in and out unchanged: H1 at its frequency and level, nothing above it, nothing added.
    struct SineCase
    {
        // Frequency and sample rate are in Hz. The level is in dB, where 0 dB is an amplitude of
        // 1.
        double hz, rate, levelDb;
    };

    class HarmonicAnalyzerSine : public ::testing::TestWithParam<SineCase>
    {
    };

    TEST_P (HarmonicAnalyzerSine, ReadsH1AtItsFrequencyAndAddsNothing)
    {
        const auto c = GetParam();
        const auto sine = note (c.hz, c.rate, fft, {{1, c.levelDb}});
        HarmonicAnalyzer analyzer;
        const auto r = analyseOnce (analyzer, sine, sine, c.rate);

        ASSERT_TRUE (r.valid);
        // A tenth of a bin is 0.59 Hz at 48 kHz, so taking the nearest bin is not enough. The 97
        // Hz case lies at bin 16.55, about midway between two bins, and needs interpolation to
        // pass.
        EXPECT_NEAR (r.fundamentalHz, c.hz, 0.1 * c.rate / fft) << "within a tenth of a bin";
        EXPECT_NEAR (r.inputDb[0], c.levelDb, 0.5);
        EXPECT_NEAR (r.outputDb[0], c.levelDb, 0.5);
        // Slot 0 of the added levels repeats the output's fundamental, so it is not itself an
        // added harmonic. Code that sums added harmonics has to start at slot 1.
        EXPECT_FLOAT_EQ (r.addedDb[0], r.outputDb[0]);

        for (size_t h = 1; h < 12; ++h)
        {
            // Leakage may reach 90 dB below the note, but the limit never drops under the floor. A
            // 0 dB note allows -90 dB; a -60 dB note would give -150 dB, so the limit becomes -120
            // dB and the reading must be the floor.
            EXPECT_LE (r.inputDb[h], std::max (c.levelDb - 90.0, (double) floorDb)) << "H" << h + 1;
            EXPECT_EQ (r.addedDb[h], floorDb) << "H" << h + 1;
        }

        EXPECT_EQ (r.addedThd, 0.0f);
        EXPECT_FALSE (r.somethingAdded);
    }

    INSTANTIATE_TEST_SUITE_P (Sines, HarmonicAnalyzerSine,
                              ::testing::Values (SineCase{1000.0, 48000.0, 0.0}, SineCase{220.0, 44100.0, -12.0},
                                                 SineCase{97.0, 48000.0, -30.0}, SineCase{3150.0, 96000.0, -6.0},
                                                 SineCase{4900.0, 48000.0, -60.0}));

    // Known harmonics in and out: every level read within 0.5 dB, the input's own harmonics (scaled by the
    // stage's gain) not counted as added, THD and the even share as the added powers give them.
    struct MixCase
    {
        // Used as the SCOPED_TRACE text, so a failure inside the shared loop tells which mix it
        // came from.
        const char* name;
        // An initializer_list does not own its elements. The backing arrays last as long as
        // mixCases because MixCase is an aggregate; a constructor taking these lists would leave
        // the members dangling.
        std::initializer_list<testing::Partial> input, output;
        std::initializer_list<testing::Partial> added; // the harmonics the stage added, at their levels
        double thdPercent, evenPercent;
    };

    // Expected THD is the root of the summed added powers relative to the output's H1. In the
    // first mix H2 is 20 dB and H3 30 dB below H1, so the powers are 0.01 and 0.001, THD is 10.5 %
    // and the even share 0.01 / 0.011 = 90.9 %. In the gain case H1 rises 12 dB, which lifts the
    // input's H3 from -58 to -46 dB, exactly the output's H3, so only H2 and H5 count.
    const MixCase mixCases[] = {
        {"H2 and H3 on a clean note",
         {{1, -6}},
         {{1, -6}, {2, -26}, {3, -36}},
         {{2, -26}, {3, -36}},
         100.0 * std::sqrt (0.01 + 0.001),
         100.0 * 0.01 / 0.011},
        {"H3 already in, H2 added",
         {{1, 0}, {3, -40}},
         {{1, 0}, {2, -30}, {3, -40}},
         {{2, -30}},
         100.0 * std::sqrt (0.001),
         100.0},
        {"gain stage keeps the input's H3, adds H2 and H5",
         {{1, -18}, {3, -58}},
         {{1, -6}, {2, -36}, {3, -46}, {5, -46}},
         {{2, -36}, {5, -46}},
         100.0 * std::sqrt (0.001 + 0.0001),
         100.0 * 0.001 / 0.0011},
        {"odd only",
         {{1, -3}},
         {{1, -3}, {3, -23}, {5, -33}, {7, -43}},
         {{3, -23}, {5, -33}, {7, -43}},
         100.0 * std::sqrt (0.01 + 0.001 + 0.0001),
         0.0},
    };

    TEST (HarmonicAnalyzer, KnownHarmonicMixesReadTheirLevelsThdAndBalance)
    {
        const double rate = 48000.0, f0 = 440.0;

        for (const auto& c : mixCases)
        {
            SCOPED_TRACE (c.name);
            HarmonicAnalyzer analyzer;
            const auto r = analyseOnce (analyzer, note (f0, rate, fft, c.input), note (f0, rate, fft, c.output), rate);
            ASSERT_TRUE (r.valid);
            EXPECT_NEAR (r.fundamentalHz, f0, 0.5);

            for (const auto& p : c.input)
                EXPECT_NEAR (r.inputDb[(size_t) p.harmonic - 1], p.levelDb, 0.5) << "input H" << p.harmonic;
            for (const auto& p : c.output)
                EXPECT_NEAR (r.outputDb[(size_t) p.harmonic - 1], p.levelDb, 0.5) << "output H" << p.harmonic;

            // Goes through all the harmonics above H1, not just the listed ones, so a harmonic
            // wrongly reported as added fails as well as one that is missed.
            for (int h = 2; h <= 12; ++h)
            {
                const auto* added = std::find_if (c.added.begin(), c.added.end(),
                                                  [h] (const testing::Partial& p) { return p.harmonic == h; });
                if (added != c.added.end())
                    EXPECT_NEAR (r.addedDb[(size_t) h - 1], added->levelDb, 0.5) << "added H" << h;
                else
                    EXPECT_LT (r.addedDb[(size_t) h - 1], -90.0f) << "H" << h << " is not added";
            }

            EXPECT_TRUE (r.somethingAdded);
            EXPECT_NEAR (r.addedThd, c.thdPercent, 0.06 * c.thdPercent) << "0.5 dB of level is 6 % of THD";
            // Turns the balance, 10 log10 of even over odd power, back into an even share in
            // percent: 10 dB gives 100 / (0.1 + 1) = 90.9. Comparing shares keeps the one-sided
            // mixes testable, because their power ratio would be zero or infinite. For those, the
            // tolerance of 1.5 asks for a balance beyond about 18 dB either way.
            const double even = 100.0 / (std::pow (10.0, -r.addedBalanceDb / 10.0) + 1.0);
            EXPECT_NEAR (even, c.evenPercent, 1.5);
        }
    }

    // The mended fault: levels at the floor carry no power, so the output's floor minus a scaled-down input
    // floor is not "added". A quiet note through an attenuating clean stage adds nothing.
    TEST (HarmonicAnalyzer, ACleanAttenuatingStageAddsNothing)
    {
        struct Case
        {
            double levelDb, gain;
        };

        // The inputs all stay above the -90 dB search threshold, so the note is found in the input
        // and the gain comes from a real pair of H1 levels. The quietest output is -55 dB times
        // 0.03, about -85.5 dB.
        for (const auto c : {Case{0.0, 0.3}, Case{-40.0, 0.1}, Case{-55.0, 0.03}, Case{-20.0, 0.5}})
        {
            SCOPED_TRACE (::testing::Message() << c.levelDb << " dB times " << c.gain);
            const auto input = note (1000.0, 48000.0, fft, {{1, c.levelDb}});
            HarmonicAnalyzer analyzer;
            const auto r = analyseOnce (analyzer, input, scaled (input, c.gain), 48000.0);

            ASSERT_TRUE (r.valid);
            EXPECT_NEAR (r.outputDb[0], c.levelDb + 20.0 * std::log10 (c.gain), 0.5);
            // Exact equality matters: a tiny leftover power in any slot would lift it off the
            // floor, and could then show up in the THD and in somethingAdded.
            for (size_t h = 1; h < 12; ++h)
                EXPECT_EQ (r.addedDb[h], floorDb) << "H" << h + 1;
            EXPECT_FALSE (r.somethingAdded);
            EXPECT_EQ (r.addedThd, 0.0f);
        }
    }

    // The note is looked for in the input first, in the output when the input is below -90 dB, and only
    // between 20 Hz and 5 kHz.
    TEST (HarmonicAnalyzer, FundamentalSearchFallsBackToTheOutputAndKeepsToItsRange)
    {
        const double rate = 48000.0;

        {
            SCOPED_TRACE ("input below -90 dB, output at -20 dB");
            HarmonicAnalyzer analyzer;
            // The input's H1 at -95 dB is under the threshold while the output's at -20 dB is well
            // above it, so only the fallback can find this note. The input level must still be
            // measured at the frequency found in the output.
            const auto r = analyseOnce (analyzer, note (1000.0, rate, fft, {{1, -95}, {3, -106}}),
                                        note (1000.0, rate, fft, {{1, -20}, {3, -104}}), rate);
            ASSERT_TRUE (r.valid);
            EXPECT_NEAR (r.fundamentalHz, 1000.0, 0.5);
            EXPECT_NEAR (r.inputDb[0], -95.0, 0.5);
            EXPECT_NEAR (r.outputDb[0], -20.0, 0.5);
            // With the stage's gain (75 dB) the input's H3 would cover the output's; the gain is taken as 1
            // since the input's note is below the threshold, so H3 counts as added.
            EXPECT_GT (r.addedDb[2], -118.0f);
            // With a gain of 1, taking the input's H3 power at -106 dB from the output's at -104
            // dB leaves about -108.3 dB, inside the window. The upper bound is the output's own
            // H3, which the added part cannot exceed.
            EXPECT_LT (r.addedDb[2], -104.0f);
        }
        {
            SCOPED_TRACE ("a note above 5 kHz is not the fundamental");
            HarmonicAnalyzer analyzer;
            const auto tone = note (8000.0, rate, fft, {{1, 0}});
            EXPECT_FALSE (analyseOnce (analyzer, tone, tone, rate).valid);

            // This note is 60 dB weaker than the 8 kHz tone it is mixed with. The search must pick
            // the strongest peak inside its range and not the strongest in the spectrum.
            const auto withLowNote = note (500.0, rate, fft, {{1, -60}});
            std::vector<float> mix (tone.size());
            for (size_t i = 0; i < mix.size(); ++i)
                mix[i] = tone[i] + withLowNote[i];
            const auto r = analyseOnce (analyzer, mix, mix, rate);
            ASSERT_TRUE (r.valid);
            EXPECT_NEAR (r.fundamentalHz, 500.0, 0.5);
        }
        {
            SCOPED_TRACE ("both below -90 dB");
            HarmonicAnalyzer analyzer;
            // At -93 dB the note misses the threshold in the input and again in the fallback, so
            // the whole result must be zeroed and not only its valid flag.
            const auto quiet = note (1000.0, rate, fft, {{1, -93}});
            EXPECT_TRUE (isAllZero (analyseOnce (analyzer, quiet, quiet, rate)));
        }
    }

    TEST (HarmonicAnalyzer, SilenceAndGarbageGiveNoSignal)
    {
        const std::vector<float> silence (fft, 0.0f);
        // Every sample is non-finite: infinity at each third index, NaN elsewhere.
        const auto garbage = []
        {
            std::vector<float> g (fft, std::numeric_limits<float>::quiet_NaN());
            for (size_t i = 0; i < g.size(); i += 3)
                g[i] = std::numeric_limits<float>::infinity();
            return g;
        }();

        for (const auto* input : {&silence, &garbage})
        {
            HarmonicAnalyzer analyzer;
            EXPECT_TRUE (isAllZero (analyseOnce (analyzer, *input, *input, 48000.0)));
            EXPECT_EQ (analyzer.getAnalysisCount(), 1u) << "the history frame is still written";

            for (int band = 0; band < analyzer.getBands(); ++band)
            {
                // NaN compares unequal to everything, so these checks also show that no NaN
                // reaches the history. The difference lane reads 0 because both levels are at the
                // floor, and their difference is no change.
                EXPECT_EQ (analyzer.historyAt (HarmonicAnalyzer::inputLane, 255, band), floorDb);
                EXPECT_EQ (analyzer.historyAt (HarmonicAnalyzer::outputLane, 255, band), floorDb);
                EXPECT_EQ (analyzer.historyAt (HarmonicAnalyzer::differenceLane, 255, band), 0.0f);
            }
        }
    }

    // The first analysis waits for full rings (the hop counter counts meanwhile); then one every 1024 samples.
    TEST (HarmonicAnalyzer, AnalysesRunWhenTheRingsAreFullThenEveryHop)
    {
        HarmonicAnalyzer analyzer;
        analyzer.prepare ({}, 48000.0);
        // The pushes below all read from the start of this buffer, so the phase jumps between
        // them. That does no harm here, as only the number of samples decides when an analysis
        // runs.
        const auto sine = note (1000.0, 48000.0, 4 * fft, {{1, -6}});
        const float* s = sine.data();

        EXPECT_FALSE (analyzer.push (s, s, fft - 1));
        EXPECT_EQ (analyzer.getAnalysisCount(), 0u);
        // Sample 8192 fills the rings and triggers the first analysis at once, though the hop
        // counter passed 1024 long before.
        EXPECT_TRUE (analyzer.push (s, s, 1));
        EXPECT_EQ (analyzer.getAnalysisCount(), 1u);
        EXPECT_FALSE (analyzer.push (s, s, 1023));
        EXPECT_TRUE (analyzer.push (s, s, 1));
        EXPECT_EQ (analyzer.getAnalysisCount(), 2u);
        // One push can run several analyses yet returns a single true. These 5220 samples hold
        // five hops, which takes the count from 2 to 7 and leaves 100 samples towards the next.
        EXPECT_TRUE (analyzer.push (s, s, 5 * 1024 + 100));
        EXPECT_EQ (analyzer.getAnalysisCount(), 7u);

        analyzer.prepare ({}, 48000.0);
        EXPECT_EQ (analyzer.getAnalysisCount(), 0u);
        EXPECT_FALSE (analyzer.getResult().valid) << "a prepare clears the result";
        EXPECT_FALSE (analyzer.push (s, s, fft - 1)) << "and waits for full rings again";
    }

    // The history keeps the newest frame at column 255 and the oldest at column 0; its bands are log-spaced
    // from 20 Hz to 20 kHz, so a 1 kHz note lights the band whose centre is next to 1 kHz.
    TEST (HarmonicAnalyzer, HistoryKeepsFramesOldestFirstInLogBands)
    {
        const double rate = 48000.0;
        HarmonicAnalyzer analyzer;
        analyzer.prepare ({}, rate);
        const auto input = note (1000.0, rate, fft, {{1, -6}});
        const auto output = scaled (input, 0.5);
        analyzer.push (input.data(), output.data(), fft);

        int loudest = 0;
        // Band 0 is the starting candidate, so the scan begins at 1. The strict comparison keeps
        // the lowest band on a tie.
        for (int band = 1; band < 160; ++band)
            if (analyzer.historyAt (0, 255, band) > analyzer.historyAt (0, 255, loudest))
                loudest = band;

        // Band 0 is centred on 20 Hz and band 159 on 20 kHz. The band nearest 1 kHz is 90, with
        // its centre at about 998 Hz. The tolerance below is half a band step in octaves, so a
        // neighbouring band would fail.
        const double centre = 20.0 * std::pow (1000.0, loudest / 159.0);
        EXPECT_NEAR (std::log2 (centre / 1000.0), 0.0, 0.5 * std::log2 (1000.0) / 159.0 + 1e-3);
        EXPECT_NEAR (analyzer.historyAt (0, 255, loudest), -6.0, 1.0);
        EXPECT_NEAR (analyzer.historyAt (1, 255, loudest), -12.0, 1.0);
        // Halving the amplitude is -6.02 dB. The tolerance is far tighter than for the single
        // lanes because a reading error caused by the note's place in its band is the same in both
        // lanes and cancels.
        EXPECT_NEAR (analyzer.historyAt (2, 255, loudest), -6.02, 0.05) << "lane 2 is output minus input";
        EXPECT_EQ (analyzer.historyAt (0, 254, loudest), floorDb) << "the frame before the first is empty";
        EXPECT_EQ (analyzer.historyAt (0, 0, loudest), floorDb);

        // Clamped indexes.
        EXPECT_EQ (analyzer.historyAt (7, 255, loudest), analyzer.historyAt (2, 255, loudest));
        EXPECT_EQ (analyzer.historyAt (-1, 255, loudest), analyzer.historyAt (0, 255, loudest));
        EXPECT_EQ (analyzer.historyAt (0, 9999, loudest), analyzer.historyAt (0, 255, loudest));
        EXPECT_EQ (analyzer.historyAt (0, -5, loudest), analyzer.historyAt (0, 0, loudest));
        EXPECT_EQ (analyzer.historyAt (0, 255, -3), analyzer.historyAt (0, 255, 0));
        EXPECT_EQ (analyzer.historyAt (0, 255, 400), analyzer.historyAt (0, 255, 159));

        // Eight more frames, the last of them silent throughout: the note's frame moves eight columns left.
        const std::vector<float> silence (fft, 0.0f);
        // Each hop replaces 1024 of the 8192 samples, so the first seven frames still contain some
        // of the sine. Only the eighth sees pure silence and can read exactly the floor. The
        // note's frame goes from column 255 to 247.
        analyzer.push (silence.data(), silence.data(), fft);
        EXPECT_EQ (analyzer.getAnalysisCount(), 9u);
        EXPECT_NEAR (analyzer.historyAt (0, 247, loudest), -6.0, 1.0);
        EXPECT_EQ (analyzer.historyAt (0, 255, loudest), floorDb);
    }

    TEST (HarmonicAnalyzer, BandBinsCoverTheirBandAndStayInTheSpectrum)
    {
        HarmonicAnalyzer analyzer;
        analyzer.prepare ({}, 48000.0);
        // The lowest band centres are about 0.9 Hz apart against bins of 5.86 Hz. A band narrower
        // than a bin must still get one, hence the check that low never exceeds high.
        const double binHz = 48000.0 / fft;

        for (int band = 0; band < analyzer.getBands(); ++band)
        {
            const int lo = analyzer.bandLowBinAt (band), hi = analyzer.bandHighBinAt (band);
            EXPECT_LE (lo, hi) << band;
            EXPECT_GE (lo, 0);
            EXPECT_LE (hi, fft / 2);
            const double centre = 20.0 * std::pow (1000.0, band / 159.0);
            EXPECT_LE (lo * binHz, centre + binHz) << band;
            EXPECT_GE (hi * binHz, centre - binHz) << band;
        }

        EXPECT_EQ (analyzer.bandLowBinAt (0), analyzer.bandHighBinAt (0)) << "20 Hz is narrower than a bin";
        // 20 Hz lies at 20 / 5.86 = 3.4 bins, so the nearest bin is 3.
        EXPECT_EQ (analyzer.bandLowBinAt (0), 3);
    }

    // Through the module's tap: the first pull after a prepare of the module only synchronises, a stalled
    // timer gets the newest 8192 samples only, and a new preparation of the module starts over at its rate.
    TEST (HarmonicAnalyzer, PullReadsTheTapNewestFirstAndFollowsItsPreparations)
    {
        HarmonicTap tap;
        tap.prepare (48000.0, 4096);
        // Registers a reader by hand, as no card is attached to this tap.
        tap.readers.store (1);
        int written = 0;
        double inputRate = 48000.0;
        // Feeds the tap a 0.5 amplitude sine in blocks of at most 1000 samples. The input has to
        // be captured before the gain is applied and the output after it, which gives -6 dB in and
        // -12 dB out. The running total in written keeps the phase continuous across blocks and
        // calls; starting from zero each time would put clicks in the spectrum.
        auto play = [&] (int samples)
        {
            juce::AudioBuffer<float> block (2, 1000);
            for (int done = 0; done < samples;)
            {
                const int n = std::min (1000, samples - done);
                for (int i = 0; i < n; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                        block.setSample (ch, i,
                                         0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 *
                                                                  (written + i) / inputRate));
                tap.captureInput (block, n, false);
                block.applyGain (0.5f);
                tap.captureOutput (block, n, false);
                written += n;
                done += n;
            }
        };

        HarmonicAnalyzer analyzer;
        analyzer.prepare ({}, 48000.0);
        play (3000);
        EXPECT_FALSE (analyzer.pull (tap)) << "a new generation: synchronise, read nothing";

        // Read in full, 20000 samples would give one analysis at 8192 and eleven more hops.
        play (20000);
        EXPECT_TRUE (analyzer.pull (tap));
        EXPECT_EQ (analyzer.getAnalysisCount(), 1u) << "only the newest 8192 samples: one analysis, not twelve";
        ASSERT_TRUE (analyzer.getResult().valid);
        EXPECT_NEAR (analyzer.getResult().fundamentalHz, 440.0, 0.5);
        EXPECT_NEAR (analyzer.getResult().outputDb[0], -12.0, 0.5);

        play (1024);
        EXPECT_TRUE (analyzer.pull (tap));
        EXPECT_EQ (analyzer.getAnalysisCount(), 2u);
        EXPECT_FALSE (analyzer.pull (tap)) << "nothing new";

        tap.prepare (88200.0, 4096);
        inputRate = 88200.0;
        // These samples arrive before the pull that notices the new preparation, so they are
        // skipped. That pull also clears the count and the result and takes over the tap's rate.
        play (3000);
        EXPECT_FALSE (analyzer.pull (tap));
        EXPECT_EQ (analyzer.getAnalysisCount(), 0u);
        EXPECT_FALSE (analyzer.getResult().valid);
        EXPECT_EQ (analyzer.getSampleRate(), 44100.0) << "the tap's decimated rate";
        // Halving the rate turns 16384 samples into 8192, just enough to fill the rings. The 440
        // Hz reading also proves the rate was taken over: at 48 kHz the same data would read about
        // 479 Hz.
        play (2 * fft); // decimated by two
        EXPECT_TRUE (analyzer.pull (tap));
        EXPECT_NEAR (analyzer.getResult().fundamentalHz, 440.0, 0.5);
    }

    TEST (HarmonicAnalyzer, HarmonicsAboveTheSpectrumReadTheFloor)
    {
        // 4.9 kHz at 48 kHz: H5 (24.5 kHz) lies above bin N/2 - 2.
        const auto sine = note (4900.0, 48000.0, fft, {{1, 0}, {3, -30}});
        HarmonicAnalyzer analyzer;
        const auto r = analyseOnce (analyzer, sine, sine, 48000.0);
        ASSERT_TRUE (r.valid);
        EXPECT_NEAR (r.inputDb[2], -30.0, 0.5);
        // Starts at slot 4, which is H5. It would fall near bin 4181, past the last usable bin of
        // 4094, and higher harmonics lie further out still. They must read the floor and not a bin
        // outside the spectrum.
        for (size_t h = 4; h < 12; ++h)
            EXPECT_EQ (r.inputDb[h], floorDb) << "H" << h + 1;
    }
} // namespace
} // namespace kolvaray
