#pragma once

#include "Snapshot.h"
#include "UndoSession.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kolvaray
{

// The A/B store: one stored sound beside the live state, and which of the two slots is active. It is
// the only sound the parameter state does not hold, so the state save writes it as the "AB" child.
class AbSlots
{
public:
    explicit AbSlots (undo::Session* session);

    // The "AB" tree of the store, or an invalid tree when it holds no slot.
    juce::ValueTree write() const;

    // Replaces the content from an "AB" tree; an invalid tree or one without "SLOT" empties the store. A stored
    // value that is not a finite float is read as the parameter's default.
    void read (const juce::ValueTree& ab);

    // Exchanges the live sound with the stored one and flips the active slot; an empty store first takes
    // a copy of the live sound, so both slots start equal. The undo history is cleared, as its actions
    // refer to the trees the exchange replaced.
    void swap();

    bool isValid() const noexcept { return valid; }
    int getActive() const noexcept { return active; }
    const Snapshot& getStored() const noexcept { return stored; }

private:
    undo::Session* session;
    Snapshot stored;
    bool valid = false;
    int active = 0;

    JUCE_DECLARE_NON_COPYABLE (AbSlots)
};

} // namespace kolvaray
