#pragma once

// Keeps several editors of one class in step: when a member emits the
// change signal of a record, the record's copy runs from that member into
// every other member, in the order they were added. A record that is
// already propagating does not start again, so the copies' own change
// signals reach each member once; another record may propagate in turn.
// Each editor class describes its records in describeControlsGroup
// (declared beside the class), found for W when the group is built.
// The group does not own its members.

#include "app/Interface/ov_widgets/controlsgroupbasebase.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace OV2 {

template<class W>
class ControlsGroup : public ControlsGroupBaseBase
{
public:
    using Copy = std::function<void(const W& source, W& target)>;

    ControlsGroup() { describeControlsGroup(*this, static_cast<W*>(nullptr)); }

    // A record: the member's change signal and what it copies.
    template<class Signal>
    void addCopyFunction(Signal signal, Copy copy)
    {
        const int index = int(m_records.size());
        m_records.push_back({std::move(copy), false});
        m_connectors.push_back([this, signal, index](W* member) {
            QObject::connect(member, signal, this, [this, member, index] { propagateFrom(member, index); });
        });
    }

    void addMember(W* member)
    {
        m_members.push_back(member);
        for (const auto& connect : m_connectors)
            connect(member);
    }
    int memberCount() const { return int(m_members.size()); }

private:
    struct CopyRecord
    {
        Copy copy;
        bool busy = false;
    };

    void propagateFrom(W* source, int index)
    {
        CopyRecord& record = m_records[std::size_t(index)];
        if (record.busy)
            return;
        record.busy = true;
        for (const QPointer<W>& member : m_members)
            if (member && member.data() != source)
                record.copy(*source, *member);
        record.busy = false;
    }

    std::vector<QPointer<W>> m_members;
    std::vector<CopyRecord> m_records;
    std::vector<std::function<void(W*)>> m_connectors;
};

} // namespace OV2
