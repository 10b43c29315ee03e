#pragma once

// The canvas's "Select" menu: the objects of the edited sequence that lie
// under the cursor, so that one hidden below others can be picked. The
// canvas opens it in place of its context menu while Ctrl is held.

#include <QMenu>

#include <vector>

class OV_CanvasDrawWidget;

namespace OV2 {

class AbstractGroupObject;
class SelectFaceQWidgetAction;

class SelectionMenu : public QMenu
{
    Q_OBJECT

public:
    explicit SelectionMenu(OV_CanvasDrawWidget* canvas, QWidget* parent = nullptr);

    // The entries again, for the objects under the canvas's mouse position
    // in the edited sequence; nothing changes without an edited sequence.
    void refresh();
    // The same for the given objects, in their order.
    void refreshWith(const std::vector<AbstractGroupObject*>& objects);

protected:
    void showEvent(QShowEvent* event) override;

private:
    SelectFaceQWidgetAction* makeEntry(AbstractGroupObject* object);

    OV_CanvasDrawWidget* m_canvas = nullptr;
};

} // namespace OV2
