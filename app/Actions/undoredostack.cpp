#include "app/Actions/undoredostack.h"

#include "src/core/base/ovcheck.h"

namespace OV2 {

namespace {

UndoRedoStack* g_stack = nullptr;

} // namespace

UndoRedoStack::UndoRedoStack()
{
    ov_assert(g_stack == nullptr, OV_CHECK_MSG("app/Actions/undoredostack", QStringLiteral("Controller has already been created")));
    g_stack = this;
}

UndoRedoStack::~UndoRedoStack()
{
    if (g_stack == this)
        g_stack = nullptr;
}

UndoRedoStack* UndoRedoStack::instance()
{
    ov_assert(g_stack != nullptr, OV_CHECK_MSG("app/Actions/undoredostack", QStringLiteral("Controller has not been created yet")));
    return g_stack;
}

bool UndoRedoStack::exists()
{
    return g_stack != nullptr;
}

void UndoRedoStack::pushAction(std::unique_ptr<UndoRedoAction> action, bool alreadyDone)
{
    if (!action)
        return;
    m_actions.resize(m_cursor);
    UndoRedoAction* raw = action.get();
    m_actions.push_back(std::move(action));
    m_cursor = m_actions.size();
    if (!alreadyDone)
        raw->redo();
    emit changed();
}

void UndoRedoStack::undo()
{
    while (m_cursor > 0) {
        UndoRedoAction* a = m_actions[--m_cursor].get();
        a->undo();
        if (a->standsAlone())
            break;
    }
    emit changed();
}

void UndoRedoStack::redo()
{
    if (m_cursor >= m_actions.size())
        return;
    m_actions[m_cursor++]->redo();
    while (m_cursor < m_actions.size() && !m_actions[m_cursor]->standsAlone())
        m_actions[m_cursor++]->redo();
    emit changed();
}

void UndoRedoStack::clear()
{
    m_actions.clear();
    m_cursor = 0;
    emit changed();
}

} // namespace OV2
