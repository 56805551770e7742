/*
 * Shows one modal alert at a time and delivers its answer through a second, posted callback. The
 * alive token and the box pointer tie each answer to the box that asked, so close can drop both at
 * any time.
 */
#include "ui/engine/page/ScopedMessageBox.h"

namespace kolvaray::eng
{

ScopedMessageBox::ScopedMessageBox() = default;

ScopedMessageBox::~ScopedMessageBox()
{
    close();
}

void ScopedMessageBox::show (const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
                             juce::MessageBoxIconType icon, juce::Component* associated,
                             std::function<void (int)> onResult)
{
    close();
    alive = std::make_shared<bool> (true);
    message = text;

    box = std::make_unique<juce::AlertWindow> (title, text, icon, associated);

    // Return presses the first button and Escape the last; a single button gets both keys.
    for (int i = 0; i < buttons.size(); ++i)
        box->addButton (buttons[i], i + 1, i == 0 ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress(),
                        i == buttons.size() - 1 ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress());

    const std::weak_ptr<bool> holder = alive;
    auto* shown = box.get();

    shown->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [this, holder, shown, onResult] (int result)
                                {
                                    // Not deleted inside its own callback; the result may open the next box.
                                    juce::MessageManager::callAsync (
                                        [this, holder, shown, onResult, result]
                                        {
                                            // The token is tested first, because box may be read
                                            // only while this object exists.
                                            if (holder.expired() || box.get() != shown)
                                                return;

                                            // The box is released before the answer is reported,
                                            // so onResult can call show again.
                                            box.reset();

                                            if (onResult != nullptr)
                                                onResult (result);
                                        });
                                }),
                            false);
}

void ScopedMessageBox::close()
{
    // Expires the token, so an answer already posted is ignored.
    alive.reset();
    box.reset();
    message = {};
}

} // namespace kolvaray::eng
