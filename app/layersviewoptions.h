#pragma once

// How the layers panel lays out its rows, as the preferences set them: a
// "MASKS" and a "SHAPES" sub-header inside each group, the list scrolled to
// a row selected elsewhere, and a group unfolded by a click on it. The
// layers panel's controller installs itself while it exists; without it a
// choice is only stored.

namespace OV2 {

class LayersViewOptions
{
public:
    // The installed options, or nullptr.
    static LayersViewOptions* installed() { return slot(); }
    // Makes options the installed ones; nullptr removes them.
    static void install(LayersViewOptions* options) { slot() = options; }

    virtual void setShowSubLists(bool showSubLists) = 0;
    virtual void setAutoScroll(bool autoScroll) = 0;
    virtual void setExpandOnClick(bool expandOnClick) = 0;

protected:
    ~LayersViewOptions() = default;

private:
    static LayersViewOptions*& slot()
    {
        static LayersViewOptions* options = nullptr;
        return options;
    }
};

} // namespace OV2
