#pragma once

// The help window on a player's two display modes: unclipped, shown whole,
// and clipped to the faces of its group; with a reminder about filling
// effects. Closing only hides it.

#include <QDialog>

class OV_DialogTitleBar;

class OV_PlayerDisplayModes : public QDialog
{
    Q_OBJECT
public:
    explicit OV_PlayerDisplayModes(QWidget* parent = nullptr);
    ~OV_PlayerDisplayModes() override;

    OV_DialogTitleBar* titleBar() const { return m_titleBar; }

    // Shows the window every player shares, made on the first call with the
    // parent given then and kept for the rest of the run.
    static void showShared(QWidget* parent);

signals:
    // Before the title bar's close button hides the window.
    void aboutToClose();

public slots:
    void closeWindow();

private:
    OV_DialogTitleBar* m_titleBar = nullptr;
};
