#pragma once

// Owns the satisfaction survey: its backend for the whole run and its
// dialog once first shown. openDialog is the user's own request (the menu's
// "Rate your Experience..."); offerDialog is the application's, and does
// nothing while "automaticReviewPrompting" is false.

#include "src/core/base/singletoncontroller.h"

#include <QPointer>
#include <QString>

#include <memory>

class OV_Stats;
class QWidget;

namespace OV2 {

class QmlDialog;
class RateYourExperienceBackend;

class RateYourExperienceController : public SingletonController<RateYourExperienceController>
{
    Q_OBJECT
public:
    static constexpr const char* source = "qrc:/ui_qml/Stats/RateYourExperienceDialog.qml";
    // The help centre's request form, linked from the survey's pages.
    static constexpr const char* helpCenterKey = "links/helpCenterRequest";

    // Reviews go through stats; the dialog is made a child of dialogParent.
    RateYourExperienceController(OV_Stats* stats, QWidget* dialogParent);
    ~RateYourExperienceController() override;

    static void registerQmlTypes();

    RateYourExperienceBackend* backend() const { return m_backend.get(); }
    QmlDialog* dialog() const;

    static bool isAutomaticPromptingAllowed();

public slots:
    void openDialog();
    // False when the user asked not to be asked.
    bool offerDialog();

private:
    void show(int state);

    std::unique_ptr<RateYourExperienceBackend> m_backend;
    // Cleared by Qt when the dialog goes with its parent.
    QPointer<QObject> m_dialog;
    QPointer<QWidget> m_dialogParent;
};

} // namespace OV2
