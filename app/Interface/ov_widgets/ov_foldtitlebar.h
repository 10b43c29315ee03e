#pragma once

// What the heads of foldable blocks share: a fold icon and a title. They
// fold nothing themselves: a mouse release of any button on them emits
// their TitleBarClicked, and the owner shows or hides its block and swaps
// the icon. The shared part has no meta-object of its own: each head
// declares its signal, so that it answers as a plain QWidget subclass.

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;

class OV_FoldTitleBar : public QWidget
{
public:
    void setTitle(const QString& title);
    QString title() const;
    // An empty path hides the icon for good; a later path only restyles it.
    void setIcon(const QString& path);
    QFrame* iconFrame() const { return m_icon; }
    // Shows or hides the block this bar heads, with the open or the folded
    // arrow.
    void setSectionOpen(QWidget* section, bool open);
    // Folds the block when it is shown, unfolds it otherwise.
    void toggleSection(QWidget* section);

protected:
    // The icon frame and the title label; the subclass lays them out.
    explicit OV_FoldTitleBar(QWidget* parent);

    QFrame* m_icon = nullptr;
    QLabel* m_title = nullptr;
};
