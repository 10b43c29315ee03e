#pragma once

// The small banner the canvas shows while the edited sequence is not the
// one being displayed: it names the edited sequence and has a close button.

#include <QWidget>

class QLabel;
class QToolButton;

namespace OV2 {

class EditedSequenceSticker : public QWidget
{
    Q_OBJECT

public:
    explicit EditedSequenceSticker(QWidget* parent = nullptr);

    // The edited sequence's name, shown in the banner.
    void setSequenceName(const QString& name);
    QString text() const;
    QToolButton* closeButton() const { return m_close; }

signals:
    void closeRequested();

private:
    QLabel* m_label = nullptr;
    QToolButton* m_close = nullptr;
};

} // namespace OV2
