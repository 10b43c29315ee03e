#pragma once

// What the media bin needs to make a media of one kind: the media, made
// from the order, and the step that starts it once the bin holds it. The
// kinds of OV2_MEDIA_KINDS (src/core/mediakinds.h) are mediakind::<Kind>;
// MediaBin::createMedia makes any kind, a kind declared elsewhere too.

#include "src/core/mediakinds.h"

namespace OV2 {

class GLRenderer;
class GLShaderEffectManager;
class Media;

// The bin's services a kind may draw through.
struct MediaMakers
{
    GLShaderEffectManager* effects = nullptr;
    GLRenderer* renderer = nullptr;
};

struct MediaKind
{
    // The new media, not yet in the bin.
    Media* (*make)(const MediaOrder& order, const MediaMakers& makers);
    // Runs once the media has its identifier and, when the bin has a
    // context, its GL: a kind made from a file starts loading it here.
    void (*start)(Media& media, const MediaOrder& order);
};

namespace mediakind {
#define OV2_MEDIA_KIND_ROW(Kind, Class, madeFrom, playlistForm) extern const MediaKind Kind;
OV2_MEDIA_KINDS(OV2_MEDIA_KIND_ROW)
#undef OV2_MEDIA_KIND_ROW
} // namespace mediakind

} // namespace OV2
