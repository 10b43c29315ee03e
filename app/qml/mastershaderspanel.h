#pragma once

// The panel of the master post-shaders ("all sequences"): the QML view of
// the master list with its add, switch-all, delete-all and clipping
// controls. The document reaches the list and the sequence
// manager through its root properties "list" and "sequences"; neither is
// owned. GUI thread.

#include "app/qml/qmldialog.h"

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
};

} // namespace OV2
