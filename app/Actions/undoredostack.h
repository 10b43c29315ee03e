#pragma once

// The undo history of the editor: pushed actions in order and a cursor.
// Pushing drops what was undone after the cursor. Undo and redo move over a
// whole group (an action that stands alone and the ones pushed after it that
// do not). Exists once; GUI thread.

#include "app/Actions/undoredoaction.h"

#include <QObject>

#include <memory>
#include <vector>

namespace OV2 {

class UndoRedoStack : public QObject
{
    Q_OBJECT

public:
    UndoRedoStack();
    ~UndoRedoStack() override;

    // Checked: the one stack.
    static UndoRedoStack* instance();
    static bool exists();

    // Runs the action's redo unless alreadyDone, then keeps it.
    void pushAction(std::unique_ptr<UndoRedoAction> action, bool alreadyDone = false);
    bool canUndo() const { return m_cursor > 0; }
    bool canRedo() const { return m_cursor < m_actions.size(); }
    void undo();
    void redo();
    void clear();
    std::size_t size() const { return m_actions.size(); }

signals:
    void changed();

private:
    std::vector<std::unique_ptr<UndoRedoAction>> m_actions;
    std::size_t m_cursor = 0;
};

} // namespace OV2
