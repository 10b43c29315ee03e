#pragma once

// The "Output Setup" dialog: hosts the set-up's view with the set-up as
// "setupBackendInstance". OK keeps the changes (and marks the project
// modified when there are any); Cancel, Escape and closing ask first when
// there are changes and put the main backup back; the Undo key sequence
// undoes the last set-up edit.

#include <QDialog>
#include <QPointer>

class QQuickWidget;

namespace OV2 {

class OutputSetupBackend;

class OutputSetupDialog : public QDialog
{
    Q_OBJECT
public:
    OutputSetupDialog(OutputSetupBackend* setup, QWidget* parent = nullptr);
    ~OutputSetupDialog() override;

    QQuickWidget* view() const { return m_view; }

public slots:
    void acceptDialog();
    void rejectDialog();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<OutputSetupBackend> m_setup;
    QQuickWidget* m_view = nullptr;
    bool m_rejecting = false;
};

} // namespace OV2
