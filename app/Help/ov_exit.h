#pragma once

// The quit question: "Do you want to save before quitting?" (Cancel, Save,
// Quit) or "Are you sure you want to quit?" (Cancel, Quit). It reports the
// choice through sendSave() and sendQuit(); Cancel only hides it.

#include "app/Interface/ov_widgets/parentatfirstshow.h"

#include <QDialog>

class OV_DialogTitleBar;
class QLabel;
class QPushButton;

class OV_Exit : public OV2::ParentAtFirstShow<QDialog>
{
    Q_OBJECT
public:
    explicit OV_Exit(QWidget* parent);
    ~OV_Exit() override;

    void setSaveQuestion();
    void setQuitConfirmation();

    QLabel* questionLabel() const { return m_label; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* quitButton() const { return m_quit; }
    OV_DialogTitleBar* titleBar() const { return m_titleBar; }

signals:
    void sendSave();
    void sendQuit();

private slots:
    void on_CancelButton_clicked();
    void on_saveButton_clicked();
    void on_quiButton_clicked();

private:
    OV_DialogTitleBar* m_titleBar = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_quit = nullptr;
};
