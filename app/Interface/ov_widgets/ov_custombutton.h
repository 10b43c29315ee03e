#pragma once

// A checkable push button that an exclusive button group can uncheck.

#include <QPushButton>

class OV_CustomButton : public QPushButton
{
    Q_OBJECT

public:
    explicit OV_CustomButton(QWidget* parent = nullptr);

public slots:
    void uncheck() { setChecked(false); }
};
