/*
 * Puts the shared stereo image record behind the StereoImagePanel interface: update moves the
 * record, and the figures, texts and painting all read it back.
 */
#include "ui/cards/space/StereoImagePanel.h"

#include "ui/cards/space/SpaceReadouts.h"

namespace kolvaray::ui
{

namespace
{
    // The shared stereo image readout, as the WIDTH card's image box.
    class SharedStereoImagePanel final : public StereoImagePanel
    {
    public:
        bool update (const TapFold<10>& pulled, int framesRead, double dt) override
        {
            const auto before = image;
            updateStereoImage (image, pulled, framesRead, dt);
            return image.primed != before.primed || image.heardWidth != before.heardWidth ||
                   image.correlation != before.correlation || image.balanceDb != before.balanceDb;
        }

        std::array<float, 3> figures() const override { return {image.heardWidth, image.correlation, image.balanceDb}; }

        std::array<juce::String, 3> valueTexts() const override
        {
            // Only the texts are used, so an empty area will do. Taking them from the row view
            // avoids a second set of formatting rules.
            const auto rows = stereoImageView ({}, image);
            return {rows[0].value, rows[1].value, rows[2].value};
        }

        void paint (juce::Graphics& g, juce::Rectangle<float> area) const override
        {
            paintStereoImage (g, area, image);
        }

    private:
        StereoImage image;
    };

    // The interface spells the lane count as a plain 10. If the tap's count changes, the build
    // stops here with a clear message.
    static_assert (StereoTap::numLanes == 10, "the panel takes the stereo tap's folds");
} // namespace

std::unique_ptr<StereoImagePanel> makeStereoImagePanel()
{
    return std::make_unique<SharedStereoImagePanel>();
}

} // namespace kolvaray::ui
