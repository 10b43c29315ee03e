#pragma once

// The title bar of the program's frameless dialogs: an icon, the title and a
// close button.

#include <QWidget>

class QLabel;
class QPushButton;

class OV_DialogTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit OV_DialogTitleBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // An empty path shows the default logo.
    void setIcon(const QString& path);
    QPushButton* closeButton() const { return m_close; }

signals:
    void closePbReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPushButton* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QPoint m_pressOffset;
};
