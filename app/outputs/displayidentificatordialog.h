#pragma once

// A screen's label in a small hosted QML window near the screen's
// bottom-left corner, so the operator can tell the screens apart. Clicks go
// through it. It is visible only while the set-up asks for it, the
// application is active and no fullscreen projection covers that screen;
// its view is loaded the first time it is to be shown, so that a set-up
// whose screens are never identified loads no view at all.

#include "app/outputs/outputsetupbackend.h"
#include "app/qml/qmldialog.h"

#include <QPointer>
#include <QString>

class QScreen;

namespace OV2 {

class DisplayIdentificatorDialog : public QmlDialog, public OutputSetupBackend::Identificator
{
    Q_OBJECT
public:
    static constexpr const char* source = "qrc:/ui_qml/Output/DisplayIdentificator.qml";

    DisplayIdentificatorDialog(QScreen* screen, const QString& text, OutputSetupBackend* setup);
    ~DisplayIdentificatorDialog() override;
    // The set-up's identificator maker.
    static std::unique_ptr<OutputSetupBackend::Identificator> make(QScreen* screen, const QString& text,
                                                                   OutputSetupBackend* setup);

    void setText(const QString& text) override;
    QString text() const { return m_text; }
    // Places the window on its screen again: inset from the bottom-left
    // corner by a tenth of the screen's smaller side.
    void reposition() override;
    // Shows or hides the window by the rules above.
    void updateVisibility();
    // Whether the rules above ask for the window to be shown.
    bool wantsToBeShown() const;

private:
    void loadView();

    QPointer<QScreen> m_screen;
    QPointer<OutputSetupBackend> m_setup;
    QString m_text;
};

} // namespace OV2
