#pragma once

// One cell of a grid of sequences: it refers to a sequence (owned by the
// sequence manager) or is empty. QML's grid view reads it.

#include <QObject>

namespace OV2 {

class SequenceBackend;

class SequenceCell : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OV2::SequenceBackend* sequence READ sequence NOTIFY sequenceChanged)

public:
    explicit SequenceCell(QObject* parent = nullptr) : QObject(parent) {}
    ~SequenceCell() override { takeSequence(); }

    SequenceBackend* sequence() const { return m_sequence; }
    bool isEmpty() const { return m_sequence == nullptr; }
    // Announced when the pointer changes.
    void setSequence(SequenceBackend* sequence)
    {
        if (sequence == m_sequence)
            return;
        m_sequence = sequence;
        emit sequenceChanged();
    }
    // Empties the cell; returns what it held.
    SequenceBackend* takeSequence()
    {
        SequenceBackend* held = m_sequence;
        setSequence(nullptr);
        return held;
    }

signals:
    void sequenceChanged();

private:
    SequenceBackend* m_sequence = nullptr;
};

} // namespace OV2
