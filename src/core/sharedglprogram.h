#pragma once

// One compiled program that several users draw with on one context (the
// looks of many shapes built from the same shader texts), handed out by
// GLProgramCache. A program keeps one set of uniform values, so it records
// whose values it holds: a user that finds another's there sends all of its
// own again before it draws (`claim`). Used on the thread of its context
// only.

#include <memory>
#include <string>
#include <unordered_map>

class QOpenGLShaderProgram;

namespace OV2 {

class SharedGLProgram
{
public:
    // Takes the built program; null for sources that did not build, so that
    // their users do not build them again.
    explicit SharedGLProgram(std::unique_ptr<QOpenGLShaderProgram> program);
    // Deletes the program: its context, or one sharing with it, current.
    ~SharedGLProgram();

    SharedGLProgram(const SharedGLProgram&) = delete;
    SharedGLProgram& operator=(const SharedGLProgram&) = delete;

    QOpenGLShaderProgram* program() const { return m_program.get(); }
    // The uniform's location, asked of GL once per name; -1 without a
    // program or for a name it does not use.
    int uniformLocation(const char* name);

    // Marks the program as holding `user`'s uniform values; true when it
    // held them already (no other user set any since), false when the user
    // must send its values again.
    bool claim(const void* user);
    bool holdsValuesOf(const void* user) const { return user && m_valuesOf == user; }
    // A user that goes (or frees its GL state) lets go of the mark, so that
    // a later user at the same address sends its values.
    void disown(const void* user);

private:
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    std::unordered_map<std::string, int> m_locations;
    const void* m_valuesOf = nullptr;
};

} // namespace OV2
