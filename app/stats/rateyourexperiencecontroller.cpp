/*
 * Joins the survey's backend to the statistics object and to a QML dialog built when first shown.
 * Both ways of opening end in `show()`, which sets the backend's page and then raises the one
 * dialog. Reviews travel from the view through the backend's sender to `OV_Stats`.
 */
#include "app/stats/rateyourexperiencecontroller.h"

#include "app/qml/qmldialog.h"
#include "app/qmlmodule.h"
#include "app/settings.h"
#include "app/stats/ov_stats.h"
#include "app/stats/rateyourexperiencebackend.h"

#include <QQmlEngine>

// Outside the namespaces because `Q_INIT_RESOURCE` cannot be used inside one.
static void initStatsResources()
{
    Q_INIT_RESOURCE(stats);
}

namespace OV2 {

namespace {

// The survey's view, its backend handed to the root's "backend" property.
class RateYourExperienceDialog : public QmlDialog
{
public:
    RateYourExperienceDialog(RateYourExperienceBackend* backend, QWidget* parent) : QmlDialog(parent)
    {
        auto* view = new QmlWidget(QUrl(QString::fromLatin1(RateYourExperienceController::source)), this,
                                   [](QmlWidget*) {});
        if (QQuickItem* root = view->root()) {
            root->setProperty("helpCenterUrl",
                              currentSettings().store().value(QLatin1String(RateYourExperienceController::helpCenterKey)));
            // `setProperty` returns false when the root declares no such property, which would
            // leave the view without a backend.
            if (!root->setProperty("backend", QVariant::fromValue(backend)))
                qWarning() << "Failed to set backend property in QmlWidget";
        }
        host(view);
    }
};

} // namespace

RateYourExperienceController::RateYourExperienceController(OV_Stats* stats, QWidget* dialogParent)
    : m_backend(std::make_unique<RateYourExperienceBackend>()), m_dialogParent(dialogParent)
{
    registerQmlTypes();
    // The statistics object may be destroyed before this controller; the guarded pointer turns a
    // late review into a warning.
    QPointer<OV_Stats> sender(stats);
    m_backend->setSender([sender](int rating, const QString& review) {
        if (sender)
            sender->sendReview(rating, review);
        else
            qWarning() << "Could not send review";
    });
}

RateYourExperienceController::~RateYourExperienceController()
{
    // Runs before the members are destroyed, so the view goes while the backend it refers to still
    // exists. If the parent has already deleted the dialog, the pointer is null and nothing
    // happens.
    delete m_dialog.data();
}

QmlDialog* RateYourExperienceController::dialog() const
{
    // The cast holds because `show()` stores nothing but a `RateYourExperienceDialog` here.
    return static_cast<QmlDialog*>(m_dialog.data());
}

void RateYourExperienceController::registerQmlTypes()
{
    // The initialiser of a local static runs once, so repeated calls register nothing twice.
    static const bool done = [] {
        initStatsResources();
        qmlRegisterType<RateYourExperienceBackend>(qmlModuleUri, qmlModuleMajorVersion, qmlModuleMinorVersion,
                                                   "RateYourExperienceBackend");
        return true;
    }();
    (void)done;
}

bool RateYourExperienceController::isAutomaticPromptingAllowed()
{
    return currentSettings().store().value(QStringLiteral("automaticReviewPrompting"), true).toBool();
}

void RateYourExperienceController::openDialog()
{
    show(RateYourExperienceBackend::IntentionalRatingPrompt);
}

bool RateYourExperienceController::offerDialog()
{
    if (!isAutomaticPromptingAllowed())
        return false;
    show(RateYourExperienceBackend::UnintentionalRatingPrompt);
    return true;
}

void RateYourExperienceController::show(int state)
{
    // Set before the dialog is built, so a new view starts on the right page.
    m_backend->setDialogState(RateYourExperienceBackend::RateYourExperienceDialogState(state));
    if (!m_dialog)
        m_dialog = new RateYourExperienceDialog(m_backend.get(), m_dialogParent);
    QmlDialog* shown = dialog();
    shown->show();
    shown->raise();
    shown->activateWindow();
}

} // namespace OV2
