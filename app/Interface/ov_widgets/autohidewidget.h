#pragma once

// A panel shown while its anchor button is checked, which hides itself
// again when the user presses the mouse anywhere outside it (and outside its
// visible child widgets), in any window of the application. Hiding it
// unchecks the anchor.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace OV2 {

class AutoHideWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AutoHideWidget(QWidget* parent = nullptr);

    void setShowButton(QAbstractButton* button);
    QAbstractButton* showButton() const { return m_showButton; }
    // Whether a press there closes the panel: outside it and its visible
    // descendants.
    virtual bool shouldHideOnPress(const QPoint& globalPosition) const;

    bool eventFilter(QObject* object, QEvent* event) override;

protected:
    void hideEvent(QHideEvent* event) override;

private slots:
    void onShowButtonDestroyed();
    void onShowButtonToggled(bool checked);

private:
    QPointer<QAbstractButton> m_showButton;
    bool m_pressedOutside = false;
};

} // namespace OV2
