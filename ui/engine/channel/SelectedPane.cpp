/*
 * Draws a titled panel around one component card, or a two-line hint while slotId is empty. slotId
 * decides the title, the lit look and the hint, while takeCard sets the child component, so a
 * change of selection has to set both. Writing slotId or caption redraws nothing by itself; the
 * repaint that ends takeCard shows them.
 */
#include "ui/engine/channel/SelectedPane.h"

#include "ui/engine/chain/ChainOps.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/WidgetAccent.h"
#include "ui/toolkit/paint/PaintKit.h"

namespace kolvaray::ui
{
namespace
{
    constexpr house::tokens::TypeRole captionRole{2, 11.0f, 14.0f, 0.0f, 0xFF949DAB, 0};
    constexpr house::tokens::TypeRole emptyRole{3, 14.0f, 18.0f, 0.0f, 0xFF949DAB, 0};
} // namespace

SelectedPane::SelectedPane (const Palette* paletteToUse) : palette (paletteToUse) {}

void SelectedPane::takeCard (std::unique_ptr<CardBody> newCard)
{
    // Read before the move below, which leaves newCard null.
    card = newCard.get();

    if (card != nullptr)
        addAndMakeVisible (*card);

    // This destroys the previous card, whose Component destructor takes it out of the pane's
    // children. A null newCard leaves the pane without a card.
    owner = std::move (newCard);
    resized();
    repaint();
}

juce::Rectangle<int> SelectedPane::cardBounds (int width, int height)
{
    // A pane of 400 by 300 gives a card of 376 by 256 at (12, 32); a pane too small for the
    // margins gives a zero size, not a negative one.
    return {12, 32, juce::jmax (width - 24, 0), juce::jmax (juce::jmax (height - 32, 0) - 12, 0)};
}

juce::String SelectedPane::headerTitle() const
{
    return slotId.isEmpty() ? juce::String ("Component") : eng::slotDisplayName (slotId);
}

void SelectedPane::resized()
{
    if (card != nullptr)
        card->setBounds (cardBounds (getWidth(), getHeight()));
}

void SelectedPane::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    const auto shades = widgetShades (palette);
    const auto title = headerTitle();
    const bool lit = slotId.isNotEmpty();

    // The panel's body is a large gradient; it changes only with the selection and the accent.
    panelCache.draw (g, getLocalBounds(), title + (lit ? " lit " : " ") + shades.base.toDisplayString (true), false,
                     [&] (juce::Graphics& layer)
                     { drawPanelHeader (layer, getLocalBounds().toFloat(), title, lit, shades, true); });

    g.setFont (look::font (captionRole, 0.0f));
    g.setColour (juce::Colour (0xFF949DAB));
    g.drawText (caption, juce::Rectangle<int> (12, 0, juce::jmax (w - 24, 0), juce::jmin (h, 24)),
                juce::Justification::centredRight, true);

    if (slotId.isNotEmpty())
        return;

    // Both lines are centred in boxes of equal height, the second 30 px lower.
    g.setFont (look::font (emptyRole, 0.0f));
    g.drawText ("This channel is empty and plays dry.", juce::Rectangle<int> (0, 0, w, juce::jmax (h - 30, 0)),
                juce::Justification::centred, true);
    g.setFont (look::font (captionRole, 0.0f));
    g.drawText ("Add a component with  + ADD COMPONENT  in the chain list.",
                juce::Rectangle<int> (0, 30, w, juce::jmax (h - 30, 0)), juce::Justification::centred, true);
}

} // namespace kolvaray::ui
