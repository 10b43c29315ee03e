#pragma once

// The panel of the master post-shaders ("all sequences"): the QML view of
// the master list with its add, switch-all, delete-all and clipping
// controls. The list and the sequence manager are not owned. GUI thread.

#include <QPointer>
#include <QWidget>

class QQuickWidget;

namespace OV2 {

class PostshaderListBackend;
class SequenceManager;

class MasterShadersListPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* source = "qrc:/ui_qml/Panels/MasterShadersPanel.qml";

    MasterShadersListPanel(PostshaderListBackend* list, SequenceManager* sequences, QWidget* parent = nullptr);
    ~MasterShadersListPanel() override;

    QQuickWidget* view() const { return m_view; }

private:
    QQuickWidget* m_view = nullptr;
};

} // namespace OV2
