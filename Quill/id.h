#pragma once

// Typed identifier: a 32-bit (or other unsigned) value tagged with the class
// that hands it out, so identifiers of different owners never mix. 0 means
// "no object".

#include <QDebug>
#include <QtGlobal>
#include <QHashFunctions>
#include <QTypeInfo>

#include <cstddef>
#include <functional>
#include <type_traits>

namespace Quill {

template<class Owner, class Int = quint32>
class ID
{
    static_assert(std::is_unsigned<Int>::value, "Quill::ID holds an unsigned integer");

public:
    using value_type = Int;

    constexpr ID() noexcept = default;
    constexpr explicit ID(Int value) noexcept : m_value(value) {}

    constexpr Int value() const noexcept { return m_value; }
    constexpr explicit operator Int() const noexcept { return m_value; }
    constexpr bool isNull() const noexcept { return m_value == 0; }

    friend constexpr bool operator==(ID a, ID b) noexcept { return a.m_value == b.m_value; }
    friend constexpr bool operator!=(ID a, ID b) noexcept { return a.m_value != b.m_value; }
    friend constexpr bool operator<(ID a, ID b) noexcept { return a.m_value < b.m_value; }
    friend constexpr bool operator>(ID a, ID b) noexcept { return b.m_value < a.m_value; }
    friend constexpr bool operator<=(ID a, ID b) noexcept { return !(b.m_value < a.m_value); }
    friend constexpr bool operator>=(ID a, ID b) noexcept { return !(a.m_value < b.m_value); }

    friend uint qHash(ID id, uint seed = 0) noexcept { return ::qHash(id.m_value, seed); }
    friend QDebug operator<<(QDebug dbg, ID id) { return dbg << id.m_value; }

private:
    Int m_value = 0;
};

} // namespace Quill

// Identifiers need construction (they start at 0) and move as plain bytes.
#define QUILL_ID_TYPE Quill::ID<Owner, Int>
template<class Owner, class Int>
Q_DECLARE_TYPEINFO_BODY(QUILL_ID_TYPE, Q_MOVABLE_TYPE);
#undef QUILL_ID_TYPE

namespace std {
template<class Owner, class Int>
struct hash<Quill::ID<Owner, Int>>
{
    size_t operator()(Quill::ID<Owner, Int> id) const noexcept { return std::hash<Int>()(id.value()); }
};
} // namespace std
