#pragma once

// Ordered container from typed identifier to object. The list hands out the
// identifiers itself: never 0, and never the same one twice before the 32-bit
// counter has gone all the way round, so a stale identifier held by a queued
// task or the GUI cannot name a newer object.
//
// Elements live in a linked list and never move in memory, so references
// returned by at() stay valid until the element is removed (move() relinks
// the node instead of copying it). Not thread-safe: owners guard it.

#include "Quill/id.h"
#include "src/core/base/ovcheck.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <list>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#define QUILL_OPAQUELIST_CHECK(cond, text)                                           \
    do {                                                                             \
        if (Q_UNLIKELY(!(cond)))                                                     \
            ov_assert(false, OV_CHECK_MSG("Quill/opaquelist", QStringLiteral(text))); \
    } while (0)

namespace Quill {

template<class Id, class T>
class OpaqueList
{
public:
    using id_type = Id;
    using raw_type = typename Id::value_type;
    using value_type = T;
    using Storage = std::list<T>;
    using iterator = typename Storage::iterator;
    using const_iterator = typename Storage::const_iterator;

    OpaqueList() = default;

    OpaqueList(const OpaqueList& other)
        : m_next(other.m_next), m_elements(other.m_elements), m_order(other.m_order), m_reserved(other.m_reserved)
    {
        rebuildIndex();
    }

    OpaqueList& operator=(const OpaqueList& other)
    {
        if (this != &other) {
            OpaqueList copy(other);
            swap(copy);
        }
        return *this;
    }

    // std::list keeps its nodes on move, so the moved index stays correct.
    OpaqueList(OpaqueList&&) noexcept = default;
    OpaqueList& operator=(OpaqueList&&) noexcept = default;

    ~OpaqueList() = default;

    void swap(OpaqueList& other) noexcept
    {
        std::swap(m_next, other.m_next);
        m_index.swap(other.m_index);
        m_elements.swap(other.m_elements);
        m_order.swap(other.m_order);
        m_reserved.swap(other.m_reserved);
    }

    // Stores the element under the next free identifier and returns it.
    Id add(T element)
    {
        const Id id(m_next);
        nextAvailableId();
        const bool inserted = insert(id, std::move(element));
        QUILL_OPAQUELIST_CHECK(inserted, "A key was replaced");
        QUILL_OPAQUELIST_CHECK(id.value() != 0, "ID should not be null");
        return id;
    }

    // Stores the element under a given identifier (requested by undo, paste or
    // a project file). Ends a reservation of it; advances the counter when it
    // is the identifier the counter would hand out next.
    bool insert(Id id, T element)
    {
        QUILL_OPAQUELIST_CHECK(id.value() != 0, "ID should not be null");
        QUILL_OPAQUELIST_CHECK(m_index.find(id.value()) == m_index.end(),
                               "Emplace failed, a key with same value already exists in the bucket");
        const auto slot = m_elements.insert(m_elements.end(), std::move(element));
        m_reserved.erase(id.value());
        m_index.emplace(id.value(), slot);
        m_order.push_back(id);
        if (id.value() == m_next)
            nextAvailableId();
        return true;
    }

    // Same as insert; constructs the element from the given arguments.
    template<class... Args>
    bool emplace(Id id, Args&&... args)
    {
        return insert(id, T(std::forward<Args>(args)...));
    }

    // Hands out an identifier for an object that will be inserted later.
    Id takeNextId()
    {
        const Id id(m_next);
        nextAvailableId();
        return id;
    }

    // Holds an identifier back from add/takeNextId until it is inserted.
    bool reserve(Id id)
    {
        const raw_type raw = id.value();
        if (raw == 0 || isReserved(raw) || m_index.count(raw) != 0)
            return false;
        m_reserved.insert(raw);
        if (raw == m_next)
            nextAvailableId();
        return true;
    }

    // Lets a held-back identifier go again without inserting it; whether it was held.
    bool release(Id id) { return m_reserved.erase(id.value()) != 0; }

    bool contains(Id id) const { return m_index.find(id.value()) != m_index.end(); }
    bool isReserved(Id id) const { return isReserved(id.value()); }

    // The element under the identifier, or null without one: for identifiers
    // a file, an undo record or a caller hands in, which may name nothing.
    T* find(Id id)
    {
        const auto it = m_index.find(id.value());
        return it == m_index.end() ? nullptr : &*it->second;
    }

    const T* find(Id id) const
    {
        const auto it = m_index.find(id.value());
        return it == m_index.end() ? nullptr : &*it->second;
    }

    // For an identifier that must be stored; an unknown one is a fault.
    T& at(Id id)
    {
        const auto it = m_index.find(id.value());
        QUILL_OPAQUELIST_CHECK(it != m_index.end(), "ID does not exist in map");
        return *it->second;
    }

    const T& at(Id id) const
    {
        const auto it = m_index.find(id.value());
        QUILL_OPAQUELIST_CHECK(it != m_index.end(), "ID does not exist in map");
        return *it->second;
    }

    unsigned indexOf(Id id) const
    {
        // The newest element, the one placed right after it is added.
        if (!m_order.empty() && m_order.back() == id)
            return static_cast<unsigned>(m_order.size() - 1);
        const auto it = std::find(m_order.begin(), m_order.end(), id);
        QUILL_OPAQUELIST_CHECK(it != m_order.end(), "Seeked ID does not exist");
        return static_cast<unsigned>(it - m_order.begin());
    }

    // Moves the element at position from to position to (both clamped to the
    // last position); the elements in between shift by one towards from.
    void move(unsigned from, unsigned to)
    {
        QUILL_OPAQUELIST_CHECK(!m_order.empty(), "Cannot move inside an empty list");
        const unsigned last = static_cast<unsigned>(m_order.size() - 1);
        from = std::min(from, last);
        to = std::min(to, last);
        if (from == to)
            return;
        auto src = nodeAt(from);
        auto dst = nodeAt(to);
        // Relinking keeps the element's address, so the index needs no update.
        m_elements.splice(from > to ? dst : std::next(dst), m_elements, src);
        const Id id = m_order[from];
        m_order.erase(m_order.begin() + from);
        m_order.insert(m_order.begin() + to, id);
    }

    // Puts the elements in ascending order of key(element), equal keys in
    // their present order. Nodes are relinked, so addresses and identifiers
    // stay with their elements.
    template<class Key>
    void stableSortBy(Key key)
    {
        const auto less = [&key](const T& a, const T& b) { return key(a) < key(b); };
        if (std::is_sorted(m_elements.begin(), m_elements.end(), less))
            return;
        std::vector<std::pair<iterator, Id>> nodes;
        nodes.reserve(m_order.size());
        auto idIt = m_order.begin();
        for (auto it = m_elements.begin(); it != m_elements.end(); ++it, ++idIt)
            nodes.emplace_back(it, *idIt);
        std::stable_sort(nodes.begin(), nodes.end(),
                         [&less](const std::pair<iterator, Id>& a, const std::pair<iterator, Id>& b) {
                             return less(*a.first, *b.first);
                         });
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            m_elements.splice(m_elements.end(), m_elements, nodes[i].first);
            m_order[i] = nodes[i].second;
        }
    }

    // Takes the element out of the list; the caller owns what it points to.
    // Neither the counter nor the reservations change.
    T remove(Id id)
    {
        const auto it = m_index.find(id.value());
        QUILL_OPAQUELIST_CHECK(it != m_index.end(), "Has no such id in map");
        // Identifiers are unique in the order; searching from the back makes
        // removing the newest objects (undo of a creation) cheap.
        const auto pos = std::find(m_order.rbegin(), m_order.rend(), id);
        if (pos != m_order.rend())
            m_order.erase(std::next(pos).base());
        const auto slot = it->second;
        m_index.erase(it);
        T element = std::move(*slot);
        m_elements.erase(slot);
        return element;
    }

    // Advances the counter to the next identifier that is neither 0, stored
    // nor reserved, wrapping at 2^32. The current value is never chosen again
    // by its own advance.
    void nextAvailableId()
    {
        raw_type candidate = static_cast<raw_type>(m_next + 1);
        while (candidate != m_next) {
            if (candidate != 0 && m_index.find(candidate) == m_index.end() && !isReserved(candidate)) {
                m_next = candidate;
                return;
            }
            candidate = static_cast<raw_type>(candidate + 1);
        }
        QUILL_OPAQUELIST_CHECK(false, "Has reached maximum number of objects in collection");
    }

    // The identifier that add/takeNextId hands out next.
    Id counter() const { return Id(m_next); }

    std::size_t size() const { return m_order.size(); }
    bool isEmpty() const { return m_order.empty(); }
    bool empty() const { return m_order.empty(); }

    // Identifiers in list order; the k-th belongs to the k-th element.
    const std::vector<Id>& ids() const { return m_order; }
    // Reserved identifiers in ascending order.
    std::vector<raw_type> reservedIds() const { return {m_reserved.begin(), m_reserved.end()}; }

    iterator begin() { return m_elements.begin(); }
    iterator end() { return m_elements.end(); }
    const_iterator begin() const { return m_elements.begin(); }
    const_iterator end() const { return m_elements.end(); }
    const_iterator cbegin() const { return m_elements.cbegin(); }
    const_iterator cend() const { return m_elements.cend(); }

    // Calls f(id, element) for every element in list order.
    template<class F>
    void forEach(F&& f)
    {
        auto idIt = m_order.begin();
        for (auto it = m_elements.begin(); it != m_elements.end(); ++it, ++idIt)
            f(*idIt, *it);
    }
    template<class F>
    void forEach(F&& f) const
    {
        auto idIt = m_order.begin();
        for (auto it = m_elements.begin(); it != m_elements.end(); ++it, ++idIt)
            f(*idIt, *it);
    }

    // Back to a fresh list: nothing stored or reserved, counter at 1. Owners
    // delete what the elements point to first.
    void clear() { OpaqueList().swap(*this); }

protected:
    // Lets a test start the counter anywhere, e.g. just before the wrap.
    void setCounter(raw_type next) { m_next = next == 0 ? 1 : next; }

private:
    bool isReserved(raw_type raw) const { return m_reserved.count(raw) != 0; }

    // The node at a position, walked to from the nearer end of the list.
    iterator nodeAt(unsigned position)
    {
        const std::size_t size = m_order.size();
        if (position < size / 2)
            return std::next(m_elements.begin(), position);
        return std::prev(m_elements.end(), static_cast<std::ptrdiff_t>(size - position));
    }

    void rebuildIndex()
    {
        m_index.clear();
        m_index.reserve(m_order.size());
        auto idIt = m_order.begin();
        for (auto it = m_elements.begin(); it != m_elements.end(); ++it, ++idIt)
            m_index.emplace(idIt->value(), it);
    }

    raw_type m_next = 1;
    std::unordered_map<raw_type, iterator> m_index;
    Storage m_elements;
    std::vector<Id> m_order;
    // A set: a file's load reserves every identifier it names, one by one.
    std::set<raw_type> m_reserved;
};

} // namespace Quill

#undef QUILL_OPAQUELIST_CHECK
