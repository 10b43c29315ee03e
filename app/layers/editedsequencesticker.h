#pragma once

// The rounded label over the canvas that names the edited sequence while
// another one is displayed ("Editing <b>name</b>"), with a cross that asks
// to hide it. It follows the edited sequence and its renames, and takes
// 300/1920 of the main window's width.

#include <QMetaObject>
#include <QWidget>

class QLabel;
class QPushButton;

namespace OV2 {

class EditedSequenceSticker : public QWidget
{
    Q_OBJECT

public:
    explicit EditedSequenceSticker(QWidget* parent = nullptr);

    // The label for that sequence name (shown as text, never as markup).
    void setSequenceName(const QString& name);
    QString text() const;
    QLabel* label() const { return m_label; }
    QPushButton* closeButton() const { return m_close; }
    // Width for a main window that wide.
    static int widthFor(int windowWidth) { return windowWidth * 300 / 1920; }

signals:
    void closeRequested();

private slots:
    void updateEditedSequence();
    void updateWidth();

private:
    QLabel* m_label = nullptr;
    QPushButton* m_close = nullptr;
    QMetaObject::Connection m_nameConnection;
};

} // namespace OV2
