#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kolvaray::eng
{

// An asynchronous question box that closes when its holder goes: JUCE 7 has no scoped message box. The result
// callback gets 1 for the first button, 2 for the second ..., 0 when the box was closed otherwise; it runs on a
// later message, and not at all once the holder is gone or has shown another box.
class ScopedMessageBox
{
public:
    ScopedMessageBox();
    ~ScopedMessageBox();

    // Replaces a box still open (which then reports nothing).
    void show (const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
               juce::MessageBoxIconType icon, juce::Component* associated, std::function<void (int button)> onResult);
    void close();

    juce::AlertWindow* get() const noexcept { return box.get(); }
    const juce::String& getMessage() const noexcept { return message; }

private:
    std::unique_ptr<juce::AlertWindow> box;
    juce::String message;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (ScopedMessageBox)
};

} // namespace kolvaray::eng
