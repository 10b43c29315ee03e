#pragma once

// The untyped part of every controls group: the QObject that is the context
// of its connections (so that they end with the group), the members and
// the copy records. A record copies one property of the member that emitted
// its change signal into every other member; its busy flag stops the copies'
// own change signals from starting the same record again, while another
// record may propagate in turn from the member that a copy changed.

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace OV2 {

class ControlsGroupBaseBase : public QObject
{
    Q_OBJECT
public:
    using UntypedCopy = std::function<void(QObject& source, QObject& target)>;

    ControlsGroupBaseBase() : QObject(nullptr) {}
    ~ControlsGroupBaseBase() override = default;

    // Appends a record; its index is its position.
    int addCopyFunction(UntypedCopy copy)
    {
        m_copyRecords.push_back({std::move(copy), false});
        return int(m_copyRecords.size()) - 1;
    }
    int memberCount() const { return int(m_members.size()); }
    int recordCount() const { return int(m_copyRecords.size()); }

protected:
    struct CopyRecord
    {
        UntypedCopy copy;
        bool busy = false;
    };

    void appendMember(QObject* member) { m_members.emplace_back(member); }

    // Copies record index from source into the other members, in insertion
    // order; nothing while that record is already propagating.
    void propagateFrom(QObject* source, int index)
    {
        if (index < 0 || index >= int(m_copyRecords.size()) || !source)
            return;
        CopyRecord& record = m_copyRecords[std::size_t(index)];
        if (record.busy)
            return;
        record.busy = true;
        // By index: a copy may not add members, but the vector is read
        // afresh each step all the same.
        for (std::size_t i = 0; i < m_members.size(); ++i) {
            QObject* member = m_members[i].data();
            if (member && member != source)
                m_copyRecords[std::size_t(index)].copy(*source, *member);
        }
        m_copyRecords[std::size_t(index)].busy = false;
    }

private:
    std::vector<QPointer<QObject>> m_members;
    std::vector<CopyRecord> m_copyRecords;
};

} // namespace OV2
