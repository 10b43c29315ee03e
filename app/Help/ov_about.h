#pragma once

// The about box: the product logo, the version, buttons to the web site and
// the support request page, and a credit, legal and thanks line. Fixed at
// 490 x 400; closing only hides it.

#include <QDialog>

class OV_DialogTitleBar;
class QLabel;
class QPushButton;

class OV_About : public QDialog
{
    Q_OBJECT
public:
    explicit OV_About(QWidget* parent);
    ~OV_About() override;

    QLabel* versionLabel() const { return m_version; }
    OV_DialogTitleBar* titleBar() const { return m_titleBar; }

private slots:
    void on_pb_website_clicked();
    void on_pb_contact_clicked();

private:
    OV_DialogTitleBar* m_titleBar = nullptr;
    QLabel* m_version = nullptr;
};
