#pragma once

// The head of a settings section: a fold icon, a bold title and a double
// rule over the rest of the row. A mouse release on it emits
// TitleBarClicked; the owner folds its block and swaps the icon.

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

class OV_SettingsSectionTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit OV_SettingsSectionTitleBar(QWidget* parent = nullptr, const QString& title = QString());

    void setTitle(const QString& title);
    QString title() const;
    // An empty path hides the icon for good; a later path only restyles it.
    void setIcon(const QString& path);
    QFrame* iconFrame() const { return m_icon; }
    // Shows or hides the section this bar heads, with the open or the
    // folded arrow.
    void setSectionOpen(QWidget* section, bool open);
    // Folds the section when it is shown, unfolds it otherwise.
    void toggleSection(QWidget* section);
    QFrame* doubleLine() const { return m_line; }

signals:
    void TitleBarClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFrame* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QFrame* m_line = nullptr;
};
