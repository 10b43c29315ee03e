#include "src/media/mediakind.h"

#include "src/media/cameramedia.h"
#include "src/media/decklinkmedia.h"
#include "src/media/gifmedia.h"
#include "src/media/imagemedia.h"
#include "src/media/ndimedia.h"
#include "src/media/playlistmedia.h"
#include "src/media/shadermedia.h"
#include "src/media/spoutsyphonmedia.h"
#include "src/media/textmedia.h"
#include "src/media/videomedia.h"

#include <QString>

namespace OV2 {

namespace {

template<class Class>
Media* newMediaOf(const MediaOrder&, const MediaMakers&)
{
    return new Class();
}

// A shader makes its effect, under the requested identifier, as it is made.
template<>
Media* newMediaOf<ShaderMedia>(const MediaOrder& order, const MediaMakers& makers)
{
    return new ShaderMedia(order.path, order.requestedEffect, makers.effects, makers.renderer);
}

// A text starts with "Hello", a line break, then "Orvane !".
template<>
Media* newMediaOf<TextMedia>(const MediaOrder&, const MediaMakers&)
{
    return new TextMedia(QStringLiteral("Hello\nOrvane !"));
}

// How a kind starts, by what it is made of: a file is loaded once the
// media is in the bin; a shader took its file as it was made.
template<class Class>
struct StartOf
{
    static void Nothing(Media&, const MediaOrder&) {}
    static void ShaderFile(Media&, const MediaOrder&) {}
    static void File(Media& media, const MediaOrder& order) { static_cast<Class&>(media).load(order.path); }
};

} // namespace

namespace mediakind {
#define OV2_MEDIA_KIND_ROW(Kind, Class, madeFrom, playlistForm) \
    const MediaKind Kind{&newMediaOf<Class>, &StartOf<Class>::madeFrom};
OV2_MEDIA_KINDS(OV2_MEDIA_KIND_ROW)
#undef OV2_MEDIA_KIND_ROW
} // namespace mediakind

} // namespace OV2
