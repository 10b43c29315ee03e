#pragma once

// The frameless modal dialog "Background Image Settings": the operator picks
// the background picture and how it is fitted. Every change goes at once to
// the background controller, so the canvas shows it at once; Ok keeps the
// settings and shows the picture, Cancel restores those the dialog opened
// with. Created once with the main window and reused.

#include "app/Canevas/backgroundcontroller.h"

#include <QDialog>

class OV_DialogTitleBar;
class OV_DrawBackgroundWidget;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace OV2 {
class OV_CustomSpinBox;
}

class OV_BackgroundSettings : public QDialog
{
    Q_OBJECT
public:
    OV_BackgroundSettings(OV2::BackgroundController* controller, QWidget* parent = nullptr);

    static QString shortenedFileName(const QString& path);

    OV_DrawBackgroundWidget* preview() const { return m_preview; }
    QRadioButton* modeButton(int fitMode) const;
    QPushButton* keepProportionsButton() const { return m_keepProp; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* fileNameLabel() const { return m_fileName; }
    QFrame* customModeFrame() const { return m_customMode; }
    OV2::OV_CustomSpinBox* widthBox() const { return m_width; }
    OV2::OV_CustomSpinBox* heightBox() const { return m_height; }
    OV2::OV_CustomSpinBox* xBox() const { return m_x; }
    OV2::OV_CustomSpinBox* yBox() const { return m_y; }

    // Chooses the file (a dialog by default; tests replace it).
    void setFileChooser(std::function<QString(QWidget*)> chooser) { m_chooser = std::move(chooser); }

public slots:
    void onSettingsChanged(OV2::BackgroundSettings settings);
    void chooseBackgroundDialog();

private slots:
    void updateFileNameLabelAndButton(bool error);
    void onButtonRemoveReleased();

private:
    OV2::BackgroundController* m_controller = nullptr;
    OV_DialogTitleBar* m_titleBar = nullptr;
    QRadioButton* m_fitWidth = nullptr;
    QRadioButton* m_fitHeight = nullptr;
    QRadioButton* m_expand = nullptr;
    QRadioButton* m_custom = nullptr;
    QFrame* m_customMode = nullptr;
    QPushButton* m_keepProp = nullptr;
    OV2::OV_CustomSpinBox* m_width = nullptr;
    OV2::OV_CustomSpinBox* m_height = nullptr;
    OV2::OV_CustomSpinBox* m_x = nullptr;
    OV2::OV_CustomSpinBox* m_y = nullptr;
    OV_DrawBackgroundWidget* m_preview = nullptr;
    QPushButton* m_remove = nullptr;
    QLabel* m_fileName = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_ok = nullptr;
    std::function<QString(QWidget*)> m_chooser;
};
