/*
 * Shows a screen's label in a window that follows changes of the screen, the application state,
 * the set-up and the projections. These signals lead to updateVisibility(), directly or through
 * reposition(), and it compares them with wantsToBeShown(). The QML view is loaded there on first
 * need, so the other methods must cope with having no view yet.
 */
#include "app/outputs/displayidentificatordialog.h"

#include "app/outputs/outputprojections.h"
#include "app/outputs/outputsetupbackend.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

// Kept outside the namespace, because Q_INIT_RESOURCE does not work inside one.
static void initIdentificatorResources()
{
    Q_INIT_RESOURCE(outputs);
}

namespace OV2 {

DisplayIdentificatorDialog::DisplayIdentificatorDialog(QScreen* screen, const QString& text, OutputSetupBackend* setup)
    : QmlDialog(nullptr), m_screen(screen), m_setup(setup), m_text(text)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("displayIdentificator"));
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

std::unique_ptr<OutputSetupBackend::Identificator> DisplayIdentificatorDialog::make(QScreen* screen, const QString& text,
                                                                                  OutputSetupBackend* setup)
{
    return std::make_unique<DisplayIdentificatorDialog>(screen, text, setup);
}

void DisplayIdentificatorDialog::loadView()
{
    if (qmlWidget())
        return;
    initIdentificatorResources();
    host(new QmlWidget(QUrl(QString::fromLatin1(source)), this, [](QmlWidget*) {}));
    // Passes on the text kept so far, since setText() only stores it while there is no view.
    if (QQuickItem* root = qmlWidget()->root())
        root->setProperty("text", m_text);
}

void DisplayIdentificatorDialog::setText(const QString& text)
{
    m_text = text;
    if (QmlWidget* view = qmlWidget(); view && view->root())
        view->root()->setProperty("text", text);
}

void DisplayIdentificatorDialog::reposition()
{
    if (m_screen && qmlWidget()) {
        const QRect area = m_screen->geometry();
        const int margin = std::min(area.width(), area.height()) / 10;
        // On a 1920x1080 screen at 0,0 the margin is 108; a view 100 high is placed at 108, 872.
        move(area.left() + margin, area.top() + area.height() - margin - qmlWidget()->height());
    }
    updateVisibility();
}

bool DisplayIdentificatorDialog::wantsToBeShown() const
{
    if (!m_setup || !m_screen || !m_setup->screensIdentificatorShowed())
        return false;
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    // The set-up may have no projections object; then nothing counts as covering the screen.
    OutputProjections* projections = m_setup->projections();
    return !(projections && projections->hasFullscreenProjectionOnScreen(m_screen));
}

void DisplayIdentificatorDialog::updateVisibility()
{
    const bool wanted = wantsToBeShown();
    if (wanted && !qmlWidget()) {
        loadView();
        // reposition() calls this method again. The view now exists, so that inner call shows the
        // window once it is in place, and this one can return.
        reposition();
        return;
    }
    setVisible(wanted);
}

} // namespace OV2
