#pragma once

// The program's one colour picker: a frameless QML dialog placed beside the
// control that opened it (its anchor), preset with that control's colour.
// Each colour the user moves to is emitted as colorChanged while it is
// open; a press anywhere outside it closes it, and hiding it emits hidden.
// One client at a time: open forgets the previous client's connections.

#include "app/qml/qmldialog.h"

#include <QColor>
#include <QRect>

#include <functional>

namespace OV2 {

class ColorPicker : public QmlDialog
{
    Q_OBJECT
public:
    static constexpr const char* source = "qrc:/ui_qml/Components/ColorPicker.qml";

    // The picker, made on first use.
    static ColorPicker* instance();
    // The picker, or nullptr before the first use.
    static ColorPicker* existing();
    // Prepares the picker for a new client: drops every connection of its
    // colorChanged and hidden signals, keeps the anchor (global screen
    // coordinates) and shows the colour. The caller connects and shows it.
    static ColorPicker* open(const QColor& color, const QRect& anchor);
    // The colour controls' opener: opens the picker for client and shows it.
    static void openFor(const QColor& color, const QRect& anchor, QObject* client,
                        std::function<void(const QColor&)> picked, std::function<void()> finished);

    QRect anchor() const { return m_anchor; }
    QColor selectedColor() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void colorChanged(QColor color);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void onCurrentColorChanged(QColor color);

private:
    ColorPicker();
    void place();
    void setRootProperty(const char* name, const QVariant& value);

    QRect m_anchor;
};

} // namespace OV2
