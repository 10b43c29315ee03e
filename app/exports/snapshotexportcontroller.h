#pragma once

// "Export As Image...": the snapshot exporter and the small dialog that
// tells where the image went (unless switched off with "Don't show this
// again"), or why it could not be written.

#include "src/core/base/ids.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace OV2 {

class GLManager;
class SnapshotExporter;
class SnapshotExportDialogBackend;
template<class T>
class QmlDialogWithBackend;

class SnapshotExportController : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* DontShowAgainKey = "dontShowThisSnapshotExportDialogAgainKey";

    // The main window's controller, made on first use with installed.
    static SnapshotExportController* instance();
    // What instance() makes its controller with; the main window installs it.
    static void install(GLManager* gl, std::function<SceneID()> editedScene, QWidget* dialogParent);

    SnapshotExportController(GLManager* gl, std::function<SceneID()> editedScene, QWidget* dialogParent);
    ~SnapshotExportController() override;

    void exportSnapshot();

    SnapshotExporter* exporter() const { return m_exporter.get(); }
    QmlDialogWithBackend<SnapshotExportDialogBackend>* dialog() const { return m_dialog; }
    SnapshotExportDialogBackend* backend() const;

private:
    void onFinished();

    std::unique_ptr<SnapshotExporter> m_exporter;
    QmlDialogWithBackend<SnapshotExportDialogBackend>* m_dialog = nullptr;
};

// What the dialog's view declares: its buttons close the dialog through
// closeExportDialogRequested, its check box keeps "Don't show this again".
// The dialog's text is the view's own (its root's message and failed),
// which the controller sets for each snapshot.
class SnapshotExportDialogBackend : public QObject
{
    Q_OBJECT
public:
    explicit SnapshotExportDialogBackend(QObject* parent = nullptr) : QObject(parent) {}

signals:
    void closeExportDialogRequested();

public slots:
    void toggleDontShowThisDialogAgain(bool checked);
};

} // namespace OV2
