#pragma once

// A small frameless window that shows a screen's label near the screen's
// bottom-left corner, so the operator can tell the screens apart. It is
// visible only while the set-up asks for it, the application is active and
// no fullscreen projection covers that screen.

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QScreen;

namespace OV2 {

class OutputSetupBackend;

class DisplayIdentificatorDialog : public QWidget
{
    Q_OBJECT
public:
    DisplayIdentificatorDialog(QScreen* screen, const QString& text, OutputSetupBackend* setup);
    ~DisplayIdentificatorDialog() override;

    void setText(const QString& text);
    QString text() const;
    // Places the window on its screen again.
    void reposition();
    // Shows or hides the window by the rules above.
    void updateVisibility();
    // Whether the rules above ask for the window to be shown.
    bool wantsToBeShown() const;

private:
    QPointer<QScreen> m_screen;
    QPointer<OutputSetupBackend> m_setup;
    QLabel* m_label = nullptr;
};

} // namespace OV2
