#pragma once

// The program's spin box: a QSpinBox that also announces its value under
// the name the forms connect to.

#include <QSpinBox>

namespace OV2 {

class OV_CustomSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit OV_CustomSpinBox(QWidget* parent = nullptr);

signals:
    void valueChanged_int(int value);
};

} // namespace OV2
