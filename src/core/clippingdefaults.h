#pragma once

// Whether a new scene clips its shaders and its transition, and a new render
// group its shaders and its effects, as the preferences store them (each
// "default..." key falling back on "ClipOutputEnabled" for scenes and
// "ClipGroupEnabled" for groups). Read from the settings store on first use
// and kept: making a scene or a group does not open the store. Whoever
// writes those keys calls reloadClippingDefaults(). Defined beside the
// render group, its most frequent reader.

namespace OV2 {

struct ClippingDefaults
{
    bool sceneShaders = false;
    bool sceneTransition = false;
    bool groupShaders = false;
    bool groupEffects = false;
};

ClippingDefaults clippingDefaults();
// Reads the four keys again from the settings store.
void reloadClippingDefaults();

} // namespace OV2
