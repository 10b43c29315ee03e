#pragma once

// The reference list of the default keyboard and mouse shortcuts: one
// two-column table per section (keys in bold, then the action) in a
// scrolled list. Closing only hides it, so it keeps its place and scroll.

#include <QDialog>

class OV_DialogTitleBar;
class QScrollArea;
class QTableWidget;

class OV_ShortcutsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit OV_ShortcutsWindow(QWidget* parent);
    ~OV_ShortcutsWindow() override;

    QScrollArea* scrollArea() const { return m_scrollArea; }
    // The shown tables in order, the hidden Output table included.
    QList<QTableWidget*> shownTables() const;

public slots:
    void hideWindow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OV_DialogTitleBar* m_titleBar = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_windows = nullptr;
    QWidget* m_mac = nullptr;
};
