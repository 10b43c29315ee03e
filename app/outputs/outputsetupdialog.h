#pragma once

// The "Output Setup" dialog: a hosted QML dialog whose document gets the
// set-up as its root property "setupBackendInstance" and draws the test card
// through the image provider "testcard". OK keeps the changes (and marks the
// project modified when there are any); Cancel, Escape and the title bar's
// close ask first when there are changes and put the main backup back; the
// Undo key sequence undoes the last set-up edit, not the project's.

#include "app/qml/qmldialog.h"

#include <QQuickImageProvider>

namespace OV2 {

class OutputSetupBackend;
class ProjectionManager;

// Every request, whatever its identifier and size, gets the projections'
// test card; the document asks with a random identifier to bypass caching.
class TestCardImageProvider : public QQuickImageProvider
{
public:
    explicit TestCardImageProvider(ProjectionManager* projections);
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    ProjectionManager* m_projections;
};

class OutputSetupDialog : public QmlDialogWithBackend<OutputSetupBackend>
{
    Q_OBJECT
public:
    static constexpr const char* source = "qrc:/ui_qml/Output/OutputSetupDialog.qml";

    OutputSetupDialog(OutputSetupBackend* setup, QWidget* parent = nullptr);
    ~OutputSetupDialog() override;

    // The title bar's close: the document answers at once when nothing
    // changed, else asks.
    void closeDialog() override;

    // The document's OK and its answer to a close: keep the changes, or
    // close whatever is dirty.
    void acceptDialog();
    void rejectDialog();
    void accept() override;
    void reject() override;

signals:
    void aboutToShow();
    // Each hide, after the base dialog's own hidden(): a connection by
    // signature to "hidden()" on this dialog finds this one.
    void hidden();

protected:
    // The Undo key is the set-up's own while the dialog has the keyboard,
    // even where the menus bind it program-wide.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // True from a close that asked the operator until the next show or the
    // next reject that goes through.
    bool m_rejecting = false;
};

} // namespace OV2
