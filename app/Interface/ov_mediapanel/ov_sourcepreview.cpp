#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "src/media/videomedia.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

OV_SourcePreview::OV_SourcePreview(OV_Source* source, QWidget* parent) : QFrame(parent), m_source(source)
{
    setObjectName(QStringLiteral("sourcePreview"));
    setFixedSize(72, 72);
    setProperty("selected", false);
    setStyleSheet(QStringLiteral("#sourcePreview { background-color: #23272e; border: 1px solid #3a3f47; }"
                                 "#sourcePreview[selected=\"true\"] { border: 2px solid #ffb11b; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFixedSize(62, 36);
    layout->addWidget(m_picture);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color: #d0d4da; font-size: 9px;"));
    layout->addWidget(m_label);
    refresh();
    connect(source, &OV_Source::nameChanged, this, &OV_SourcePreview::refresh);
}

void OV_SourcePreview::refresh()
{
    QString text = m_source->name();
    if (text.isEmpty())
        text = m_source->filePath().isEmpty() ? QStringLiteral("Source") : QFileInfo(m_source->filePath()).fileName();
    if (m_source->isMissing())
        text = QStringLiteral("Missing media\n") + text;
    m_label->setText(text);
    if (m_source->isMissing()) {
        showPicture(QPixmap());
        return;
    }
    if (m_pixmap.isNull())
        showPicture(QPixmap::fromImage(OV2::VideoMedia::greyThumbnail()));
    QPointer<OV_SourcePreview> tile(this);
    m_source->requestPreview([tile](QPixmap pixmap) {
        if (tile && !pixmap.isNull())
            tile->showPicture(pixmap);
    });
}

void OV_SourcePreview::showPicture(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    m_picture->setPixmap(pixmap.isNull() ? QPixmap()
                                         : pixmap.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void OV_SourcePreview::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setProperty("selected", selected);
    style()->unpolish(this);
    style()->polish(this);
}

void OV_SourcePreview::mousePressEvent(QMouseEvent* event)
{
    Qt::KeyboardModifier modifier = Qt::NoModifier;
    if (event->modifiers() & Qt::ShiftModifier)
        modifier = Qt::ShiftModifier;
    else if (event->modifiers() & Qt::ControlModifier)
        modifier = Qt::ControlModifier;
    const bool select = modifier == Qt::ControlModifier ? !m_selected : true;
    setSelected(select);
    emit askSelectSource(m_source->mediaId(), select, modifier);
    QFrame::mousePressEvent(event);
}
