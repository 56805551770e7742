/*
 * Checks the links between macros and knob parameters in a channel's tree, and the popup menu that
 * edits them. A link is a MOD child with a macro number counted from 1, a parameter id and an
 * amount, while the ui functions take the macro index counted from 0, so index 2 in a call is m ==
 * 3 in the tree. The helpers write and read MOD children directly, which lets a test set up
 * duplicates or amounts that are not numbers, and engineDepths gives the engine's view to compare
 * with. Menus are built but not shown: the tests walk their items and pass result ids to the
 * handler by hand.
 */
#include "ui/UiHarness.h"

#include "ui/toolkit/knob/MacroMenu.h"

#include "engine/model/EngineTree.h"
#include "engine/model/ParamCatalog.h"
#include "engine/model/ParamLinks.h"
#include "engine/model/SlotRecords.h"

#include <limits>
#include <memory>
#include <vector>

namespace kolvaray
{
namespace
{
    using testing::isBlank;
    using testing::paintToImage;

    // Appends a link without looking for one that already exists, so two calls for the same pair
    // leave two children, which ui::setMacroLink would not do. A ValueTree is a handle to shared
    // data, so the caller's tree changes even though the channel is passed by value.
    juce::ValueTree addLink (juce::ValueTree channel, int macroNumber, const juce::String& id, double amount)
    {
        juce::ValueTree mod ("MOD");
        mod.setProperty ("m", macroNumber, nullptr);
        mod.setProperty ("id", id, nullptr);
        // Stored as given, with no clamp and no check, so a test can put a NaN into the tree.
        mod.setProperty ("amt", amount, nullptr);
        channel.appendChild (mod, nullptr);
        return mod;
    }

    // Collects the links in child order, oldest first. The entries are handles to the same nodes,
    // not copies, so they show later edits too.
    std::vector<juce::ValueTree> linksOf (const juce::ValueTree& channel)
    {
        std::vector<juce::ValueTree> links;

        for (const auto& child : channel)
            if (child.hasType ("MOD"))
                links.push_back (child);

        return links;
    }

    // The engine's own reading of a channel's macro depths for one parameter of a slot in its chain.
    std::array<float, kNumMacros> engineDepths (const juce::ValueTree& channel, const juce::String& paramId)
    {
        auto list = std::make_unique<ParamLinkList>();
        buildParamLinks (channel, readChannelRecord (channel, false), *list);
        // Starts at zero and stays there if the list has no entry for the parameter, so a missing
        // link and a depth of zero read the same.
        std::array<float, kNumMacros> depths{};

        for (int i = 0; i < list->count; ++i)
            if (list->links[i].catalogIndex == catalogIndexForParam (paramId))
                for (int m = 0; m < kNumMacros; ++m)
                    depths[(size_t) m] = list->links[i].macroDepth[m];

        return depths;
    }

    // Builds a channel whose chain names one slot. The order is written after initEmptyChannel, so
    // the slot id holds whatever that call puts there.
    juce::ValueTree channelWithSlot (const char* slotId)
    {
        juce::ValueTree channel ("MASTER");
        initEmptyChannel (channel);
        channel.setProperty ("order", slotId, nullptr);
        return channel;
    }

    // The steps share one tree and build on each other, so their order matters. The NaN step, for
    // example, expects the -1.0 that the step before it left behind.
    TEST (MacroLinks, SetChangeAndRemoveOneLinkPerPair)
    {
        const struct
        {
            const char* name;
            float amount;
            // Number of links expected for macro number 3 on d1Drive after the step. When it is 0,
            // the stored amount below is not compared.
            int children;
            double stored;
        } steps[] = {
            {"add", 0.5f, 1, 0.5},
            {"change", -0.25f, 1, -0.25},
            {"clamp", 1.7f, 1, 1.0},
            {"clamp below", -3.0f, 1, -1.0},
            {"not a number changes nothing", std::numeric_limits<float>::quiet_NaN(), 1, -1.0},
            {"negative zero removes", -0.0f, 0, 0.0},
            {"zero on no link changes nothing", 0.0f, 0, 0.0},
            {"add again", 0.3f, 1, 0.3},
        };

        juce::ValueTree channel ("BAND");
        addLink (channel, 2, "d1Drive", 0.4); // another macro on the same parameter stays
        addLink (channel, 3, "d1Tone", 0.4);  // the same macro on another parameter stays

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            // Index 2 addresses macro number 3. The two neighbours added above each share only one
            // half of that pair, so matching on the macro alone or on the id alone would hit one
            // of them.
            ui::setMacroLink (channel, 2, "d1Drive", step.amount);
            ui::setMacroLink (channel, 2, "d1Drive", step.amount); // repeated: still one child per pair

            int found = 0;

            for (const auto& link : linksOf (channel))
                if ((int) link["m"] == 3 && link["id"].toString() == "d1Drive")
                {
                    ++found;
                    // The setter takes a float and the tree keeps a double, so the expected value
                    // goes through float as well. For 0.3 the stored double is about 0.30000001,
                    // which would not equal the literal 0.3.
                    EXPECT_DOUBLE_EQ ((double) link["amt"], (double) (float) step.stored);
                    // The casts above would also convert a string or another number type without
                    // complaint, so the stored types are checked on their own.
                    EXPECT_TRUE (link["m"].isInt());
                    EXPECT_TRUE (link["amt"].isDouble());
                }

            EXPECT_EQ (found, step.children);
            // The 2 stands for the neighbouring links, which have to survive every step, removal
            // included.
            EXPECT_EQ (linksOf (channel).size(), (size_t) step.children + 2);
        }
    }

    TEST (MacroLinks, TheLastChildOfAPairIsTheOneTheEngineReads)
    {
        auto channel = channelWithSlot ("d1");
        // d1Drive follows by default, so the flag is turned off here and the macro links are the
        // only modulation this test sets up.
        channel.setProperty ("d1Drive_f", false, nullptr);
        addLink (channel, 1, "d1Drive", 0.2);
        addLink (channel, 4, "d1Drive", 0.6);
        addLink (channel, 1, "d1Drive", -0.7); // a second child for macro 1, as older states may hold
        // A NaN compares unequal to everything, itself included, so the loop below passes for
        // macro 6 only if the engine and the ui both turn this amount into a number.
        addLink (channel, 6, "d1Drive", std::numeric_limits<double>::quiet_NaN());
        addLink (channel, 7, "d1Tone", 0.9);

        const auto engine = engineDepths (channel, "d1Drive");
        const auto ours = ui::macroAmountsFor (channel, "d1Drive");
        // Pins the engine's answer before the comparison. Without it, both sides could agree on
        // the first child's 0.2 and the loop would still pass.
        ASSERT_FLOAT_EQ (engine[0], -0.7f) << "the engine takes the last child";

        for (int m = 0; m < kNumMacros; ++m)
        {
            EXPECT_FLOAT_EQ (ours[(size_t) m], engine[(size_t) m]) << "macro " << m + 1;
            EXPECT_FLOAT_EQ (ui::macroAmountFor (channel, m, "d1Drive"), engine[(size_t) m]);
        }

        // The edit reaches the child the engine reads, and removing it leaves the older one in force.
        ui::setMacroLink (channel, 0, "d1Drive", 0.1f);
        EXPECT_FLOAT_EQ (engineDepths (channel, "d1Drive")[0], 0.1f);
        EXPECT_FLOAT_EQ (ui::macroAmountFor (channel, 0, "d1Drive"), 0.1f);
        ui::setMacroLink (channel, 0, "d1Drive", 0.0f);
        EXPECT_FLOAT_EQ (engineDepths (channel, "d1Drive")[0], 0.2f);
        EXPECT_FLOAT_EQ (ui::macroAmountFor (channel, 0, "d1Drive"), 0.2f);
    }

    TEST (MacroLinks, ClearOneMacroEverywhere)
    {
        // The channels sit two levels below the node that is passed to clearMacroLinks, so the
        // call has to search the whole tree and not just the direct children.
        juce::ValueTree engine ("ENGINE");
        juce::ValueTree scene ("SCENE_D");
        engine.appendChild (scene, nullptr);
        juce::ValueTree master ("MASTER"), band ("BAND");
        scene.appendChild (master, nullptr);
        scene.appendChild (band, nullptr);

        // The loop variable is a copy of the handle, so the links still land in the trees that
        // hang under the scene.
        for (auto channel : {master, band})
        {
            addLink (channel, 1, "d1Drive", 0.5);
            addLink (channel, 2, "d1Drive", 0.5);
            addLink (channel, 1, "mix", -0.5);
        }

        // Index 0 is macro number 1. Of the three links in each channel it takes the d1Drive and
        // the mix one, whatever the parameter, and leaves the link of macro 2.
        ui::clearMacroLinks (0, engine);

        for (const auto& channel : {master, band})
        {
            const auto links = linksOf (channel);
            ASSERT_EQ (links.size(), 1u);
            EXPECT_EQ ((int) links[0]["m"], 2);
        }
    }

    // The _f and _s properties hold a parameter's follow flag and start. A value that equals the
    // default is stored by removing the property, so an absent property means the default and not
    // an unknown state.
    TEST (MacroLinks, FollowAndStartDefaults)
    {
        const auto drive = catalogIndexForParam ("d1Drive"); // follows by default, start 0
        const auto tone = catalogIndexForParam ("d1Tone");   // does not, start 0
        juce::ValueTree channel ("MASTER");

        ui::setFollowsEye (channel, drive, false);
        EXPECT_EQ (channel["d1Drive_f"], juce::var (false));
        ui::setFollowsEye (channel, drive, true);
        EXPECT_FALSE (channel.hasProperty ("d1Drive_f")) << "the default leaves no flag behind";
        ui::setFollowsEye (channel, tone, true);
        EXPECT_EQ (channel["d1Tone_f"], juce::var (true));

        // Puts in a start that is not neutral first. Without it the property would be absent
        // anyway and the check below would pass even if the call did nothing.
        channel.setProperty ("d1Drive_s", 30.0, nullptr);
        ui::setStartToNeutral (channel, drive);
        EXPECT_FALSE (channel.hasProperty ("d1Drive_s"));
        ui::setStartToNeutral (channel, tone);
        EXPECT_EQ (channel["d1Tone_s"], juce::var (0.0));

        addLink (channel, 3, "d1Tone", 0.5);
        addLink (channel, 8, "d1Tone", -0.5);
        addLink (channel, 3, "d1Drive", 0.5);
        // Has to drop both macro links of d1Tone and also the start and follow properties written
        // above, while the d1Drive link stays.
        ui::clearParamLinks (channel, tone);
        EXPECT_FALSE (channel.hasProperty ("d1Tone_s"));
        EXPECT_FALSE (channel.hasProperty ("d1Tone_f"));
        ASSERT_EQ (linksOf (channel).size(), 1u) << "only the other parameter's link stays";
        EXPECT_EQ (linksOf (channel)[0]["id"].toString(), "d1Drive");
    }

    TEST (MacroLinks, FilterModesChangeTheNeutralStart)
    {
        const auto freq = catalogIndexForParam ("f2Freq");

        // A void mode stands for an absent property. Stored modes are read leniently: 7 is limited
        // to 3, the string "1" counts as 1, and 2.5 becomes 2. Modes 2 and 3 have the same start,
        // so only readMode can show which way 2.5 was rounded.
        const struct
        {
            juce::var mode;
            int readMode;
            bool startRemoved;
            double start;
        } cases[] = {
            {{}, 0, true, 0.0},     {0, 0, true, 0.0},      {1, 1, true, 0.0},        {2, 2, false, 20000.0},
            {3, 3, false, 20000.0}, {7, 3, false, 20000.0}, {2.5, 2, false, 20000.0}, // halves round to even
            {"1", 1, true, 0.0},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.mode.toString());
            juce::ValueTree channel ("BAND");

            if (!c.mode.isVoid())
                channel.setProperty ("f2Mode", c.mode, nullptr);

            // 500 is neither of the neutral starts, so a call that left the property alone would
            // fail both on removal and on value.
            channel.setProperty ("f2Freq_s", 500.0, nullptr);
            EXPECT_EQ (ui::filterModeFor (channel, freq), c.readMode);
            ui::setStartToNeutral (channel, freq);
            EXPECT_EQ (!channel.hasProperty ("f2Freq_s"), c.startRemoved);

            if (!c.startRemoved)
                EXPECT_EQ (channel["f2Freq_s"], juce::var (c.start));
        }

        juce::ValueTree channel ("BAND");
        // The mode property is present and in range, but the slot is not a filter, so the answer
        // still has to be 0.
        channel.setProperty ("d2Mode", 3, nullptr);
        EXPECT_EQ (ui::filterModeFor (channel, catalogIndexForParam ("d2Drive")), 0) << "only FILTER slots have modes";
        EXPECT_EQ (ui::filterModeFor (channel, 0), 0);
    }

    // A flat copy of what the tests read from a menu item. The submenu pointer is borrowed: it is
    // valid only as long as the menu that owns the item.
    struct ItemInfo
    {
        juce::String text;
        int id = 0;
        bool enabled = false, ticked = false, separator = false, custom = false;
        const juce::PopupMenu* subMenu = nullptr;
    };

    // Lists one level of a menu. The iterator does not enter submenus by default, so a test calls
    // this again on subMenu to look inside one.
    std::vector<ItemInfo> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<ItemInfo> items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back ({item.text, item.itemID, item.isEnabled, item.isTicked, item.isSeparator,
                              item.customComponent != nullptr, item.subMenu.get()});
        }

        return items;
    }

    class MacroMenu : public testing::UiTest
    {
    };

    // Macros 2 and 5 are linked to d1Drive, so they get a tick and a submenu each. The link of
    // macro 1 belongs to d1Tone and must cause neither.
    TEST_F (MacroMenu, AssignSectionAndOneSubmenuPerLinkedMacro)
    {
        juce::ValueTree channel ("MASTER");
        addLink (channel, 2, "d1Drive", 0.5);
        addLink (channel, 5, "d1Drive", -0.25);
        addLink (channel, 1, "d1Tone", 0.5);

        auto names = ui::fixedMacroNames();
        // Index 4 is macro 5. The custom name has to show up both in the assign list and in the
        // title of the amount submenu.
        names[4] = "GRIT";

        juce::PopupMenu menu;
        ui::buildMacroMenu (menu, channel, catalogIndexForParam ("d1Drive"), 100, names);
        const auto top = itemsOf (menu);
        ASSERT_EQ (top.size(), 3u);
        EXPECT_EQ (top[0].text, "Assign to macro");
        EXPECT_EQ (top[1].text, "M2 amount");
        EXPECT_EQ (top[2].text, "GRIT amount");

        ASSERT_NE (top[0].subMenu, nullptr);
        const auto assign = itemsOf (*top[0].subMenu);
        ASSERT_EQ (assign.size(), 8u);

        for (int m = 0; m < kNumMacros; ++m)
        {
            // The result ids come in blocks above the base: base + m toggles, base + 10 + m
            // inverts, base + 20 + m removes and base + 100 + m is the bar. For base 100 and m = 4
            // that gives 104, 114, 124 and 204. With eight macros the blocks do not overlap.
            EXPECT_EQ (assign[(size_t) m].id, 100 + m);
            EXPECT_EQ (assign[(size_t) m].text, names[(size_t) m]);
            EXPECT_TRUE (assign[(size_t) m].enabled);
            EXPECT_EQ (assign[(size_t) m].ticked, m == 1 || m == 4) << m;
        }

        ASSERT_NE (top[2].subMenu, nullptr);
        const auto grit = itemsOf (*top[2].subMenu);
        ASSERT_EQ (grit.size(), 3u);
        EXPECT_TRUE (grit[0].custom);
        EXPECT_EQ (grit[0].id, 204);
        EXPECT_EQ (grit[1].text, "Invert");
        EXPECT_EQ (grit[1].id, 114);
        EXPECT_EQ (grit[2].text, "Remove");
        EXPECT_EQ (grit[2].id, 124);

        // Another base (the EQ point's value sections) moves every id.
        juce::PopupMenu eq;
        ui::buildMacroMenu (eq, channel, catalogIndexForParam ("d1Drive"), 2000, names);
        // Entry 1 is the submenu of macro 2, index 1, and its second item is Invert: 2000 + 10 + 1
        // = 2011.
        EXPECT_EQ (itemsOf (*itemsOf (eq)[1].subMenu)[1].id, 2011);
    }

    TEST_F (MacroMenu, TheAmountBarEditsTheLinkAndNeverRemovesIt)
    {
        juce::ValueTree channel ("MASTER");
        addLink (channel, 3, "d1Drive", 0.5);

        juce::PopupMenu menu;
        ui::buildMacroMenu (menu, channel, catalogIndexForParam ("d1Drive"), 100, ui::fixedMacroNames());
        const auto linked = itemsOf (menu)[1];
        ASSERT_NE (linked.subMenu, nullptr);

        juce::PopupMenu::MenuItemIterator it (*linked.subMenu);
        ASSERT_TRUE (it.next());
        // The menu item keeps the component alive, so this pointer may be used only while the menu
        // exists.
        auto* item = dynamic_cast<ui::AmountItem*> (it.getItem().customComponent.get());
        ASSERT_NE (item, nullptr);
        EXPECT_FLOAT_EQ (item->getAmount(), 0.5f);

        item->onAmountChange (-0.4f);
        EXPECT_DOUBLE_EQ ((double) linksOf (channel)[0]["amt"], (double) -0.4f);
        // An amount of exactly zero would make setMacroLink remove the link while its bar is still
        // in use, so the callback stores 0.001 instead.
        item->onAmountChange (0.0f);
        ASSERT_EQ (linksOf (channel).size(), 1u) << "the centre of the bar keeps the link";
        EXPECT_DOUBLE_EQ ((double) linksOf (channel)[0]["amt"], (double) 0.001f);
    }

    // The steps run in order on one channel with base 100 and macro index 2, so 102 toggles, 112
    // inverts and 122 removes. A new link starts at 0.5. Removing a link that is already gone
    // still counts as handled, while ids outside the three blocks are refused and leave the tree
    // alone: 108, for instance, is one past the last macro's 107.
    TEST (MacroMenuResults, ToggleInvertRemove)
    {
        const auto drive = catalogIndexForParam ("d1Drive");

        const struct
        {
            const char* name;
            int result;
            bool handled;
            double amountAfter; // of macro 3 on d1Drive, 0 = no link
        } steps[] = {
            {"toggle on", 102, true, 0.5},    {"invert", 112, true, -0.5},         {"invert back", 112, true, 0.5},
            {"toggle off", 102, true, 0.0},   {"toggle on again", 102, true, 0.5}, {"remove", 122, true, 0.0},
            {"remove again", 122, true, 0.0}, {"the bar's id", 202, false, 0.0},   {"below the base", 99, false, 0.0},
            {"macro 9", 108, false, 0.0},     {"Reset knob", 4, false, 0.0},
        };

        juce::ValueTree channel ("MASTER");

        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            EXPECT_EQ (ui::handleMacroMenuResult (step.result, channel, drive, 100), step.handled);
            EXPECT_DOUBLE_EQ ((double) ui::macroAmountFor (channel, 2, "d1Drive"), step.amountAfter);
            EXPECT_LE (linksOf (channel).size(), 1u);

            if (step.amountAfter != 0.0)
                EXPECT_EQ ((int) linksOf (channel)[0]["m"], 3);
        }
    }

    TEST (AmountItemModel, TextsLayoutAndPresses)
    {
        // The sign follows the amount and not the rounded percentage. So 0.001, the value the bar
        // stores at its centre, reads "+0%" and differs from the "0%" of no amount.
        const struct
        {
            float amount;
            const char* text;
        } texts[] = {{0.5f, "+50%"},  {-0.25f, "-25%"}, {0.0f, "0%"},
                     {0.001f, "+0%"}, {-1.0f, "-100%"}, {1.0f, "+100%"}};

        for (const auto& t : texts)
            EXPECT_EQ (ui::macroAmountText (t.amount), t.text);

        // A padding of 8 at the sides and 4 above and below leaves 214 by 18. The label takes 70
        // on the left and the value 44 on the right, from x = 178. The bar lies between them with
        // gaps of 4, from 82 to 174, and its height of 8 is centred: (26 - 8) / 2 = 9.
        const auto layout = ui::amountItemLayout (230.0f, 26.0f);
        EXPECT_EQ (layout.label, (juce::Rectangle<float> (8.0f, 4.0f, 70.0f, 18.0f)));
        EXPECT_EQ (layout.value, (juce::Rectangle<float> (8.0f + 214.0f - 44.0f, 4.0f, 44.0f, 18.0f)));
        EXPECT_EQ (layout.bar, (juce::Rectangle<float> (82.0f, 9.0f, 214.0f - 70.0f - 44.0f - 8.0f, 8.0f)));

        // The width of 10 is less than the side padding alone, so nothing is left for the bar.
        const auto narrow = ui::amountItemLayout (10.0f, 5.0f);
        EXPECT_TRUE (narrow.bar.isEmpty());
        float amount = 0.7f;
        EXPECT_FALSE (ui::amountAtX (narrow.bar, 3.0f, amount)) << "a bar of no width sets nothing";
        EXPECT_FLOAT_EQ (amount, 0.7f);

        const auto bar = layout.bar;
        // The bar maps its width to -1 to 1 and limits presses beyond its ends. It is 92 wide, so
        // one eighth right of the centre is 11.5 of 46, or 0.25. The last press lands at about
        // -0.247 and is rounded to -0.25.
        const struct
        {
            float x, amount;
        } presses[] = {{bar.getCentreX(), 0.0f},
                       {bar.getRight(), 1.0f},
                       {bar.getX(), -1.0f},
                       {bar.getRight() + 50.0f, 1.0f},
                       {bar.getCentreX() + bar.getWidth() / 8.0f, 0.25f},
                       {bar.getCentreX() - bar.getWidth() * 0.1234f, -0.25f}};

        for (const auto& p : presses)
        {
            ASSERT_TRUE (ui::amountAtX (bar, p.x, amount));
            EXPECT_FLOAT_EQ (amount, p.amount) << p.x;
        }
    }

    TEST_F (MacroMenu, AmountItemsPaint)
    {
        for (const auto amount : {0.5f, -0.8f, 0.0f})
        {
            // No callback is passed, as painting alone never changes the amount.
            ui::AmountItem item ("AMOUNT", ui::macroColours[2], amount, nullptr);
            int w = 0, h = 0;
            item.getIdealSize (w, h);
            EXPECT_EQ (w, 230);
            EXPECT_EQ (h, 26);
            // A component without a size has nothing to paint, so the ideal size is applied first.
            item.setSize (w, h);
            EXPECT_FALSE (isBlank (paintToImage (item)));
            EXPECT_EQ (item.getBar(), ui::amountItemLayout (230.0f, 26.0f).bar) << "paint lays out the bar";
        }
    }
} // namespace
} // namespace kolvaray
