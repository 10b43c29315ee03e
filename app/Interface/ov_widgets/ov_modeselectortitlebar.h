#pragma once

// The rounded tab over an effect mode selector: the mode's name centred and
// a small icon. It folds nothing itself: a mouse release on it emits
// TitleBarClicked, and the owner shows or hides its block and swaps the icon.

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

class OV_ModeSelectorTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit OV_ModeSelectorTitleBar(QWidget* parent = nullptr, const QString& title = QString());

    void setTitle(const QString& title);
    QString title() const;
    // An empty path hides the icon for good; a later path only restyles it.
    void setIcon(const QString& path);
    QFrame* iconFrame() const { return m_icon; }

signals:
    void TitleBarClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFrame* m_icon = nullptr;
    QLabel* m_title = nullptr;
};
