#pragma once

// The program's message dialog: a frameless question box with a title bar of
// its own, a message, an optional footnote, up to three buttons and an
// optional "Don't show this again" check box.

#include <QDialog>
#include <QPoint>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace OV2 {
struct DialogChoiceParameters;

// Shows the dialog that the record describes (see OV_DialogChoice). Posts
// itself to the GUI thread when called from another thread; does nothing
// when the record's don't-show-again key is already set. A modal dialog
// returns when it is closed.
void showDialogChoice(const DialogChoiceParameters& parameters);

// When set, every dialog request is handed to the interceptor first; the
// dialog is shown only when it returns true. An empty function removes it.
void setDialogChoiceInterceptor(std::function<bool(const DialogChoiceParameters&)> interceptor);

// True when modal dialogs must not block: the setting "headless" is on or
// ORVANE_NO_MODAL_DIALOGS=1. Such dialogs are then shown without blocking
// and accepted at once.
bool dialogsAreNonInteractive();
} // namespace OV2

class OV_DialogChoice : public QDialog
{
    Q_OBJECT
public:
    // With ownerCloses set the dialog deletes itself once closed, and its
    // buttons and the Escape key only emit their signals: the owner closes it.
    OV_DialogChoice(QWidget* parent, const QString& text, const QString& title, bool ownerCloses);

    void setButtonsTexts(const QString& left, const QString& middle, const QString& right);
    void setButtonsFixedHeight(int height);
    void setButtonsMaximumWidth(int width);
    void setDontShowAgainOption(int dontShowAgainKey, const QString& text);
    void setFootnote(const QString& text);
    void enableLinksInText();

    QLabel* messageLabel() const { return m_message; }
    QPushButton* leftButtonWidget() const { return m_left; }
    QPushButton* middleButtonWidget() const { return m_middle; }
    QPushButton* rightButtonWidget() const { return m_right; }
    QToolButton* closeButtonWidget() const { return m_close; }
    QCheckBox* dontShowAgainCheckBox() const { return m_dontShowAgain; }
    QLabel* footnoteLabel() const { return m_footnoteText; }

signals:
    void leftButton();
    void middleButton();
    void rightButton();
    void cancelled();
    // A link of the message was clicked (when the label does not open links itself).
    void linkClicked(const QString& target);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onButton(void (OV_DialogChoice::*signal)());

    bool m_ownerCloses = false;
    int m_dontShowAgainKey = -1;
    QWidget* m_titleBar = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_close = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_footnote = nullptr;
    QLabel* m_footnoteText = nullptr;
    QPushButton* m_left = nullptr;
    QPushButton* m_middle = nullptr;
    QPushButton* m_right = nullptr;
    QCheckBox* m_dontShowAgain = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
