#include "app/Interface/ov_widgets/ov_customspinbox.h"

namespace OV2 {

OV_CustomSpinBox::OV_CustomSpinBox(QWidget* parent) : QSpinBox(parent)
{
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this, &OV_CustomSpinBox::valueChanged_int);
}

} // namespace OV2
