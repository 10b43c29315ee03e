#pragma once

// One undoable edit. redo applies it (also the first time), undo takes it
// back. An action that does not stand alone is undone and redone together
// with the one pushed before it (one operator step made of several actions).

namespace OV2 {

class UndoRedoAction
{
public:
    virtual ~UndoRedoAction() = default;
    virtual void redo() = 0;
    virtual void undo() = 0;

    bool standsAlone() const { return m_standsAlone; }
    void setStandsAlone(bool alone) { m_standsAlone = alone; }

private:
    bool m_standsAlone = true;
};

} // namespace OV2
