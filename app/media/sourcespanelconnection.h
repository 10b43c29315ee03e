#pragma once

// The sources panel and the media controller joined: the controller shows
// its sources on the panel's tiles and playlist pages, and the panel's and
// the pages' requests (add, delete, make a playlist) reach the controller's
// slots. The tiles' attach buttons follow the canvas selection that the
// layers panel's controller reports (when it exists by then). The
// composition root makes both and joins them once, right after the
// controller. GUI thread.

class OV_SourcesBinPanel;

namespace OV2 {

class MediaController;

// The panel lives as long as the controller, or longer.
void connectSourcesPanel(OV_SourcesBinPanel& panel, MediaController& controller);

} // namespace OV2
