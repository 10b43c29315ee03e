#include "app/layers/sliceselector.h"

#include "app/Groups/playerbackend.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace OV2 {

namespace {

QRectF clampedToMedia(const QRectF& area)
{
    const double left = std::clamp(area.left(), 0.0, 1.0);
    const double top = std::clamp(area.top(), 0.0, 1.0);
    const double width = std::clamp(area.width(), 0.0, 1.0 - left);
    const double height = std::clamp(area.height(), 0.0, 1.0 - top);
    return QRectF(left, top, width, height);
}

} // namespace

SliceSelector::SliceSelector(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Slice Selector"));
    setObjectName(QStringLiteral("sliceSelector"));
    auto* layout = new QVBoxLayout(this);
    m_preview = new QLabel(this);
    m_preview->setMinimumSize(240, 135);
    m_preview->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_preview);
    auto* form = new QFormLayout();
    const char* const labels[4] = {"Left", "Top", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = new QDoubleSpinBox(this);
        m_fields[i]->setRange(0.0, 1.0);
        m_fields[i]->setDecimals(4);
        m_fields[i]->setSingleStep(0.01);
        form->addRow(QString::fromLatin1(labels[i]), m_fields[i]);
        connect(m_fields[i], qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] { onFieldEdited(); });
    }
    m_ratioLocked = new QCheckBox(QStringLiteral("Keep the player's ratio"), this);
    form->addRow(m_ratioLocked);
    connect(m_ratioLocked, &QCheckBox::toggled, this, [this](bool on) {
        if (m_player && !m_showing)
            m_player->setRatioLocked(on);
    });
    layout->addLayout(form);
}

SliceSelector::~SliceSelector() = default;

void SliceSelector::setAssociatedPlayer(PlayerBackend* player)
{
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (player) {
        connect(player, &PlayerBackend::aboutToBeDeleted, this, [this] { setAssociatedPlayer(nullptr); });
        connect(player, &PlayerBackend::sourceChanged, this, &SliceSelector::showPlayer);
        connect(player, &PlayerBackend::cropAreaChanged, this, &SliceSelector::showPlayer);
        connect(player, &PlayerBackend::ratioLockedChanged, this, &SliceSelector::showPlayer);
        player->refreshPixmap();
    }
    showPlayer();
    emit associatedPlayerChanged();
}

void SliceSelector::open()
{
    show();
    raise();
    activateWindow();
}

QRectF SliceSelector::shownCropArea() const
{
    return QRectF(m_fields[0]->value(), m_fields[1]->value(), m_fields[2]->value(), m_fields[3]->value());
}

void SliceSelector::editCropArea(const QRectF& area)
{
    if (!m_player)
        return;
    // The bounds describe the crop as it was before this edit.
    m_player->computeBounds();
    m_player->setCropArea(clampedToMedia(area));
}

void SliceSelector::showPlayer()
{
    m_showing = true;
    const QRectF crop = m_player ? m_player->cropArea() : QRectF();
    const double values[4] = {crop.left(), crop.top(), crop.width(), crop.height()};
    for (int i = 0; i < 4; ++i) {
        m_fields[i]->setValue(values[i]);
        m_fields[i]->setEnabled(m_player != nullptr);
    }
    m_ratioLocked->setChecked(m_player && m_player->ratioLocked());
    m_ratioLocked->setEnabled(m_player != nullptr);
    const QPixmap picture = m_player ? m_player->pixmap() : QPixmap();
    m_preview->setPixmap(picture.isNull() ? QPixmap()
                                          : picture.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    setWindowTitle(m_player ? QStringLiteral("Slice Selector - %1").arg(m_player->name()) : QStringLiteral("Slice Selector"));
    m_showing = false;
}

void SliceSelector::onFieldEdited()
{
    if (m_showing)
        return;
    editCropArea(shownCropArea());
}

} // namespace OV2
