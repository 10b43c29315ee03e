// Walking a list of protocols: in list order, and in the order of the rows'
// learn values whatever the list's order, an added protocol by its value.

#include "src/ressource/protocolrow.h"

#include "support/padprotocol.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OV2;

namespace {

template<class List>
std::vector<int> listOrder()
{
    std::vector<int> values;
    List::forEach([&values](auto tag) { values.push_back(int(ProtocolRow<typename decltype(tag)::type>::protocol)); });
    return values;
}

template<class List>
std::vector<int> learnValueOrder()
{
    std::vector<int> values;
    List::forEachByLearnValue(
        [&values](auto tag) { values.push_back(int(ProtocolRow<typename decltype(tag)::type>::protocol)); });
    return values;
}

} // namespace

TEST(ProtocolList, WalksInListOrderOrByLearnValueWhateverTheListsOrder)
{
    using Values = std::vector<int>;
    const int midi = int(LearnProtocol::Midi), keys = int(LearnProtocol::Keyboard), osc = int(LearnProtocol::OSC),
              artnet = int(LearnProtocol::Artnet), pad = 4;
    EXPECT_EQ(listOrder<test::ProtocolsWithPad>(), (Values{keys, midi, osc, artnet, pad}));
    EXPECT_EQ(learnValueOrder<test::ProtocolsWithPad>(), (Values{midi, keys, osc, artnet, pad}));
    // The added protocol first, the program's reversed: the same learn order.
    using Reversed = ProtocolList<binding::Pad, binding::Artnet, binding::OSC, binding::MIDI, binding::Key>;
    EXPECT_EQ(learnValueOrder<Reversed>(), (Values{midi, keys, osc, artnet, pad}));
    // A list without some protocols walks the ones it has.
    using Two = ProtocolList<binding::Pad, binding::OSC>;
    EXPECT_EQ(learnValueOrder<Two>(), (Values{osc, pad}));
    EXPECT_TRUE(learnValueOrder<ProtocolList<>>().empty());
}
