#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/ParamCatalog.h"
#include "engine/model/SlotRecords.h"
#include "ui/UiHarness.h"
#include "ui/cards/framework/CardFactory.h"
#include "ui/toolkit/controls/Chooser.h"
#include "ui/toolkit/controls/Segments.h"
#include "ui/toolkit/controls/Toggle.h"
#include "ui/toolkit/knob/Knob.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

// A hand-edited or host-restored state with no number in any property of a slot: every card shows what the
// audio reads (each parameter's default), and no drag, wheel or click on it writes anything but a finite value
// within the parameter's range.
namespace kolvaray::ui
{
namespace
{
    constexpr int cardWidth = 720;
    constexpr int cardHeight = 400;
    constexpr float sweepStep = 12.0f;

    struct StoredForm
    {
        const char* name;
        juce::var value;
    };

    // Text as a state restored from XML holds it, doubles as a tree built in memory (or written back) holds them.
    std::vector<StoredForm> nonFiniteForms()
    {
        constexpr auto inf = std::numeric_limits<double>::infinity();
        return {{"text nan", "nan"},
                {"text inf", "inf"},
                {"text -inf", "-inf"},
                {"text 1e999", "1e999"},
                {"double NaN", std::numeric_limits<double>::quiet_NaN()},
                {"double +inf", inf},
                {"double -inf", -inf}};
    }

    // Every property a slot of the kind holds: its parameters with their "_s" and "_f" companions, "Power" and
    // the slot's marks.
    juce::StringArray slotPropertyIds (int kind, const juce::String& slot)
    {
        juce::StringArray ids{slot + "Power"};

        for (const auto* mark : {"V12", "V13", "V143", "V143b", "V143c"})
            ids.add (slot + mark);

        const auto& info = getModuleTypeInfo (kind);

        for (int p = 0; p < info.paramCount; ++p)
        {
            const auto id = slot + info.params[p].name;
            ids.add (id);
            ids.add (startValueId (id).toString());
            ids.add (followsEyeId (id).toString());
        }

        return ids;
    }

    juce::ValueTree channelHolding (const juce::String& slot, int kind, const juce::var& form)
    {
        juce::ValueTree channel (EngineIds::master);
        initEmptyChannel (channel);
        channel.setProperty (EngineIds::order, slot, nullptr);

        for (const auto& id : slotPropertyIds (kind, slot))
            channel.setProperty (id, form, nullptr);

        return channel;
    }

    // The parameter's place in its kind's table, or -1 when the property is no parameter of the slot.
    int paramIndexOf (int kind, const juce::String& slot, const juce::String& id)
    {
        if (!id.startsWith (slot))
            return -1;

        const auto name = id.substring (slot.length());
        const auto& info = getModuleTypeInfo (kind);

        for (int p = 0; p < info.paramCount; ++p)
            if (name == info.params[p].name)
                return p;

        return -1;
    }

    template <class Widget> std::vector<juce::Component::SafePointer<Widget>> showing (juce::Component& root)
    {
        std::vector<juce::Component::SafePointer<Widget>> found;
        std::vector<juce::Component*> pending{&root};

        while (!pending.empty())
        {
            auto* c = pending.back();
            pending.pop_back();

            if (auto* widget = dynamic_cast<Widget*> (c); widget != nullptr && widget->isShowing())
                found.emplace_back (widget);

            for (auto* child : c->getChildren())
                pending.push_back (child);
        }

        return found;
    }

    bool isBoundWidget (const juce::Component& c)
    {
        return dynamic_cast<const Knob*> (&c) != nullptr || dynamic_cast<const Chooser*> (&c) != nullptr ||
               dynamic_cast<const Segments*> (&c) != nullptr || dynamic_cast<const Toggle*> (&c) != nullptr;
    }

    bool isInsideBoundWidget (const juce::Component* c)
    {
        for (; c != nullptr; c = c->getParentComponent())
            if (isBoundWidget (*c))
                return true;

        return false;
    }

    juce::Rectangle<float> areaIn (juce::Component& card, juce::Component& c)
    {
        return card.getLocalArea (&c, c.getLocalBounds()).toFloat();
    }

    void expectControlsShowTheRecord (juce::Component& card, int kind, const juce::String& slot,
                                      const SlotRecord& record)
    {
        int checked = 0;
        const auto recorded = [&] (const juce::Identifier& id)
        {
            const auto p = paramIndexOf (kind, slot, id.toString());
            EXPECT_GE (p, 0) << id.toString() << " names no parameter of the slot";
            ++checked;
            return p >= 0 ? record.params[p] : 0.0f;
        };

        for (auto& knob : showing<Knob> (card))
            EXPECT_FLOAT_EQ (knob->getValue(), recorded (knob->getId())) << knob->getId().toString();

        for (auto& chooser : showing<Chooser> (card))
            EXPECT_EQ (chooser->getIndex(), (int) recorded (chooser->getId())) << chooser->getId().toString();

        for (auto& segments : showing<Segments> (card))
            EXPECT_EQ (segments->getIndex(), (int) recorded (segments->getId())) << segments->getId().toString();

        for (auto& toggle : showing<Toggle> (card))
            EXPECT_EQ (toggle->getValue(), recorded (toggle->getId()) != 0.0f) << toggle->getId().toString();

        EXPECT_GT (checked, 0) << "the card shows controls";
    }

    // A drag and a notch all over what the card draws itself: plots, handles, curve points, sliders.
    void sweepWhatTheCardDraws (juce::Component& card)
    {
        testing::Pointer pointer (card);

        for (float y = sweepStep / 2.0f; y < (float) card.getHeight(); y += sweepStep)
        {
            for (float x = sweepStep / 2.0f; x < (float) card.getWidth(); x += sweepStep)
            {
                const juce::Point<float> at (x, y);

                if (isInsideBoundWidget (card.getComponentAt (at.roundToInt())))
                    continue;

                pointer.wheel (at, 1);
                pointer.drag (at, at.translated (10.0f, -10.0f), {}, 2);
                testing::dismissMenus();
            }
        }

        testing::dispatchPendingMessages();
    }

    // A drag and a notch on each knob, a click and a notch on each chooser, a click on each selector and toggle
    // (those last, since they change what the card shows), then a click on every other part (buttons, view
    // switches). The card is the holder's one child.
    void playEveryWidget (juce::Component& card)
    {
        testing::Pointer pointer (card);

        for (auto& knob : showing<Knob> (card))
        {
            if (knob == nullptr)
                continue;

            const auto face = card.getLocalPoint (knob.getComponent(), knob->getFace().getCentre());
            pointer.drag (face, face.translated (0.0f, -30.0f));
            pointer.wheel (face, 1);
        }

        for (auto& chooser : showing<Chooser> (card))
        {
            if (chooser == nullptr)
                continue;

            const auto area = areaIn (card, *chooser);
            pointer.click ({area.getRight() - 8.0f, area.getCentreY()});
            pointer.wheel (area.getCentre(), -1);
        }

        for (auto& segments : showing<Segments> (card))
            if (segments != nullptr)
                pointer.click (areaIn (card, *segments).getCentre());

        for (auto& toggle : showing<Toggle> (card))
            if (toggle != nullptr)
                pointer.click (areaIn (card, *toggle).getCentre());

        for (auto& other : showing<juce::Component> (card))
        {
            if (other == nullptr || other == &card || other == card.getChildComponent (0) ||
                isInsideBoundWidget (other))
                continue;

            pointer.click (areaIn (card, *other).getCentre());
            testing::dismissMenus();
            testing::dispatchPendingMessages();
        }

        testing::dismissMenus();
        testing::dispatchPendingMessages();
    }

    // The properties of the channel that anything wrote, whatever it wrote: a NaN written over a NaN too.
    struct WriteLog : juce::ValueTree::Listener
    {
        explicit WriteLog (juce::ValueTree tree) : channel (std::move (tree)) { channel.addListener (this); }
        ~WriteLog() override { channel.removeListener (this); }

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            if (tree == channel)
                written.addIfNotAlreadyThere (property.toString());
        }

        juce::ValueTree channel;
        juce::StringArray written;
    };

    // Every property the gestures wrote holds a finite number; a parameter's lies within its range, a start
    // value's within the range the eye moves it in.
    void expectOnlyFiniteWrites (const WriteLog& log, int kind, const juce::String& slot)
    {
        const auto& info = getModuleTypeInfo (kind);
        const auto& after = log.channel;

        for (const auto& id : log.written)
        {
            const juce::Identifier name (id);

            if (!after.hasProperty (name))
                continue;

            const auto& value = after.getProperty (name);
            const auto number = (double) value;
            const auto text = name.toString() + " = " + value.toString();
            EXPECT_TRUE (std::isfinite (number)) << text;

            if (const auto p = paramIndexOf (kind, slot, name.toString()); p >= 0)
            {
                EXPECT_GE (number, info.params[p].minValue) << text;
                EXPECT_LE (number, info.params[p].maxValue) << text;
            }
            else if (const auto index =
                         catalogIndexForParam (name.toString().upToLastOccurrenceOf ("_s", false, false));
                     index >= 0 && name.toString().endsWith ("_s"))
            {
                EXPECT_GE (number, getParamCatalogEntry (index).minValue) << text;
                EXPECT_LE (number, getParamCatalogEntry (index).maxValue) << text;
            }
        }

        for (const auto& link : after)
            for (int i = 0; i < link.getNumProperties(); ++i)
                if (const auto& value = link.getProperty (link.getPropertyName (i)); !value.isString())
                    EXPECT_TRUE (std::isfinite ((double) value)) << link.toXmlString();
    }

    struct CardCase
    {
        int kind;
        bool roomModel; // REVERB's second card, picked by a finite "Model"
    };

    std::string cardName (const CardCase& c)
    {
        return std::string (getModuleTypeInfo (c.kind).name) + (c.roomModel ? "Room" : "");
    }

    void PrintTo (const CardCase& c, std::ostream* os)
    {
        *os << cardName (c);
    }

    class CardsOnNonFiniteStateDesktop : public testing::UiTest, public ::testing::WithParamInterface<CardCase>
    {
    protected:
        const Palette palette;
    };

    TEST_P (CardsOnNonFiniteStateDesktop, ShowWhatTheAudioReadsAndWriteOnlyFiniteValues)
    {
        const auto [kind, roomModel] = GetParam();
        const auto slot = makeSlotId (kind, 1);

        // Each pass starts from the stored state again, so the widgets meet the values the sweep would have
        // written over.
        for (const auto& form : nonFiniteForms())
        {
            for (const auto play : {sweepWhatTheCardDraws, playEveryWidget})
            {
                SCOPED_TRACE (juce::String (form.name) + (play == sweepWhatTheCardDraws ? ", sweep" : ", widgets"));
                auto channel = channelHolding (slot, kind, form.value);

                if (roomModel)
                    channel.setProperty (slot + "Model", 1, nullptr);

                EXPECT_EQ (usesRoomCard (channel, slot), roomModel) << "the card the audio's engine has";

                auto holder = makeCard (&palette, slot, {}, channel);
                ASSERT_NE (holder, nullptr);
                holder->setSlotState (channel, 120.0f, 2500.0f);
                testing::DesktopHost host (*holder, cardWidth, cardHeight);
                testing::dispatchPendingMessages();

                expectControlsShowTheRecord (*holder, kind, slot, readSlotRecord (channel, slot));
                const WriteLog log (channel);
                play (*holder);
                expectOnlyFiniteWrites (log, kind, slot);

                if (play == playEveryWidget)
                    EXPECT_FALSE (log.written.isEmpty()) << "the gestures reached the card";
            }
        }
    }

    std::vector<CardCase> everyCard()
    {
        std::vector<CardCase> cases;

        for (int kind = 1; kind <= kNumModuleTypes; ++kind)
            cases.push_back ({kind, false});

        cases.push_back ({ModuleType::reverb, true});
        return cases;
    }

    INSTANTIATE_TEST_SUITE_P (EveryKind, CardsOnNonFiniteStateDesktop, ::testing::ValuesIn (everyCard()),
                              [] (const ::testing::TestParamInfo<CardCase>& info) { return cardName (info.param); });

} // namespace
} // namespace kolvaray::ui
