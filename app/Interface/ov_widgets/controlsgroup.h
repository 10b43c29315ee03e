#pragma once

// Keeps several editors of one class in step: when a member emits the
// change signal of a record, the record's copy runs from that member into
// every other member, in the order they were added. A record that is
// already propagating does not start again, so the copies' own change
// signals reach each member once; another record may propagate in turn.
// Each editor class describes its records in describeControlsGroup
// (declared beside the class), found for W when the group is built.
// The group does not own its members and must go before them.

#include "app/Interface/ov_widgets/controlsgroupbasebase.h"

#include <functional>
#include <vector>

namespace OV2 {

// The typed layer: records as copies between two W, and the signals that
// trigger them.
template<class W>
class ControlsGroupBase : public ControlsGroupBaseBase
{
public:
    using Copy = std::function<void(const W& source, W& target)>;

    // A record: the member's change signal and what it copies.
    template<class Signal>
    void addCopyFunction(Signal signal, Copy copy)
    {
        const int index = ControlsGroupBaseBase::addCopyFunction([copy = std::move(copy)](QObject& s, QObject& t) {
            copy(static_cast<const W&>(s), static_cast<W&>(t));
        });
        m_signalConnectors.push_back([this, signal, index](W* member) {
            QObject::connect(member, signal, this, [this, member, index] { propagateFromSender(member, index); });
        });
    }

protected:
    void propagateFromSender(W* sender, int index) { propagateFrom(sender, index); }
    // Connects each record's change signal of the member.
    virtual void connectMember(W* member)
    {
        for (const auto& connect : m_signalConnectors)
            connect(member);
    }

private:
    std::vector<std::function<void(W*)>> m_signalConnectors;
};

template<class W>
class ControlsGroup : public ControlsGroupBase<W>
{
public:
    ControlsGroup() { describeControlsGroup(*this, static_cast<W*>(nullptr)); }

    void addMember(W* member)
    {
        if (!member)
            return;
        this->appendMember(member);
        this->connectMember(member);
    }
};

} // namespace OV2
