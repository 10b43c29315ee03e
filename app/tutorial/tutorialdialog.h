#pragma once

// What a running tutorial shows: the step dialog beside a widget of the main
// window, and the overlays that mark the widgets a step talks about. Both
// follow the main window; the dialog hides while another application is
// active. GUI thread.

#include <QDialog>
#include <QFrame>
#include <QPoint>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

namespace tutorial {

class Dialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int fixedWidth = 245;
    // The dialog keeps this far inside the main window.
    static constexpr int margin = 20;

    Dialog(int stepNumber, int stepCount, const QString& text);

    void setText(const QString& text);
    void setStepIndicator(int stepNumber, int stepCount);
    void setNextButtonVisible(bool visible);
    // Puts the dialog's top-left corner at offset from the anchor's, kept
    // inside the main window; a null anchor leaves it where it is. A
    // destroyed anchor is forgotten.
    void place(const QPoint& offset, QWidget* anchor);

    QLabel* informationLabel() const { return m_information; }
    QLabel* stepIndicatorLabel() const { return m_stepIndicator; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* closeButton() const { return m_close; }

signals:
    void nextButtonClicked();

private slots:
    void onMainWindowResized(QSize size);
    void onMainWindowMoved(QPoint position);
    void updateVisibility();

private:
    void replace();

    QLabel* m_information = nullptr;
    QLabel* m_stepIndicator = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_close = nullptr;
    QPointer<QWidget> m_anchor;
    QPoint m_offset;
};

// A frame on the main window over a marked widget: a box, a ring or an
// arrow (the style sheet draws it by the "type" property). It lets the mouse
// through and places itself again on every move or resize in the program.
class HighlightWidget : public QFrame
{
    Q_OBJECT
public:
    HighlightWidget(QWidget* target, const QString& type, const QPoint& offset);
    ~HighlightWidget() override;

    QWidget* target() const { return m_target.data(); }
    QString type() const;
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_target;
    QPoint m_offset;
};

} // namespace tutorial
