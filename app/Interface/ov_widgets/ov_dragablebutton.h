#pragma once

// A push button that, pressed with the left button, starts a drag carrying
// a text that names a kind of shape ("square", "triangle", "ellipse",
// "player"); the canvas makes that shape where the drop ends.

#include <QPixmap>
#include <QPushButton>

#include <functional>

class QMimeData;

class OV_DragableButton : public QPushButton
{
    Q_OBJECT

public:
    explicit OV_DragableButton(QWidget* parent = nullptr);

    void setMimeText(const QString& text) { m_mimeText = text; }
    QString mimeText() const { return m_mimeText; }

    // What a drag from the button carries: the text as MIME text.
    static QMimeData* makeMimeData(const QString& text);
    // Runs the drag from source (blocks until the drop or the cancel),
    // under the pixmap given (a blank one when null).
    static void startDrag(QObject* source, const QString& text, const QPixmap& pixmap = QPixmap());
    // Called with each drag's data in place of running it, while set (for
    // tests: a running drag holds the event loop).
    static void setDragRunner(std::function<void(QObject* source, QMimeData* data)> runner);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_mimeText;
};
