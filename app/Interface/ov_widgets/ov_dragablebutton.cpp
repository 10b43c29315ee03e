/*
 * Starts a text drag on a left press, through QDrag or, while one is set, through a replacement
 * function shared by every drag.
 */
#include "app/Interface/ov_widgets/ov_dragablebutton.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

#include <functional>

namespace {
std::function<void(QObject*, QMimeData*)>& dragRunner()
{
    static std::function<void(QObject*, QMimeData*)> runner;
    return runner;
}
} // namespace

OV_DragableButton::OV_DragableButton(QWidget* parent) : QPushButton(parent) {}

QMimeData* OV_DragableButton::makeMimeData(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

void OV_DragableButton::setDragRunner(std::function<void(QObject*, QMimeData*)> runner)
{
    dragRunner() = std::move(runner);
}

void OV_DragableButton::startDrag(QObject* source, const QString& text, const QPixmap& pixmap)
{
    QMimeData* data = makeMimeData(text);
    if (dragRunner()) {
        // The runner only borrows the data, which is deleted as soon as it returns.
        dragRunner()(source, data);
        delete data;
        return;
    }
    auto* drag = new QDrag(source);
    // The drag takes ownership of the data, so this path does not delete it.
    drag->setMimeData(data);
    drag->setPixmap(pixmap.isNull() ? QPixmap(QStringLiteral(":/icones/misc/vide.png")) : pixmap);
    drag->exec(Qt::MoveAction);
    drag->deleteLater();
}

void OV_DragableButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The base handler is not called, so a mouse press never puts the button down or emits
    // clicked().
    startDrag(this, m_mimeText);
}
