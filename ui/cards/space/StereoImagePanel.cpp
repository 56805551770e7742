#include "ui/cards/space/StereoImagePanel.h"

namespace kolvaray::ui
{

std::unique_ptr<StereoImagePanel> makeStereoImagePanel()
{
    return {};
}

} // namespace kolvaray::ui
