#pragma once

// The uniform clients of one shader program, in typed lists. Each entry holds
// its client, the uniform location (-1 when the program does not use it) and
// the value in the form GL takes it; setting a value marks the client dirty,
// and an upload sends only dirty values. Sampler entries hold a texture name
// and a texture unit fixed when the collection is built.

#include "src/ressource/ressourceclient.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QOpenGLShaderProgram;
class QSurface;

namespace OV2 {

class ISFParser;

// The numbers of a descriptor's vector or matrix text ("{1.f, 0.5f, 2}"):
// the text is cut at every "{", "," and blank, and each piece read by its
// leading number (so "f" suffixes and a closing "}" are ignored; a piece
// without a number reads 0).
std::vector<float> parseFloatList(const QString& text);
// The words "true" and "false" of a boolean vector text, wherever they
// stand, in order of appearance ("{true, false}" gives true, false). Text
// holding neither word gives an empty list.
std::vector<bool> parseBoolList(const QString& text);

// A descriptor's value text read by the GL type of its uniform (GL_FLOAT,
// GL_FLOAT_VEC4, GL_BOOL_VEC4, GL_SAMPLER_2D, ...); an empty value, with a
// warning, for a type the collections do not serve.
AnyValue parseUniformValue(unsigned glType, const QString& text);

// Whether a client of that ressource type serves an ISF input of that type
// (EVENT 9, BOOL 8, LONG 7, FLOAT 0, POINT2D 1, COLOR 3, IMAGE 10).
bool ressourceTypeMatchesIsf(int isfType, int ressourceType);

// A hook of the program's owner on one uniform: it runs with every value
// stored in that uniform's entry, the initial one included.
using UniformHook = std::function<void(const AnyValue&)>;
using UniformParameterSetter = std::pair<std::string, UniformHook>;
using UniformParameterSetters = std::vector<UniformParameterSetter>;

class RessourceClientsCollection
{
public:
    // One uniform. Its name and label are those of the client's
    // descriptor, which the looks of many shapes share, so an entry holds
    // no text of its own.
    struct Entry
    {
        int type = RessourceClient::Float;
        int location = -1;
        int unit = -1; // samplers only
        std::unique_ptr<RessourceClient> client;
        // The value as GL takes it, in the member of the entry's type:
        // floats for vectors and matrices, ints for int, bool, bvec4 and
        // events, the texture name for samplers.
        union {
            float f[16] = {};
            int i[4];
            unsigned texture;
        };

        const std::string& name() const { return client->descriptor().name; }
        // The descriptor's label, the name when it has none.
        const std::string& label() const
        {
            const RessourceClientDescriptor& d = client->descriptor();
            return d.label.empty() ? d.name : d.label;
        }
    };

    RessourceClientsCollection() = default;
    ~RessourceClientsCollection();

    RessourceClientsCollection(const RessourceClientsCollection&) = delete;
    RessourceClientsCollection& operator=(const RessourceClientsCollection&) = delete;

    // Fills the collection from an XML uniform descriptor, keeping the
    // described uniforms that the program declares, in the program's order,
    // each with the descriptor's label, description, default, minimum and
    // maximum, and MOVES_WITH_TIME for a rate of the clock (its text: the
    // bool uniforms, one of which must be on for it to count); the first parameter setter named like a value uniform becomes
    // its hook. Returns false, with a message and nothing added, when the
    // file cannot be read or is not well-formed. The clients of every
    // collection a thread builds from the same text of a file share its
    // descriptors (the looks of a thousand shapes hold one set); a file
    // whose text changed is read again.
    bool initFromXml(QOpenGLContext* context, QSurface* surface, QOpenGLShaderProgram* program,
                     const std::string& descriptorPath, const UniformParameterSetters& parameterSetters = {});
    // Fills it from the ISF header the program was built from: each active
    // uniform named by an input gets a client of the input's type with the
    // header's label, default, minimum and maximum (a sampler2D uniform a
    // texture unit); one named by a pass target a sampler client. The first
    // parameter setter named like a value uniform becomes its hook (samplers
    // take none); a uniform without one gets none.
    bool initFromIsf(QOpenGLContext* context, QSurface* surface, QOpenGLShaderProgram* program,
                     const ISFParser& parser, const UniformParameterSetters& parameterSetters = {});

    // Adds one client for a uniform of the given type; location from the
    // program that is current. Returns the entry, or null for a name taken.
    Entry* addUniform(const std::string& name, int type, int location, const std::string& label = {});
    // The same with a full descriptor: the client starts at its default and
    // keeps its minimum and maximum (an empty label is the name).
    // A hook runs after each store, from the initial default on.
    Entry* addUniform(const std::string& name, int type, int location, RessourceClientDescriptor descriptor,
                      UniformHook hook = {});
    Entry* addUniform(const std::string& name, int type, int location, RessourceClient::SharedDescriptor descriptor,
                      UniformHook hook = {});

    // One maker per uniform type, each over addUniform with the descriptor's
    // name: the client starts at the descriptor's default (the type's when
    // it has none) and the hook sees every stored value from that one on.
    Entry* addFloatClient(int location, RessourceClientDescriptor d, UniformHook hook = {});
    Entry* addVec2Client(int location, RessourceClientDescriptor d, UniformHook hook = {});
    Entry* addVec3Client(int location, RessourceClientDescriptor d, UniformHook hook = {});
    Entry* addVec4Client(int location, RessourceClientDescriptor d, UniformHook hook = {});
    Entry* addMat2Client(int location, RessourceClientDescriptor d, UniformHook hook = {});
    Entry* addMat3Client(int location, RessourceClientDescriptor d, UniformHook hook = {});
    Entry* addMat4Client(int location, RessourceClientDescriptor d, UniformHook hook = {});
    Entry* addIntClient(int location, RessourceClientDescriptor d, UniformHook hook = {});
    Entry* addBoolClient(int location, RessourceClientDescriptor d, UniformHook hook = {});
    Entry* addEventClient(int location, RessourceClientDescriptor d, UniformHook hook = {});
    Entry* addBVec4Client(int location, RessourceClientDescriptor d, UniformHook hook = {});
    // Samplers take the texture unit they were given in the program (the
    // caller has set it); the descriptor's default is the first texture.
    Entry* addSampler2DClient(int unit, RessourceClientDescriptor d);
    Entry* addSampler2DRectClient(int unit, RessourceClientDescriptor d);

    void clear();
    bool hasClient(const std::string& name) const;
    RessourceClient* client(const std::string& name) const;
    RessourceClient* clientByNameOrLabel(const std::string& name) const;
    const Entry* entry(const std::string& name) const;
    // The 2D sampler entry of that name (its unit, its texture, 0 when none
    // is set); null, with a report, when the program has no such sampler.
    const Entry* samplerEntry(const std::string& name) const;
    void setValue(const std::string& name, const AnyValue& value);

    // With the program current: sends every dirty value whose location is
    // valid, then clears its flag. An event that was sent as true becomes
    // false again (and dirty, so false goes out next time).
    void uploadDirtyUniforms(QOpenGLFunctions_3_3_Core* f);
    // With the program current: sends every value and every sampler's unit,
    // dirty or not, for a program shared with other collections, which may
    // have sent theirs since.
    void uploadAllUniforms(QOpenGLFunctions_3_3_Core* f);
    // Binds every sampler's texture to its unit: 2D samplers as
    // GL_TEXTURE_2D, the fallback when they have none (the empty texture
    // when no fallback is given), so an unset sampler never reads what the
    // unit held before; rectangle samplers as GL_TEXTURE_RECTANGLE, only
    // when they have a texture.
    void bindTextures(QOpenGLFunctions_3_3_Core* f, unsigned fallbackTexture = 0) const;

    const std::vector<Entry*>& list(int type) const { return m_lists[static_cast<size_t>(type)]; }
    size_t size() const { return m_entries.size(); }

    // Value text of a descriptor ("{1.f, 0.5f}", ".5f", "true") read for a
    // client type; an empty value for a type without text form.
    static AnyValue parseUniformValue(int type, const QString& text);
    // GL type enum to client type; -1 when unsupported.
    static int clientTypeOfGLType(unsigned glType);

private:
    static void store(Entry& e, const AnyValue& value);

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::array<std::vector<Entry*>, RessourceClient::TypeCount> m_lists;
    int m_nextUnit = 0;
};

// Before a draw that samples textures, with the program bound.
inline void bindProgramTextures(QOpenGLFunctions_3_3_Core* f, const RessourceClientsCollection& collection)
{
    collection.bindTextures(f);
}

} // namespace OV2
