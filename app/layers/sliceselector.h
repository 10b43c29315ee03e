#pragma once

// The slice selector: a small window that shows one player's media and
// edits which part of it the player shows (its crop rectangle, in 0..1 of
// the media), optionally keeping the player's aspect ratio. The player's
// bounds are recomputed just before each write of the crop. GUI thread.

#include <QPointer>
#include <QRectF>
#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;

namespace OV2 {

class PlayerBackend;

class SliceSelector : public QWidget
{
    Q_OBJECT

public:
    explicit SliceSelector(QWidget* parent = nullptr);
    ~SliceSelector() override;

    // Follows the player (null: none) until it goes away: asks it for a new
    // picture and shows its crop.
    void setAssociatedPlayer(PlayerBackend* player);
    PlayerBackend* associatedPlayer() const { return m_player.data(); }
    void open();

    // The crop the fields show.
    QRectF shownCropArea() const;
    // Writes the crop into the player as the fields do (clamped to the
    // media); nothing without a player.
    void editCropArea(const QRectF& area);

signals:
    void associatedPlayerChanged();

private:
    void showPlayer();
    void onFieldEdited();

    QPointer<PlayerBackend> m_player;
    QLabel* m_preview = nullptr;
    QDoubleSpinBox* m_fields[4] = {};
    QCheckBox* m_ratioLocked = nullptr;
    bool m_showing = false;
};

} // namespace OV2
