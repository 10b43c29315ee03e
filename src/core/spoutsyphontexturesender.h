#pragma once

// The output as a shared GPU texture (a Spout sender). The texture is shared
// on the GPU, no pixels travel through memory. The texture-sharing library
// is reached through a small interface of our own; where the platform has
// none (this build) the sender reports itself unavailable, logged once, and
// send does nothing.

#include "src/core/abstracttexturesender.h"

#include <functional>

namespace OV2 {

class SpoutSyphonTextureSender : public AbstractTextureSender
{
public:
    // The operations the sender needs of the sharing library's interface
    // object.
    class Library
    {
    public:
        virtual ~Library() = default;
        virtual void setSenderName(const char* name) = 0;
        virtual bool createSender(const char* name, unsigned width, unsigned height, unsigned format) = 0;
        virtual bool sendTexture(GLuint texture, GLenum target, unsigned width, unsigned height, bool invert,
                                 GLuint hostFramebuffer) = 0;
        virtual void releaseSender(unsigned delayMs) = 0;
        // Gives the interface object back; it is not used afterwards.
        virtual void release() = 0;
    };
    // Hands out a new interface object, or null where there is no library.
    using LibraryFactory = std::function<Library*()>;

    // Longest name the library takes, terminating zero included.
    static constexpr int NameBufferSize = 512;

    explicit SpoutSyphonTextureSender(const QString& name);
    ~SpoutSyphonTextureSender() override;

    void send(GLuint texture) override;
    void initGL() override;
    void freeGL() override;
    bool isAvailable() const override { return m_library != nullptr; }

    // A sender was created in the library.
    bool isCreated() const { return m_created; }

    // Installs the way to reach the library (null: none, the default here).
    static void setLibraryFactory(LibraryFactory factory);

private:
    void acquireLibrary();

    Library* m_library = nullptr;
    bool m_created = false;
};

} // namespace OV2
