#pragma once

// A compact tool-bar button: a checkable image button with a narrow
// drop-down arrow at its right listing the button's modes. The image is the
// current mode's, for the checked, unchecked and disabled states; the list
// marks the current mode with a tick (or shows each mode's own image). What
// a mode means is the subclasses' business.

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QHBoxLayout;
class QPushButton;

class OV_CustomCheckableToolButton : public QWidget
{
    Q_OBJECT

public:
    struct Mode
    {
        QString text;
        QString image;
        QString checkedImage;
        QString disabledImage;
    };

    explicit OV_CustomCheckableToolButton(QWidget* parent = nullptr);
    ~OV_CustomCheckableToolButton() override;

    // Appends a mode and its entry; the first becomes current. Returns the
    // new entry's index.
    int addMode(const Mode& mode);
    int currentIndex() const;
    bool isChecked() const;
    void setCurrentItemIcon(const QString& path);
    void setHighlightedCurrentItemIcon(const QString& path);
    void setOtherItemIcon(const QString& path);
    void setUseModeIcons(bool use);
    void setPopupWidth(int width);
    const std::vector<Mode>& modes() const { return m_modes; }
    QPushButton* button() const;
    QComboBox* comboBox() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void activated(int index);
    void currentIndexChanged(int index);
    void clicked(bool checked);
    void pressed();
    void released();
    void toggled(bool checked);
    void hoveredChanged(bool hovered);

protected slots:
    void setCurrentIndex(int idx);
    void setChecked(bool checked);

private slots:
    void updateUiFromCurrentIndex(int index);
    void updateUiFromHighlightedIndex(int index);

private:
    struct Ui;
    void refresh();

    Ui* m_ui = nullptr;
    std::vector<Mode> m_modes;
    bool m_useModeIcons = false;
    QString m_currentItemIcon;
    QString m_highlightedCurrentItemIcon;
    QString m_otherItemIcon;
};
