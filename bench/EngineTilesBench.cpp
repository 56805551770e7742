/*
 * Registers a set of named painters, each of which draws one chain view, or a single tile body,
 * into the graphics context it is handed. The helpers build the views from in-memory channels:
 * channelOf makes a channel's tree, and rowOf and blockOf put such channels into a component along
 * with made-up live values, so no processor runs. Views sit in function statics, so a view is
 * built inside the first paint that asks for it and reused afterwards. The single-height row is
 * shared by three painters, which must leave its channel and levels as they found them.
 */
#include "engine/model/EngineTree.h"
#include "engine/model/ModuleTypes.h"
#include "ui/engine/bands/BandChainBlock.h"
#include "ui/engine/chain/ChainOps.h"
#include "ui/engine/chain/ChainTileRow.h"
#include "ui/engine/chain/TilePainters.h"

#include "UiBench.h"

#include <cmath>
#include <initializer_list>

// What the ENGINE page's chain views cost per paint at their sizes on the 1000 x 620 page: the MASTER row with
// its tile bodies from their cache (the paint the page's timer causes) and with every body rendered afresh,
// and the band blocks, which keep no cache.
namespace
{
using namespace kolvaray;

const ui::Palette& palette()
{
    static const ui::Palette p;
    return p;
}

const juce::Image& grain()
{
    // Drawn once from a fixed seed, so every run paints over the same speckle: about 11% of the
    // 9216 pixels, some 1010, take the colour and the others stay transparent.
    static const auto image = []
    {
        juce::Image g (juce::Image::ARGB, 96, 96, true);
        juce::Random random (14);

        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
                if (random.nextFloat() < 0.11f)
                    g.setPixelAt (x, y, juce::Colour (0xFF9C5D38));

        return g;
    }();
    return image;
}

juce::ValueTree channelOf (const juce::Identifier& type, std::initializer_list<int> kinds)
{
    juce::ValueTree channel (type);
    initEmptyChannel (channel);

    // The kinds are added in list order, which fixes the slot order that the levels below and
    // record.slots[0] rely on.
    for (const int kind : kinds)
        eng::addComponent (channel, type == EngineIds::band, kind);

    return channel;
}

// Six components with live levels and heat, as a driven DESTROY scene shows them.
ui::ChainTileRow& rowOf (int height)
{
    // Never deleted, so the returned reference holds for the whole process and no component is
    // destroyed during static teardown. Each call makes a new row, which is why callers keep the
    // result in a static.
    auto* row = new ui::ChainTileRow (&palette(), nullptr);
    row->channel = channelOf (EngineIds::master, {ModuleType::distort, ModuleType::amp, ModuleType::comp,
                                                  ModuleType::eq, ModuleType::reverb, ModuleType::limiter});
    row->grain = &grain();
    row->setSize (968, height);

    // Levels climb from 0.2 to 0.7 across the six tiles, and only the first two, distort and amp,
    // get heat.
    for (int i = 0; i < 6; ++i)
        row->levels[(size_t) i] = {0.2f + 0.1f * (float) i, i < 2 ? 0.6f : 0.0f};

    return *row;
}

ui::ChainTileRow& singleRow()
{
    static auto& row = rowOf (120);
    return row;
}

ui::ChainTileRow& multiRow()
{
    static auto& row = rowOf (76);
    return row;
}

ui::BandChainBlock& blockOf (int bands, int height)
{
    auto* block = new ui::BandChainBlock (&palette(), nullptr);

    for (int b = 0; b < bands; ++b)
    {
        auto band = channelOf (EngineIds::band, {ModuleType::distort, ModuleType::comp, ModuleType::eq});
        // Each band starts where the one before it ends: band 0 covers 40 to 56, band 1 covers 56
        // to 78.4, and the last of 20 ends near 33500.
        band.setProperty (EngineIds::lo, 40.0 * std::pow (1.4, b), nullptr);
        band.setProperty (EngineIds::hi, 40.0 * std::pow (1.4, b + 1), nullptr);
        band.setProperty (EngineIds::slot, b, nullptr);
        block->bands.add (band);
    }

    block->grain = &grain();
    block->setSize (968, height);
    block->refreshRecords();

    for (auto& state : block->liveStates)
        state = {0.7f, {0.6f, 0.4f, 0.5f}, {0.5f, 0.0f, 0.0f}};

    return *block;
}

const bool registered = bench::registerPainters ({
    {"chainTileRow/single 968x120 cached", 968, 120,
     [] (juce::Graphics& g, juce::Rectangle<float>) { singleRow().paint (g); }},
    {"chainTileRow/single 968x120 uncached", 968, 120,
     [] (juce::Graphics& g, juce::Rectangle<float>)
     {
         // Emptying the keys before each paint forces the bodies to be rendered again. The cached
         // painter uses this same row, so nothing but the keys is touched.
         for (auto& entry : singleRow().imageCache)
             entry.key.clear();

         singleRow().paint (g);
     }},
    {"chainTileRow/multi 968x76 cached", 968, 76,
     [] (juce::Graphics& g, juce::Rectangle<float>) { multiRow().paint (g); }},
    {"chainTile/one body 92x120", 92, 120,
     [] (juce::Graphics& g, juce::Rectangle<float>)
     {
         // Kept in statics so that, after the first call, only the painting of the body is
         // repeated and not the reading of the record or the choice of colours.
         static const auto record = readChannelRecord (singleRow().channel, false);
         static const auto colours = ui::tileColoursFor (&palette(), true, &grain());
         ui::paintChainTile (g, {0.0f, 0.0f, 91.4f, 120.0f}, record.slots[0], 0, 0.5f, colours, false);
     }},
    {"bandChainBlock/3 bands 968x76", 968, 76,
     [] (juce::Graphics& g, juce::Rectangle<float>)
     {
         static auto& block = blockOf (3, 76);
         block.paint (g);
     }},
    {"bandChainBlock/8 bands 968x106", 968, 106,
     [] (juce::Graphics& g, juce::Rectangle<float>)
     {
         static auto& block = blockOf (8, 106);
         block.paint (g);
     }},
    {"bandChainBlock/20 bands compact 968x64", 968, 64,
     [] (juce::Graphics& g, juce::Rectangle<float>)
     {
         static auto& block = blockOf (20, 64);
         block.paint (g);
     }},
});
} // namespace
