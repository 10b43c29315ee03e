// The per-key setters of the group effects backend: each row of
// groupeffectsbackendsetters.h is one call of the door, which takes the edit
// to its effect's set with the group's shapes and phase index 0.

#include "app/Groups/groupeffectsbackend.h"

#include "app/Effects/bordereffectparameters.h"
#include "app/Effects/filleffectparameters.h"
#include "app/Effects/lineeffectparameters.h"
#include "app/Effects/patternfilleffectparameters.h"
#include "app/Effects/plaincoloreffectparameters.h"
#include "app/Effects/rotationeffectparameters.h"
#include "app/Effects/snakeeffectparameters.h"
#include "app/Effects/structureeffectparameters.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace OV2 {
namespace {

template<class Setter>
struct SetterParameters;
template<class Class, class... Parameters>
struct SetterParameters<void (Class::*)(Parameters...)>
{
    using type = std::tuple<Parameters...>;
};

// Calls the setter with the values as its parameters take them, then the
// shapes and phase index 0 where it takes those too.
template<auto setter, class Owner, std::size_t... I, class... Values>
void callSetter(Owner& owner, const GroupObjectList& objects, std::index_sequence<I...>, const Values&... values)
{
    using Parameters = typename SetterParameters<decltype(setter)>::type;
    static_assert(std::tuple_size_v<Parameters> >= sizeof...(Values), "more values than the setter takes");
    constexpr std::size_t rest = std::tuple_size_v<Parameters> - sizeof...(Values);
    static_assert(rest <= 2, "a setter takes its values, the shapes and a phase index");
    if constexpr (rest == 0)
        (owner.*setter)(static_cast<std::tuple_element_t<I, Parameters>>(values)...);
    else if constexpr (rest == 1)
        (owner.*setter)(static_cast<std::tuple_element_t<I, Parameters>>(values)..., objects);
    else
        (owner.*setter)(static_cast<std::tuple_element_t<I, Parameters>>(values)..., objects, quint32(0));
}

} // namespace

template<auto target, auto onMember, class Set, class... Values>
void GroupEffectsBackend::setField(Set& set, const Values&... values)
{
    const std::index_sequence_for<Values...> each;
    if constexpr (!std::is_null_pointer_v<decltype(onMember)>)
        callSetter<onMember>(set.*target, m_groupObjects, each, values...);
    else if constexpr (std::is_member_function_pointer_v<decltype(target)>)
        callSetter<target>(set, m_groupObjects, each, values...);
    else
        set.template setField<target>(values..., m_groupObjects, 0);
}

#define OV2_GROUP_EFFECT_SETTER(setter, Value, set, ...)                                                               \
    void GroupEffectsBackend::setter(Value value) { setField<__VA_ARGS__>(set(), value); }
OV2_GROUP_EFFECT_SETTERS(OV2_GROUP_EFFECT_SETTER)
#undef OV2_GROUP_EFFECT_SETTER

void GroupEffectsBackend::setGradientAngleRange(float a, float b)
{
    setField<&PlainColorGradientEffectParameters::setAngleRange>(plainColorGradient(), a, b);
}

void GroupEffectsBackend::addRandomPoolColor(const glm::vec4& value)
{
    setField<&PlainColorRandomEffectParameters::addColor>(plainColorRandom(), value, 5);
}

void GroupEffectsBackend::setRandomPoolColor(int index, const glm::vec4& value)
{
    setField<&PlainColorRandomEffectParameters::setPoolColor>(plainColorRandom(), index, value);
}

void GroupEffectsBackend::setRandomPoolWeight(int index, int weight)
{
    setField<&PlainColorRandomEffectParameters::setWeight>(plainColorRandom(), index, weight);
}

} // namespace OV2
