#pragma once

// A widget with a checked state of its own, for exclusive groups of custom
// widgets (OV_CheckableWidget_Group): a click checks it and tells the group.

#include <QWidget>

class OV_CheckableWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OV_CheckableWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    bool isChecked() const { return m_checked; }
    int clicReceivers() const { return receivers(SIGNAL(clic())); }

signals:
    void toggled(bool);
    void clic();

public slots:
    // Checks the widget (nothing when it is checked), then toggled(true)
    // and clic().
    void clicButton();
    // Unchecks it without a signal.
    void uncheck() { m_checked = false; }

protected:
    // Shows the checked state; the plain widget repaints.
    virtual void refreshChecked() { update(); }

private:
    bool m_checked = false;
};
