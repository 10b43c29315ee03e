#pragma once

// The look of a custom menu entry: optional icons and widgets at its left,
// its text and its shortcut, and a tick while it is checkable and checked.
// Hovered, it is filled with the accent colour, its texts turn dark and its
// icons take their highlighted images. With Ctrl held, releasing the mouse
// on a checkable entry toggles it and keeps the menu open.

#include <QHash>
#include <QPair>
#include <QPixmap>
#include <QWidget>

class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;

namespace OV2 {

class CustomActionWidget : public QWidget
{
    Q_OBJECT

public:
    CustomActionWidget(const QString& text, QAction* action, QWidget* parent);
    ~CustomActionWidget() override;

    // A label showing the image at half its size, switched to the
    // highlighted image while the entry is hovered.
    QLabel* addIcon(const QString& normalImage, const QString& highlightedImage);
    void addLeftWidget(QWidget* widget);
    // A 15 x 15 swatch of the colour, object name "colorFrame".
    static QFrame* createColorFrame(const QColor& color, QWidget* parent);
    static void setColorFrameColor(QWidget* frame, const QString& colorName);
    static QColor colorFrameColor(const QWidget* frame);

    void setText(const QString& text);
    QString text() const;
    QString shortcutText() const;
    void setCheckable(bool checkable);
    bool isCheckable() const { return m_checkable; }
    // Only a checkable entry keeps a checked state; no repaint.
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    QAction* action() const { return m_action; }

signals:
    void highlightedChanged(bool highlighted);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Ui;
    QAction* m_action = nullptr;
    QHash<QLabel*, QPair<QPixmap, QPixmap>> m_icons;
    Ui* m_ui = nullptr;
    bool m_checkable = false;
    bool m_checked = false;
    bool m_highlighted = false;
};

} // namespace OV2
