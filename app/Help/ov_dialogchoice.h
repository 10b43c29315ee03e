#pragma once

// The program's message and question box: a frameless dialog with its own
// title bar, a message (plain or rich text), up to three buttons in a row,
// an optional info note behind an "i" badge, an optional "Don't show this
// again" box and, on request, extra widgets above or below the message.

#include "app/usermessages.h"

#include <QDialog>

#include <functional>

class OV_DialogTitleBar;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace OV2 {
struct DialogChoiceParameters;

// Presents the requests of showDialogChoice as OV_DialogChoice dialogs,
// from its construction (it installs itself) to its destruction. A modal
// request returns when its dialog is closed; while dialogs are not
// interactive it is shown without blocking and answered at once with its
// default (middle) button, or cancelled when it has none.
class DialogChoicePresenter : public UserMessages
{
public:
    DialogChoicePresenter();
    ~DialogChoicePresenter() override;
    DialogChoicePresenter(const DialogChoicePresenter&) = delete;
    DialogChoicePresenter& operator=(const DialogChoicePresenter&) = delete;

    void present(const DialogChoiceParameters& parameters) override;
};
} // namespace OV2

class OV_DialogChoice : public QDialog
{
    Q_OBJECT
public:
    // With deleteOnClose set the dialog deletes itself once closed, and its
    // buttons and the Escape key only emit their signals: the owner closes it.
    OV_DialogChoice(QWidget* parent, const QString& text, const QString& title, bool deleteOnClose);
    ~OV_DialogChoice() override;

    // An empty text hides its button. Called once per dialog.
    void setButtonsTexts(const QString& left, const QString& middle, const QString& right);
    void setInfoText(const QString& text);
    // The message becomes rich text whose web and mail links open in the
    // browser.
    void enableLinksInText();
    // Shown, with the "i" badge, exactly when not empty.
    void setInfoNote(const QString& text);
    // Offers the box; each click stores its state under the settings key of
    // the don't-show-again index (nothing for an unknown index).
    void setDontShowAgainOption(int key, const QString& text);
    // Hidden, the title bar has no close button and Escape does nothing.
    void setCloseButtonVisible(bool visible);
    void setButtonsFixedHeight(int height);
    void setButtonsMaximumWidth(int width);
    void addWidgetToPool(QWidget* widget, bool bottom);
    void setMainBottomMargin(int margin);

    QLabel* messageLabel() const { return m_message; }
    QPushButton* leftButtonWidget() const { return m_left; }
    QPushButton* middleButtonWidget() const { return m_middle; }
    QPushButton* rightButtonWidget() const { return m_right; }
    QPushButton* closeButtonWidget() const;
    OV_DialogTitleBar* titleBar() const { return m_titleBar; }
    QCheckBox* dontShowAgainCheckBox() const { return m_dontShowAgain; }
    QLabel* infoNoteLabel() const { return m_infoLabel; }
    QFrame* infoNoteFrame() const { return m_infoFrame; }

signals:
    void leftButton();
    void middleButton();
    void rightButton();
    void cancelled();

private slots:
    void leftButtonPressed();
    void middleButtonPressed();
    void rightButtonPressed();
    void onOpenLinkFromMessage(const QString& linkURL);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void afterButton();

    bool m_deleteOnClose = false;
    bool m_closeButtonVisible = true;
    int m_dontShowAgainKey = -1;
    OV_DialogTitleBar* m_titleBar = nullptr;
    QVBoxLayout* m_mainLayout = nullptr;
    QVBoxLayout* m_topPool = nullptr;
    QVBoxLayout* m_bottomPool = nullptr;
    QLabel* m_message = nullptr;
    QFrame* m_infoFrame = nullptr;
    QLabel* m_infoLabel = nullptr;
    QPushButton* m_left = nullptr;
    QPushButton* m_middle = nullptr;
    QPushButton* m_right = nullptr;
    QCheckBox* m_dontShowAgain = nullptr;
};
