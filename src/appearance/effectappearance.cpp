/*
 * Maps an effect number to a newly allocated look, trying the built-in switch first and then a map
 * of shader files registered at run time. addShaderFilesLook refuses the numbers the switch
 * answers, so the two sources do not overlap. The map is shared by the three public functions and
 * has no lock of its own.
 */
#include "src/appearance/effectappearance.h"

#include "src/appearance/borderappearance.h"
#include "src/appearance/cornersappearance.h"
#include "src/appearance/elasticappearance.h"
#include "src/appearance/fillpatternappearances.h"
#include "src/appearance/insideoutsideappearances.h"
#include "src/appearance/linesappearance.h"
#include "src/appearance/mosaicappearance.h"
#include "src/appearance/origamiappearance.h"
#include "src/appearance/plaincolorappearance.h"
#include "src/appearance/slidingbandappearances.h"
#include "src/appearance/stairshypnoappearances.h"
#include "src/appearance/structureappearances.h"
#include "src/appearance/textureappearance.h"

#include <map>
#include <memory>
#include <utility>

namespace OV2 {

namespace {

// The shader-file looks by effect number.
std::map<int, ShaderLookFiles>& shaderFilesLooks()
{
    // Constructed at the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static std::map<int, ShaderLookFiles> looks;
    return looks;
}

// Two pairs of numbers share a class, 3 with 5 and 9 with 10. Null tells the callers that the
// number is not built in.
GLAppearance* createBuiltInAppearance(int effect)
{
    switch (effect) {
    case 0:
        return new BorderAppearance();
    case 1:
        return new LinesAppearance();
    case 2:
        return new TextureAppearance();
    case 3: // plain colour
    case 5: // random colour: the effect sends the colours
        return new PlainColorAppearance();
    case 4:
        return new GradientAppearance();
    case 6:
        return new InsideAppearance();
    case 7:
        return new OutsideAppearance();
    case 8:
        return new CornersAppearance();
    case 9:  // swipe of each shape
    case 10: // swipe over the whole output
        return new SwipeAppearance();
    case 11:
        return new StairsAppearance();
    case 12:
        return new HypnoAppearance();
    case 13:
        return new StripesAppearance();
    case 14:
        return new DoubleStripesAppearance();
    case 15:
        return new MosaicAppearance();
    case 16:
        return new RadialGlowAppearance();
    case 17:
        return new WireFrameAppearance();
    case 18:
        return new RoundTripAppearance();
    case 19:
        return new StrokesAppearance();
    case 20:
        return new OrigamiAppearance();
    case 21:
        return new ElasticAppearance();
    default:
        return nullptr;
    }
}

} // namespace

GLAppearance* createEffectAppearance(int effect)
{
    if (GLAppearance* builtIn = createBuiltInAppearance(effect))
        return builtIn;
    // find leaves the map alone for an unknown number, where operator[] would insert an empty
    // entry that later calls take for a look.
    const auto found = shaderFilesLooks().find(effect);
    return found == shaderFilesLooks().end() ? nullptr : new ShaderFilesLook(found->second);
}

bool addShaderFilesLook(int effect, ShaderLookFiles files)
{
    // The test builds a whole look and unique_ptr deletes it at once, which keeps the switch as
    // the single list of built-in numbers.
    if (effect < 0 || std::unique_ptr<GLAppearance>(createBuiltInAppearance(effect)))
        return false;
    // Registering a number again replaces its earlier files.
    shaderFilesLooks()[effect] = std::move(files);
    return true;
}

void removeShaderFilesLook(int effect)
{
    shaderFilesLooks().erase(effect);
}

} // namespace OV2
