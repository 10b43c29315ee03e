#pragma once

// One table per effect parameter set: each row names a member of the set,
// its XML element and, for a plain value, the uniform it is sent under. The
// set's XML is written and read in the table's order, its plain values are
// sent and set through it, and its animable values applied and re-applied
// through it; the values a set treats by hand (a rule between members, a
// checked read) are rows marked byHand, whose XML the set writes and reads
// itself. A family whose sets share members derives its sets from the
// family's base through the table (FieldTableSet's second parameter). GUI
// thread.

#include "app/Effects/effectparameters.h"
#include "src/core/base/ovcheck.h"
#include "src/core/base/recordcheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace OV2 {

// How an animable value starts: the uniform it is sent under, its fixed
// value, the range of its animation, its absolute range and whether a fixed
// value is spread over the group's shapes. A float shown on an effect page
// also gives the value of one step of its editor: the editor's default,
// LFO ends and range are the value, the animation range and the absolute
// range in steps (thickness 0.005 a step: 0.005 shows as 1, 0..0.5 as
// 0..100).
struct AnimableStart
{
    const char* uniform = nullptr;
    AnyValue value;
    AnyValue minimum;
    AnyValue maximum;
    AnyValue absoluteMinimum;
    AnyValue absoluteMaximum;
    bool spreads = true;
    // 0: no editor reads this start.
    float step = 0.0f;
};

// The starts several families share.
namespace animablestarts {
// White, animated towards white made transparent.
inline AnimableStart colour(const char* uniform)
{
    return {uniform, effectcolours::White, effectcolours::Transparent, effectcolours::White, glm::vec4(0.0f),
            effectcolours::White, true};
}
// A share of the shape (0..1), spread over the shapes.
inline AnimableStart share(const char* uniform, float value, float minimum, float maximum, float step = 0.0f)
{
    return {uniform, value, minimum, maximum, 0.0f, 1.0f, true, step};
}
// A frequency in 0..2 Hz, the same on every shape.
inline AnimableStart frequency(const char* uniform, float step = 0.0f)
{
    return {uniform, 0.5f, 0.4f, 1.6f, 0.0f, 2.0f, false, step};
}
} // namespace animablestarts

// How a page's editor of a plain value (or of a colour) starts, in the
// editor's own numbers: its label (null: the editor's own), its range and
// value (a number's, the slider position of a phase editor given a scale),
// the range and value of a number's multiplier where another row's count
// is edited through it, and the texts of a toggle's choices, left to right.
struct EditorStart
{
    // The range a phase editor shows: its own (-50..50 for -0.5..0.5), a
    // percentage, or seconds.
    enum Scale { OwnScale, Percent, Seconds };
    const char* label = nullptr;
    int minimum = 0;
    int maximum = 0;
    std::optional<int> value;
    Scale scale = OwnScale;
    std::array<const char*, 3> choices{};
};

template<class Set>
struct EffectField
{
    // No member (std::monostate): a row the set treats by hand alone.
    using Member = std::variant<AnimableEffectParameter Set::*, int Set::*, float Set::*, bool Set::*,
                                quint32 Set::*, glm::vec4 Set::*, std::monostate>;

    const char* element;
    Member member;
    // The uniform a plain value is sent under; null: not sent by the table.
    const char* uniform = nullptr;
    // A flag or number whose element may be absent (older files): the
    // member keeps its default, which is also what an unreadable number
    // falls back to.
    bool optional = false;
    // A flag sent as a number: (when off, when on).
    std::pair<float, float> flagAsNumber{0.0f, 0.0f};
    bool sendsFlagAsNumber = false;
    // The set writes, reads, sends and applies this member itself.
    bool byHand = false;
    // The bounds a count is kept in: one read from a file out of them is
    // reported and clamped, one given to a setter is clamped.
    std::pair<quint32, quint32> countRange{0u, 0xffffffffu};
    // An animable value: how the set starts it.
    AnimableStart start{};
    // A plain number or flag: the value a new set starts with (a flag
    // starts on when non-zero).
    std::optional<double> initial;
    // The word a learn name gives the control of this value, after the
    // name of its page ("Thickness" in "... / Border / Basic / Thickness");
    // empty: the control goes by the page's name alone.
    const char* learn = nullptr;
    // The title of the section an effect page shows this value's editor
    // in ("Thickness"); null: no page shows it in a section of its own.
    const char* label = nullptr;
    // A plain value's or a colour's editor on a page.
    EditorStart editor{};
};

template<class Set>
using EffectFields = std::vector<EffectField<Set>>;

namespace effectfields {

// For each row in order: byHand(row) when the set treats it by hand, else
// value(row, the member) when it names one (a const member for a const set).
template<class Set, class S, class ByHand, class Value>
void forEachField(S& set, const EffectFields<Set>& fields, ByHand&& byHand, Value&& value)
{
    for (const EffectField<Set>& f : fields) {
        if (f.byHand) {
            byHand(f);
            continue;
        }
        std::visit(
            [&](auto member) {
                if constexpr (!std::is_same_v<decltype(member), std::monostate>)
                    value(f, set.*member);
            },
            f.member);
    }
}

template<class Set>
void write(QXmlStreamWriter& xml, const Set& set, const EffectFields<Set>& fields)
{
    using namespace effectxml;
    forEachField(
        set, fields, [&](const EffectField<Set>& f) { set.writeFieldByHand(xml, f.element); },
        [&](const EffectField<Set>& f, const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, AnimableEffectParameter>)
                putParameter(xml, f.element, value);
            else if constexpr (std::is_same_v<T, int>)
                putInt(xml, f.element, value);
            else if constexpr (std::is_same_v<T, float>)
                putFloat(xml, f.element, value);
            else if constexpr (std::is_same_v<T, quint32>)
                putInt(xml, f.element, int(value));
            else if constexpr (std::is_same_v<T, glm::vec4>)
                putColor(xml, f.element, value);
            else
                putBool(xml, f.element, value);
        });
}

template<class Set>
quint32 readCount(QXmlGet& xml, const EffectField<Set>& f)
{
    const int n = effectxml::getInt(xml, f.element);
    const auto [low, high] = f.countRange;
    const qint64 clamped = std::clamp<qint64>(n, low, high);
    recordCheck(clamped == n, [&] {
        return QStringLiteral("fromXml %1 %2 kept in %3..%4")
            .arg(QLatin1String(f.element))
            .arg(n)
            .arg(f.countRange.first)
            .arg(f.countRange.second);
    });
    return quint32(clamped);
}

// A count given to a setter, whole and in the row's bounds; not a number
// gives the low bound.
template<class Set>
quint32 clampedCount(const EffectField<Set>& f, float count)
{
    const auto [low, high] = f.countRange;
    if (!std::isfinite(count))
        return low;
    return quint32(std::clamp(std::trunc(double(count)), double(low), double(high)));
}

// Throws the reader's std::runtime_error on a missing required element.
template<class Set>
void read(QXmlGet& xml, Set& set, const EffectFields<Set>& fields)
{
    using namespace effectxml;
    forEachField(
        set, fields, [&](const EffectField<Set>& f) { set.readFieldByHand(xml, f.element); },
        [&](const EffectField<Set>& f, auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, AnimableEffectParameter>)
                getParameter(xml, f.element, value);
            else if constexpr (std::is_same_v<T, int>)
                value = f.optional ? getOptionalInt(xml, f.element, value) : getInt(xml, f.element);
            else if constexpr (std::is_same_v<T, float>)
                value = f.optional ? getOptionalFloat(xml, f.element, value) : getFloat(xml, f.element);
            else if constexpr (std::is_same_v<T, quint32>)
                value = readCount(xml, f);
            else if constexpr (std::is_same_v<T, glm::vec4>)
                value = getColor(xml, f.element);
            else
                value = f.optional ? getOptionalBool(xml, f.element, value) : getBool(xml, f.element);
        });
}

// The row of an animable value, with how it starts, its learn word and
// the title of the section its editor is shown in.
template<class Set>
EffectField<Set> animable(const char* element, AnimableEffectParameter Set::*member, AnimableStart start,
                          const char* learn = nullptr, const char* label = nullptr)
{
    EffectField<Set> row{element, member};
    row.start = std::move(start);
    row.learn = learn;
    row.label = label;
    return row;
}

// An animable value of the effect as the start gives it, under the start's
// uniform or the one given.
inline AnimableEffectParameter started(const AnimableStart& start, Effect effect, const char* uniform = nullptr)
{
    const char* name = uniform ? uniform : start.uniform;
    // Every animable value started this way has its start in the table.
    if (!name)
        std::abort();
    return AnimableEffectParameter(name, effect, start.value, start.minimum, start.maximum, start.absoluteMinimum,
                                   start.absoluteMaximum, start.spreads);
}

// A plain value's row given the value a new set starts with.
template<class Set>
EffectField<Set> starting(EffectField<Set> row, double initial)
{
    row.initial = initial;
    return row;
}

// A row given its learn word.
template<class Set>
EffectField<Set> learned(EffectField<Set> row, const char* learn)
{
    row.learn = learn;
    return row;
}

// A row shown on a page: the title of the section it sits in and how its
// editor starts.
template<class Set>
EffectField<Set> shown(EffectField<Set> row, const char* label, EditorStart editor = {})
{
    row.label = label;
    row.editor = std::move(editor);
    return row;
}

// The member's row, or null when the table has none.
template<class Set>
const EffectField<Set>* findIf(const EffectFields<Set>& fields, const typename EffectField<Set>::Member& member)
{
    for (const EffectField<Set>& f : fields)
        if (f.member == member)
            return &f;
    return nullptr;
}

template<class Set>
const EffectField<Set>& find(const EffectFields<Set>& fields, const typename EffectField<Set>::Member& member)
{
    // Every setter names a member of its own table.
    if (const EffectField<Set>* f = findIf(fields, member))
        return *f;
    std::abort();
}

// The type of the member a pointer to a data member names.
template<class Pointer>
struct MemberTypeOf;
template<class Class, class T>
struct MemberTypeOf<T Class::*>
{
    using type = T;
};

// The member's row for a setter that stores and sends it through the table:
// never one the set treats by hand, nor a plain value sent under no uniform
// (the set's own setter takes those).
template<class Set>
const EffectField<Set>& settable(const EffectFields<Set>& fields, const typename EffectField<Set>::Member& member)
{
    const EffectField<Set>& f = find(fields, member);
    if (f.byHand || (!std::holds_alternative<AnimableEffectParameter Set::*>(f.member) && !f.uniform))
        std::abort();
    return f;
}

// How the member's animable value starts.
template<class Set>
const AnimableStart& startOf(AnimableEffectParameter Set::*member)
{
    return find(Set::fields(), typename EffectField<Set>::Member(member)).start;
}

// The learn word of a member's control, after " / "; nothing for a control
// going by its page's name.
template<class Set>
QString learnName(const typename EffectField<Set>::Member& member)
{
    const char* word = find(Set::fields(), member).learn;
    // Every control named this way has its word in the table.
    if (!word)
        std::abort();
    if (!*word)
        return QString();
    return QStringLiteral(" / ") + QLatin1String(word);
}

// The plain value as its uniform takes it.
template<class Set>
AnyValue uniformValue(const Set& set, const EffectField<Set>& f)
{
    return std::visit(
        [&](auto member) -> AnyValue {
            if constexpr (std::is_same_v<decltype(member), std::monostate>) {
                return AnyValue();
            } else {
                using T = std::decay_t<decltype(set.*member)>;
                if constexpr (std::is_same_v<T, AnimableEffectParameter>)
                    return AnyValue();
                else if constexpr (std::is_same_v<T, quint32>)
                    return int(set.*member);
                else if constexpr (std::is_same_v<T, bool>)
                    return f.sendsFlagAsNumber ? AnyValue(set.*member ? f.flagAsNumber.second : f.flagAsNumber.first)
                                               : AnyValue(set.*member);
                else
                    return set.*member;
            }
        },
        f.member);
}

} // namespace effectfields

// The table's work for one set class; the set derives from it, and it from
// the family's base.
template<class Set, class Base = EffectParameters>
class FieldTableSet : public Base
{
public:
    using Base::Base;

    QXmlStreamWriter& writeXml(QXmlStreamWriter& xml) const override
    {
        effectfields::write(xml, self(), Set::fields());
        return xml;
    }
    std::unique_ptr<EffectParameters> clone() const override { return std::make_unique<Set>(self()); }

    // A set of defaults with the values read; throws the reader's
    // std::runtime_error on a missing required element.
    static std::unique_ptr<Set> fromXml(QXmlGet& xml)
    {
        auto set = std::make_unique<Set>();
        effectfields::read(xml, *set, Set::fields());
        return set;
    }

    // Stores the member's value and sends it as its row says: an animable
    // value applied to the objects from the phase index, a plain one sent
    // under its row's uniform. The member may be one of the family's base.
    template<auto member, class Value>
    void setField(const Value& value, const GroupObjectList& objects, quint32 phaseIndex = 0)
    {
        using T = typename effectfields::MemberTypeOf<decltype(member)>::type;
        T Set::*const own = member;
        // Looked up once: the table is built once and never changes.
        static const EffectField<Set>& row = effectfields::settable(Set::fields(), own);
        if constexpr (std::is_same_v<T, AnimableEffectParameter>) {
            (void)row;
            (self().*own).applyValue(AnyValue(value), objects, phaseIndex);
        } else {
            static_assert(!std::is_same_v<T, quint32>, "a count goes through its set's setter, which clamps it");
            self().*own = T(value);
            sendPlain(row, objects);
        }
    }

    // The rows marked byHand; a set with such rows hides these.
    void writeFieldByHand(QXmlStreamWriter&, const char*) const {}
    void readFieldByHand(QXmlGet&, const char*) {}

protected:
    // An animable value as its row starts it; a set class serving two
    // effects may send it under another uniform.
    AnimableEffectParameter startAnimable(AnimableEffectParameter Set::*member, const char* uniform = nullptr) const
    {
        return effectfields::started(effectfields::find(Set::fields(), member).start, this->effect, uniform);
    }
    // Stores a plain value and sends it under its uniform.
    template<class T>
    void setPlain(T Set::*member, T value, const GroupObjectList& objects)
    {
        self().*member = value;
        sendPlain(effectfields::find(Set::fields(), member), objects);
    }
    // Gives every plain value whose row has a start that start; the set's
    // constructor calls it before anything reads them.
    void startPlains()
    {
        for (const EffectField<Set>& f : Set::fields()) {
            if (!f.initial)
                continue;
            std::visit(
                [&](auto member) {
                    if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
                        using T = std::decay_t<decltype(self().*member)>;
                        if constexpr (std::is_same_v<T, bool>)
                            self().*member = *f.initial != 0.0;
                        else if constexpr (std::is_arithmetic_v<T>)
                            self().*member = T(*f.initial);
                    }
                },
                f.member);
        }
    }
    // A count for a member, clamped to its row's bounds.
    static quint32 clampedCount(quint32 Set::*member, float count)
    {
        return effectfields::clampedCount(effectfields::find(Set::fields(), member), count);
    }
    // Sends one plain value under its uniform, where the set's own order of
    // sends asks for it.
    template<class T>
    void sendPlain(T Set::*member, const GroupObjectList& objects) const
    {
        sendPlain(effectfields::find(Set::fields(), member), objects);
    }
    void sendPlain(const EffectField<Set>& f, const GroupObjectList& objects) const
    {
        if (f.uniform)
            this->send(objects, f.uniform, effectfields::uniformValue(self(), f));
    }
    // Every animable value not treated by hand, then every plain value with
    // a uniform, to the objects.
    void applyFields(const GroupObjectList& objects, quint32 phaseIndex)
    {
        for (const EffectField<Set>& f : Set::fields()) {
            if (f.byHand)
                continue;
            if (const auto* animable = std::get_if<AnimableEffectParameter Set::*>(&f.member)) {
                AnimableEffectParameter& parameter = self().**animable;
                parameter.applyValue(parameter.value(), objects, phaseIndex);
            } else {
                sendPlain(f, objects);
            }
        }
    }
    // The animations of every animable value, after the fixed values.
    void reapplyAnimations(const GroupObjectList& objects, quint32 phaseIndex)
    {
        for (const EffectField<Set>& f : Set::fields())
            if (const auto* animable = std::get_if<AnimableEffectParameter Set::*>(&f.member))
                (self().**animable).reapplyAnimation(objects, phaseIndex);
    }

private:
    Set& self() { return static_cast<Set&>(*this); }
    const Set& self() const { return static_cast<const Set&>(*this); }
};

} // namespace OV2
