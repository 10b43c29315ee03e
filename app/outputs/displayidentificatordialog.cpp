#include "app/outputs/displayidentificatordialog.h"

#include "app/outputs/outputprojections.h"
#include "app/outputs/outputsetupbackend.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace OV2 {

DisplayIdentificatorDialog::DisplayIdentificatorDialog(QScreen* screen, const QString& text, OutputSetupBackend* setup)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_screen(screen), m_setup(setup)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("displayIdentificator"));
    setStyleSheet(QStringLiteral("QWidget#displayIdentificator { background-color: #1c2129; border: 2px solid #ffb11b; }"
                                 "QLabel { color: #ffffff; font-size: 28px; padding: 12px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(text, this);
    layout->addWidget(m_label);
    adjustSize();

    if (screen)
        connect(screen, &QScreen::geometryChanged, this, [this] { reposition(); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] { updateVisibility(); });
    if (setup) {
        connect(setup, &OutputSetupBackend::screensIdentificatorShowedChanged, this, [this] { updateVisibility(); });
        if (OutputProjections* projections = setup->projections())
            connect(projections, &OutputProjections::projectionOpennedOrClosed, this, [this] { updateVisibility(); });
    }
    reposition();
}

DisplayIdentificatorDialog::~DisplayIdentificatorDialog() = default;

void DisplayIdentificatorDialog::setText(const QString& text)
{
    m_label->setText(text);
    adjustSize();
    reposition();
}

QString DisplayIdentificatorDialog::text() const
{
    return m_label->text();
}

void DisplayIdentificatorDialog::reposition()
{
    if (!m_screen)
        return;
    const QRect area = m_screen->geometry();
    const int margin = std::min(area.width(), area.height()) / 10;
    move(area.left() + margin, area.bottom() - margin - height());
    updateVisibility();
}

bool DisplayIdentificatorDialog::wantsToBeShown() const
{
    if (!m_setup || !m_screen || !m_setup->screensIdentificatorShowed())
        return false;
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    OutputProjections* projections = m_setup->projections();
    return !(projections && projections->hasFullscreenProjectionOnScreen(m_screen));
}

void DisplayIdentificatorDialog::updateVisibility()
{
    setVisible(wantsToBeShown());
}

} // namespace OV2
