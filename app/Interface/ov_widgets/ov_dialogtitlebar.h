#pragma once

// The title bar of the program's frameless dialogs: a 38-pixel strip with an
// icon, the title and a close button. Dragging it with the left button moves
// the window named by setTitle; releasing the close button emits
// closePbReleased(), which each dialog connects to its own close.

#include <QPoint>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

class OV_DialogTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit OV_DialogTitleBar(QWidget* parent = nullptr);

    // The window that dragging moves, and the text shown.
    void setTitle(QWidget* owner, const QString& title);
    QString title() const;
    QWidget* ownerWindow() const { return m_ownerWindow; }
    // An empty path shows the hexagon logo.
    void setIcon(const QString& path);
    QString iconStyleSheet() const;
    QPushButton* closeButton() const { return m_close; }

signals:
    void closePbReleased();

public slots:
    void closeEmited();
    void setCloseButtonVisible(bool visible);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QFrame* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QWidget* m_ownerWindow = nullptr;
    QPoint m_dragOffset;
};
