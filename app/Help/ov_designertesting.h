#pragma once

// An empty dialog for trying out widgets by hand.

#include <QDialog>

class OV_DesignerTesting : public QDialog
{
    Q_OBJECT
public:
    explicit OV_DesignerTesting(QWidget* parent);
    ~OV_DesignerTesting() override;
};
