#include "app/Interface/ov_mediapanel/ov_sourcepreview.h"

#include "app/Interface/ov_mediapanel/ov_source.h"
#include "app/media/sourcekind.h"
#include "src/media/videomedia.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <QStyle>
#include <QHBoxLayout>
#include <QVBoxLayout>

OV_SourcePreview::OV_SourcePreview(OV_Source* source, QWidget* parent) : QFrame(parent), m_source(source)
{
    setObjectName(QStringLiteral("sourcePreview"));
    setFixedSize(72, 86);
    for (const char* look : {"selected", "hovered", "playing", "attached"})
        setProperty(look, false);
    // Later rules win: selection over hover, playing over attached.
    setStyleSheet(QStringLiteral("#sourcePreview { background-color: #23272e; border: 1px solid #3a3f47; }"
                                 "#sourcePreview[attached=\"true\"] { background-color: #1f3a4d; }"
                                 "#sourcePreview[playing=\"true\"] { background-color: #1d4d2c; }"
                                 "#sourcePreview[hovered=\"true\"] { border: 1px solid #8a929c; }"
                                 "#sourcePreview[selected=\"true\"] { border: 2px solid #ffb11b; }"
                                 "QPushButton { padding: 0px; font-size: 9px; min-height: 12px; }"
                                 "QPushButton:checked { background-color: #ffb11b; color: #101010; }"));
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
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    m_settingsButton = new QPushButton(QStringLiteral("Set"), this);
    m_settingsButton->setObjectName(QStringLiteral("pb_openSettings"));
    m_settingsButton->setToolTip(QStringLiteral("Settings"));
    m_settingsButton->setCheckable(true);
    // An empty cell has no settings.
    m_settingsButton->setVisible(source->kind() != OV2::SourceKind::None);
    m_attachButton = new QPushButton(QStringLiteral("Attach"), this);
    m_attachButton->setObjectName(QStringLiteral("pb_attachToCurrentPlayer"));
    m_attachButton->setToolTip(QStringLiteral("Attach source to selected player(s)"));
    m_attachButton->setEnabled(!source->isMissing());
    buttons->addWidget(m_settingsButton);
    buttons->addWidget(m_attachButton);
    layout->addLayout(buttons);
    connect(m_settingsButton, &QPushButton::toggled, this, [this](bool on) { emit askOpenSettings(on, this); });
    connect(m_attachButton, &QPushButton::released, this,
            [this] { emit askAttachToSelectedPlayers(m_source->mediaId()); });
    refresh();
    refreshAttached();
    connect(source, &OV_Source::nameChanged, this, &OV_SourcePreview::refresh);
    connect(source, &OV_Source::playersChanged, this, &OV_SourcePreview::refreshAttached);
    setPlaying(source->isDisplayed());
    connect(source, &OV_Source::displayChanged, this, &OV_SourcePreview::setPlaying);
}

void OV_SourcePreview::setLook(const char* property, bool on, bool& field)
{
    if (on == field)
        return;
    field = on;
    setProperty(property, on);
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void OV_SourcePreview::setPlaying(bool playing)
{
    setLook("playing", playing, m_playing);
}

void OV_SourcePreview::refreshAttached()
{
    setLook("attached", !m_source->connectedPlayers().empty(), m_attached);
}

void OV_SourcePreview::enterEvent(QEvent* event)
{
    setLook("hovered", true, m_hovered);
    QFrame::enterEvent(event);
}

void OV_SourcePreview::leaveEvent(QEvent* event)
{
    setLook("hovered", false, m_hovered);
    QFrame::leaveEvent(event);
}

void OV_SourcePreview::refresh()
{
    // A file's source goes by the file's name, the others by their own.
    QString text = m_source->filePath().isEmpty() ? m_source->name() : QFileInfo(m_source->filePath()).fileName();
    if (text.isEmpty())
        text = QStringLiteral("Source");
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
    setLook("selected", selected, m_selected);
}

void OV_SourcePreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // A right click on a tile outside the selection makes it the
        // selection; inside it, the menu acts on the whole selection.
        if (!m_selected) {
            setSelected(true);
            emit askSelectSource(m_source->mediaId(), true, Qt::NoModifier);
        }
        emit onRightClick();
        event->accept();
        return;
    }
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
