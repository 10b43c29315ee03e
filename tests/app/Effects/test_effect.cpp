// The effects' rows: the lists by category read them in identifier order,
// and each effect a selector offers has a button of its own in its
// category.

#include "app/Effects/effect.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace OV2;

TEST(Effect, CategoriesListTheirEffectsInIdentifierOrder)
{
    struct Case
    {
        std::vector<EffectType> categories;
        std::vector<int> effects;
    };
    const Case cases[] = {
        {{EffectType::Color}, {3, 4, 5}},
        {{EffectType::Special}, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {{EffectType::Structure}, {16, 17, 18, 19, 20, 21}},
        // The order of the categories asked for does not reorder the effects.
        {{EffectType::Structure, EffectType::Border, EffectType::Line}, {0, 1, 16, 17, 18, 19, 20, 21}},
        {{EffectType::Snake, EffectType::Rotation}, {22, 23}},
        {{EffectType::None}, {2}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Effect> got;
        switch (c.categories.size()) {
        case 0: got = effectsOf({}); break;
        case 1: got = effectsOf({c.categories[0]}); break;
        case 2: got = effectsOf({c.categories[0], c.categories[1]}); break;
        default: got = effectsOf({c.categories[0], c.categories[1], c.categories[2]}); break;
        }
        std::vector<int> ids;
        for (Effect e : got)
            ids.push_back(toInt(e));
        EXPECT_EQ(ids, c.effects);
    }
}

TEST(Effect, EachOfferedEffectHasItsOwnButtonTitleAndWord)
{
    std::set<std::pair<int, int>> places;
    std::set<std::pair<int, std::string>> names;
    std::set<std::pair<int, std::string>> words;
    for (const EffectKind& k : effectKinds) {
        SCOPED_TRACE(k.element);
        // The two selectors of effects offer every effect of their category.
        const bool selectable = k.category == EffectType::Special || k.category == EffectType::Structure;
        ASSERT_EQ(effectkinds::hasButton(k), selectable);
        if (!selectable)
            continue;
        const int category = int(k.category);
        ASSERT_NE(k.title, nullptr);
        ASSERT_NE(k.learnWord, nullptr);
        ASSERT_NE(k.icon, nullptr);
        ASSERT_NE(k.button.tooltip, nullptr);
        EXPECT_TRUE(places.insert({category, k.button.row * 100 + k.button.column}).second);
        EXPECT_TRUE(names.insert({category, k.button.name}).second);
        EXPECT_TRUE(words.insert({category, k.learnWord}).second);
        // A row that rewrites its commands names both the words and the address.
        EXPECT_EQ(k.displayPath == nullptr, k.commandPath == nullptr);
    }
    EXPECT_FALSE(places.empty());
}
