#pragma once

// The panel of the master post-shaders ("all sequences"): the QML view of
// the master list with its add, switch-all, delete-all and clipping
// controls. The document reaches the list, the sequence manager and the
// panel itself through its root properties "list", "sequences" and
// "panel"; neither of the first two is owned. The main window's panel,
// hidden until its button is pressed, builds its document at that first
// show. GUI thread.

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
    // The width the document's root is built with: its header is laid out
    // for it.
    static constexpr int panelWidth = 300;

    MasterShadersPanel(PostshaderListBackend* list, SequenceManager* sequences, QWidget* parent = nullptr,
                       Load load = Load::Now);
    ~MasterShadersPanel() override;

    // The clipping box's switch: one undo step (nothing without a manager).
    Q_INVOKABLE void clipMasterShaders(bool clipped);

protected:
    void documentLoadedAtShow() override;

private:
    // The root's "list", "sequences" and "panel".
    void handObjectsToDocument();

    QPointer<PostshaderListBackend> m_list;
    QPointer<SequenceManager> m_sequences;
};

} // namespace OV2
