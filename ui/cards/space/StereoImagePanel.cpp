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
        void update (const TapFold<10>& pulled, int framesRead, double dt) override
        {
            updateStereoImage (image, pulled, framesRead, dt);
        }

        std::array<float, 3> figures() const override { return {image.heardWidth, image.correlation, image.balanceDb}; }

        void paint (juce::Graphics& g, juce::Rectangle<float> area) const override
        {
            paintStereoImage (g, area, image);
        }

    private:
        StereoImage image;
    };

    static_assert (StereoTap::numLanes == 10, "the panel takes the stereo tap's folds");
} // namespace

std::unique_ptr<StereoImagePanel> makeStereoImagePanel()
{
    return std::make_unique<SharedStereoImagePanel>();
}

} // namespace kolvaray::ui
