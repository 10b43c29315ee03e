#pragma once

// Looks made of shader files: each is one row, registered at start-up before
// any group exists, and numbered past the built-in effects. A row carries
// the effect's number, its category, its selector title, the element of its
// set in an effects record, its button image, its shader files and the
// values its uniform descriptor gives (each value's uniform, which is also
// its element in the set's XML, its label, default and range), and whether
// the random effects may choose it. The rows are read, never changed, once
// registered; the effect lists, the parameter sets, the effects record, the
// selectors, the pages and the presets read them.

#include "app/Effects/effect.h"

#include <QString>

#include <glm/vec4.hpp>

#include <deque>
#include <string>
#include <vector>

namespace OV2 {

// One value of a shader-file look. A number has one component (the others
// are 0); a colour has four.
struct ShaderLookUniform
{
    std::string uniform;
    QString label;
    int components = 1;
    glm::vec4 defaultValue{0.0f};
    glm::vec4 minimum{0.0f};
    glm::vec4 maximum{1.0f};
};

// What a start-up table says of a look: its category (the special
// fillings or the structures, whose selectors and pages offer such looks; a
// special filling's shaders draw the shape's fill mesh, a structure's the
// ring band along its outline), its selector title,
// its element name, its button's image file, its shader files and uniform
// descriptor, and whether the random effects may choose it.
struct ShaderLookSpec
{
    EffectType category = EffectType::Special;
    QString title;
    QString element;
    QString icon;
    QString vertex;
    QString fragment;
    QString descriptor;
    bool randomised = false;
};

// The uniform through which the snake dims the looks it runs over.
inline constexpr char SnakeOpacityUniform[] = "mainOpacity";

struct ShaderLookRow
{
    Effect effect;
    ShaderLookSpec spec;
    // The values the look's set holds and its section shows.
    std::vector<ShaderLookUniform> uniforms;
    // The descriptor declares the snake's opacity uniform: the snake drives
    // it (it is no value of the set), so it dims the look as it dims the
    // built-in special fillings.
    bool dimmedBySnake = false;
};

// The uniforms a descriptor describes with a number or a colour default,
// in file order; false with the reason when the file cannot be read or
// describes none.
bool readShaderLookUniforms(const QString& descriptor, std::vector<ShaderLookUniform>& uniforms, QString* error);

// Registers the look: a descriptor's snake opacity uniform is the row's
// dimmedBySnake, the other uniforms its values. It gets the first number past the effects known so
// far and the renderer makes its look by that number. -1, with a message,
// for another category than the special fillings and the structures, an
// empty title, an element another effect uses, or a descriptor that cannot
// be read.
int registerShaderLook(const ShaderLookSpec& spec);

// The registered rows, in number order.
const std::deque<ShaderLookRow>& shaderLookRows();
// The row of the number; null for a built-in effect or an unknown number.
const ShaderLookRow* shaderLookRow(int effect);

// The number of effects: the built-in ones and the registered looks.
int effectCount();

// Every effect with a parameter set, in identifier order, and in the order
// of an effects record: the built-in ones, then the registered looks.
const std::vector<Effect>& setEffects();
const std::vector<Effect>& recordOrderEffects();

// Registers the looks of the application's table (once; later calls do
// nothing).
void registerApplicationShaderLooks();

} // namespace OV2
