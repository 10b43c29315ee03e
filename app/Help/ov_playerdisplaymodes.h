#pragma once

// The help window that explains how a player shows its media: stretched to
// the warp grid, and clipped to the group's shapes.

#include <QWidget>

class OV_PlayerDisplayModes : public QWidget
{
    Q_OBJECT

public:
    explicit OV_PlayerDisplayModes(QWidget* parent = nullptr);
};
