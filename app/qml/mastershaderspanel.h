#pragma once

// The panel of the master post-shaders ("all sequences"): the QML view of
// the master list with its add, switch-all, delete-all and clipping
// controls. The document reaches the list, the sequence manager and the
// panel itself through its root properties "list", "sequences" and
// "panel"; neither of the first two is owned. GUI thread.

#include "app/qml/qmldialog.h"

#include <QPointer>

namespace OV2 {

class PostshaderListBackend;
class SequenceManager;

class MasterShadersPanel : public QmlWidget
{
    Q_OBJECT
public:
    static constexpr const char* source = "qrc:/ui_qml/Panels/MasterShadersPanel.qml";

    MasterShadersPanel(PostshaderListBackend* list, SequenceManager* sequences, QWidget* parent = nullptr);
    ~MasterShadersPanel() override;

    // The clipping box's switch: one undo step (nothing without a manager).
    Q_INVOKABLE void clipMasterShaders(bool clipped);

private:
    QPointer<SequenceManager> m_sequences;
};

} // namespace OV2
