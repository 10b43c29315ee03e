/*
 * Turns a fragment and a vertex shader file into a GL program and keeps the uniforms, resource
 * clients and imported pictures that go with it. Construction only reads the files; initializeGL
 * compiles, looks up uniform locations, sets up the clients and starts the picture decodes, and
 * releaseGL undoes this, so a reload is a release, a new read and a new initialisation. ISF files
 * (".fs") go through a parser that supplies the sources, and those with two or more passes may
 * also get one program per pass, fed from the main program's uniforms. Failures end in
 * m_errorMessage, and what the user sees passes through a presenter and a GUI-thread poster shared
 * by all effects.
 */
#include "src/core/glshadereffect.h"

#include "src/core/base/ovcheck.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/base/picturedecodetask.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/glworker.h"
#include "src/core/picturebounds.h"
#include "src/core/base/glutils.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/texturecreation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QFileInfo>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QThreadPool>

#include <algorithm>

namespace OV2 {

namespace {

// Not covered by g_reportMutex, and frameClock() hands out a reference to it: set it while no
// other thread is reading it.
GLShaderEffect::FrameClock g_frameClock;

// Guards the two functions below. It is held only while one of them is copied or replaced, and the
// copy is called after the release, so a presenter or poster may set a new one without
// deadlocking.
QMutex g_reportMutex;
GLShaderEffect::MessagePresenter g_presenter;
GLShaderEffect::GuiPoster g_poster;

// Makes the path absolute, but only when the file exists; a missing file keeps the path as it was
// given. Qt resource paths such as ":/shaders/a.vert" are left alone, since they have no place on
// disk to be resolved to.
bool fileFound(QString& path)
{
    QFileInfo info(path);
    if (!info.exists())
        return false;
    if (!path.startsWith(QLatin1Char(':')))
        path = info.absoluteFilePath();
    return true;
}

// Used for plain shaders, where a failed link is reported through ov_verify. ISF programs call
// linkShaderProgram directly and report through refuse() instead.
bool linkChecked(QOpenGLShaderProgram* program, const QString& what)
{
    // Callers hold the effect's context current.
    if (linkShaderProgram(program, gl33Functions(QOpenGLContext::currentContext())))
        return true;
    ov_verify(false, OV_CHECK_MSG("src/core/glshadereffect", QStringLiteral("Shader program did not link : ") + what
                                                                 + QLatin1Char('\n') + program->log()));
    return false;
}

// The compiler's log for the source exactly as given, its lines counted
// from the first: the program class puts lines of its own before a source
// (and a line directive that compilers read in two ways). Empty when it
// compiles.
QString exactCompileLog(QOpenGLFunctions_3_3_Core* f, GLenum type, const std::string& source)
{
    if (!f)
        return QString();
    const GLuint shader = f->glCreateShader(type);
    if (shader == 0)
        return QString();
    const char* text = source.c_str();
    // With an explicit length GL reads exactly this many bytes and does not look for a terminating
    // zero.
    const GLint length = GLint(source.size());
    f->glShaderSource(shader, 1, &text, &length);
    f->glCompileShader(shader);
    GLint compiled = 0;
    GLint size = 0;
    f->glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    f->glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
    QByteArray log(std::max(size, 0), '\0');
    if (size > 0)
        f->glGetShaderInfoLog(shader, size, nullptr, log.data());
    f->glDeleteShader(shader);
    // Also empty when the compile failed but the driver gave no log, so an empty result alone does
    // not prove success. createProgram calls this after a failure and then falls back to the
    // program's own log.
    return compiled ? QString() : QString::fromLocal8Bit(log.constData());
}

} // namespace

// Null without a context, or when the context cannot supply the 3.3 core functions. The context
// has to be current, because initializeOpenGLFunctions resolves against the current one; callers
// here open a GLContextGuard first.
QOpenGLFunctions_3_3_Core* GLShaderEffect::functions(QOpenGLContext* context)
{
    auto* f = context ? context->versionFunctions<QOpenGLFunctions_3_3_Core>() : nullptr;
    if (f && !f->initializeOpenGLFunctions())
        return nullptr;
    return f;
}

void GLShaderEffect::setFrameClock(const FrameClock& clock)
{
    g_frameClock = clock;
}

const GLShaderEffect::FrameClock& GLShaderEffect::frameClock()
{
    return g_frameClock;
}

// An empty presenter is allowed: errors then go only to the log.
void GLShaderEffect::setShaderErrorPresenter(MessagePresenter presenter)
{
    QMutexLocker lock(&g_reportMutex);
    g_presenter = std::move(presenter);
}

void GLShaderEffect::setGuiThreadPoster(GuiPoster poster)
{
    QMutexLocker lock(&g_reportMutex);
    g_poster = std::move(poster);
}

// Hands the task to the installed poster, or else queues it on the application object, which lives
// on the GUI thread. With neither a poster nor an application the task is dropped and does not
// run.
void GLShaderEffect::postToGuiThread(std::function<void()> task)
{
    GuiPoster poster;
    {
        QMutexLocker lock(&g_reportMutex);
        poster = g_poster;
    }
    if (poster) {
        poster(std::move(task));
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!ov_verify(app != nullptr, OV_CHECK_MSG("src/core/glshadereffect", QStringLiteral("No application to report to"))))
        return;
    // Queued even on the GUI thread: the caller never waits for the report.
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

QString GLShaderEffect::shaderErrorText(const GLShaderEffect& effect)
{
    return shaderErrorText(effect.fragmentPath(), effect.errorMessage());
}

QString GLShaderEffect::shaderErrorText(const QString& fragmentPath, const QString& details)
{
    QString text = QStringLiteral("There was an issue loading this shader :\n") + QFileInfo(fragmentPath).fileName();
    if (!details.isEmpty())
        text += QStringLiteral("\n\n") + details;
    return text;
}

namespace {

// The pool that decodes the IMPORTED images of ISF effects: a large
// picture takes seconds to read, and the render thread only uploads it.
QThreadPool& importedImageDecodePool()
{
    // Created on first use and not deleted: the destructor of a QThreadPool waits for its running
    // tasks, which would hold up the exit of the program behind a slow decode.
    static QThreadPool* const pool = new QThreadPool;
    return *pool;
}

// Calls the presenter on the calling thread. Code on the render thread therefore has to come here
// through postToGuiThread, as wrapCreationCallback does.
void presentShaderError(const QString& text)
{
    const QString title = QStringLiteral("Shader error");
    qWarning().noquote() << title + QStringLiteral(": ") + text;
    GLShaderEffect::MessagePresenter presenter;
    {
        QMutexLocker lock(&g_reportMutex);
        presenter = g_presenter;
    }
    if (presenter)
        presenter(title, text);
}

} // namespace

void GLShaderEffect::showShaderErrorDialog(const GLShaderEffect& effect)
{
    presentShaderError(shaderErrorText(effect));
}

void GLShaderEffect::showShaderErrorDialog(const QString& fragmentPath, const QString& details)
{
    presentShaderError(shaderErrorText(fragmentPath, details));
}

// Returns a callable that may run on any thread: it only posts a task, which shows a compile error
// if there is one and then calls done. The id is asked for when that task runs, not when the
// callback is wrapped, so an id assigned in between is seen. A null manager means the main
// instance.
std::function<void()> GLShaderEffect::wrapCreationCallback(std::function<GLShaderEffectId()> effectId,
                                                           std::function<void()> done,
                                                           GLShaderEffectManager* manager)
{
    if (!manager)
        manager = GLShaderEffectManager::mainInstance();
    // The task holds the manager as a plain pointer and may run after the manager is gone. The
    // weak token tells whether it still exists, without keeping it alive.
    std::weak_ptr<const void> alive = manager ? manager->aliveToken() : std::weak_ptr<const void>();
    return [effectId = std::move(effectId), done = std::move(done), manager, alive] {
        postToGuiThread([effectId, done, manager, alive] {
            const GLShaderEffectId id = effectId ? effectId() : GLShaderEffectId();
            QString error;
            if (!id.isNull() && manager && !alive.expired()) {
                // The published summary, not the effect: the render loop holds
                // the manager's lock for its whole frame, and the GUI thread
                // must not wait for a frame (a slow shader's takes seconds).
                const std::shared_ptr<const ShaderEffectSummary> s = manager->summary(id);
                // A missing file brings up no dialog here; only a shader whose files are present
                // and which did not compile does.
                if (s && !s->compiled && !s->fragmentMissing && !s->vertexMissing)
                    error = shaderErrorText(s->fragmentPath, s->errorMessage);
            }
            // Shown without the lock: the render thread never waits on a dialog.
            if (!error.isEmpty())
                presentShaderError(error);
            // Runs in every case, also after an error, with a null id or with the manager gone, so
            // whoever waits for the creation is not left hanging. It comes after the presenter has
            // returned.
            if (done)
                done();
        });
    };
}

// Makes no GL call, so no context is needed yet. The hook starts as a function that does nothing,
// which lets runBeforeRenderHook call it without a test.
GLShaderEffect::GLShaderEffect(const QString& fragmentPath, const QString& vertexPath)
    : m_fragmentPath(fragmentPath),
      m_vertexPath(vertexPath),
      m_globalNames{"time", "resolution", "passIndex", "date", "frameIndex", "timeDelta"},
      m_beforeRender([](RessourceClientsCollection&) {})
{
    loadShaderFiles();
}

// releaseGL makes the effect's context current, so an initialised effect has to be destroyed while
// its context and surface still exist.
GLShaderEffect::~GLShaderEffect()
{
    releaseGL();
}

// The dot counts only after the last slash, so a dot in a folder name is not taken for an
// extension. "a.b/wave.frag" gives "a.b/wave.xml"; in "a.b/wave" the dot is at 1 and the slash at
// 3, so ".xml" is appended. With neither, both are -1 and ".xml" is appended too.
QString GLShaderEffect::descriptorPathFor(const QString& fragmentPath)
{
    const int slash = fragmentPath.lastIndexOf(QLatin1Char('/'));
    const int dot = fragmentPath.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return fragmentPath + QStringLiteral(".xml");
    return fragmentPath.left(dot) + QStringLiteral(".xml");
}

// Asks the disk on each call instead of using m_fragmentFound, so a file removed or restored since
// loadShaderFiles is noticed.
bool GLShaderEffect::isFragmentMissing() const
{
    return !QFileInfo::exists(m_fragmentPath);
}

bool GLShaderEffect::isVertexMissing() const
{
    return !QFileInfo::exists(m_vertexPath);
}

// Reads and parses only; compiling is left to createProgram. The suffix test is case sensitive and
// alone decides whether the effect is ISF. When one of the files is missing the parser is created
// but does not parse, and after a parse error it is kept, because createProgram takes its message
// from it.
void GLShaderEffect::loadShaderFiles()
{
    m_fragmentFound = fileFound(m_fragmentPath);
    m_vertexFound = fileFound(m_vertexPath);
    m_errorMessage.clear();
    if (!m_fragmentPath.endsWith(QLatin1String(".fs"))) {
        m_parser.reset();
        m_isIsf = false;
        return;
    }
    m_isIsf = true;
    m_parser = std::make_unique<ISFParser>(m_fragmentPath, m_vertexPath);
    if (m_fragmentFound && m_vertexFound) {
        m_parser->parse();
        if (!m_parser->isValid()) {
            m_errorMessage = QString::fromStdString(m_parser->errorMessage());
            qWarning().noquote() << QStringLiteral("Error while parsing ISF shader: %1").arg(m_errorMessage);
            m_successfullyCompiled = false;
        }
    }
}

// Activating an effect that was switched off for slowness gives it a new chance: the message goes
// and the trial starts over. Deactivating leaves both the mark and the message in place.
void GLShaderEffect::setActivated(bool activated)
{
    m_activated = activated;
    if (activated && m_switchedOff) {
        m_switchedOff = false;
        m_errorMessage.clear();
        m_trial.reset();
    }
}

QString GLShaderEffect::switchedOffText(const QString& fragmentPath, float ms, bool foreseen)
{
    return QStringLiteral("The shader %1 %2 %3 ms to draw a frame, more than the %4 ms a frame may take: it is "
                          "switched off.")
        .arg(QFileInfo(fragmentPath).fileName(), foreseen ? QStringLiteral("would take") : QStringLiteral("took"))
        .arg(qRound(ms))
        .arg(qRound(ShaderDrawTrial::BudgetMs));
}

// The state and the message are set before the hook runs, so the hook already sees the effect as
// switched off. The way back is setActivated(true), or a new createProgram, which clears the mark.
void GLShaderEffect::switchOff(float ms, bool foreseen)
{
    m_switchedOff = true;
    m_activated = false;
    m_errorMessage = switchedOffText(m_fragmentPath, ms, foreseen);
    const QString title = QStringLiteral("Shader switched off");
    qWarning().noquote() << title + QStringLiteral(": ") + m_errorMessage;
    if (m_switchedOffHook)
        m_switchedOffHook();
    // The operator hears of it without the render thread waiting for the
    // message.
    postToGuiThread([title, text = m_errorMessage] {
        // The task holds its own copies of the title and text and not the effect, which may be
        // changed or destroyed before the GUI thread gets to it.
        MessagePresenter presenter;
        {
            QMutexLocker lock(&g_reportMutex);
            presenter = g_presenter;
        }
        if (presenter)
            presenter(title, text);
    });
}

// The release comes first, while the parser and paths still match the GL objects. It also drops
// the running decodes, whose results are matched by index to the old parser's images. An effect
// not yet given a context only reads the new files and compiles when initializeGL is called.
void GLShaderEffect::reload(const QString& fragmentPath, const QString& vertexPath)
{
    QOpenGLContext* context = m_context;
    QSurface* surface = m_surface;
    releaseGL();
    m_fragmentPath = fragmentPath;
    m_vertexPath = vertexPath;
    loadShaderFiles();
    if (context)
        initializeGL(context, surface);
}

// The signal comes after the rebuild, so listeners find the new state. It is emitted whether or
// not the new files compiled.
void GLShaderEffect::setShaderPaths(const QString& fragmentPath, const QString& vertexPath)
{
    reload(fragmentPath, vertexPath);
    emit reloaded();
}

ISFParser* GLShaderEffect::isfParser() const
{
    ov_assert(m_isIsf && m_parser,
              OV_CHECK_MSG("src/core/glshadereffect", QStringLiteral("Tried to get ISFParser on a non-isf shader")));
    return m_parser.get();
}

bool GLShaderEffect::createShaderProgram(QOpenGLShaderProgram* program)
{
    if (program->create())
        return true;
    qWarning().noquote() << "Failed to create shader program : ";
    qWarning().noquote() << program->log();
    return false;
}

bool GLShaderEffect::compileProgramFromFiles(QOpenGLShaderProgram* program, const QString& vertexPath,
                                             const QString& fragmentPath)
{
    if (!createShaderProgram(program))
        return false;
    // Files come from the user's library: a missing or unreadable one is
    // reported and the effect stays uncompiled.
    for (const QString& path : {fragmentPath, vertexPath}) {
        if (!ov_verify(QFileInfo::exists(path),
                       OV_CHECK_MSG("src/core/glshadereffect", QStringLiteral("File does not exist : ") + path)))
            return false;
        QFile probe(path);
        if (!ov_verify(probe.open(QIODevice::ReadOnly),
                       OV_CHECK_MSG("src/core/glshadereffect", QStringLiteral("File cannot be read: ") + path)))
            return false;
    }
    const bool vertexOk = program->addShaderFromSourceFile(QOpenGLShader::Vertex, vertexPath);
    const bool fragmentOk = program->addShaderFromSourceFile(QOpenGLShader::Fragment, fragmentPath);
    if (!ov_verify(vertexOk && fragmentOk,
                   OV_CHECK_MSG("src/core/glshadereffect", QStringLiteral("Shader did not compile : ") + fragmentPath
                                                               + QLatin1Char('\n') + program->log())))
        return false;
    // Attribute bindings take effect at the next link, so they have to be set before it.
    program->bindAttributeLocation("vertexPosition", 0);
    program->bindAttributeLocation("textureCoordinates", 1);
    return linkChecked(program, fragmentPath);
}

// For failures that count as faults of the program: ov_verify reports them. Returns false so that
// a caller can leave with "return fail(...)".
bool GLShaderEffect::fail(const QString& message)
{
    m_errorMessage = message;
    ov_verify(false, OV_CHECK_MSG("src/core/glshadereffect", message));
    return false;
}

bool GLShaderEffect::refuse(const QString& what, const QString& details)
{
    // A shader file is the operator's own work: its mistakes are told and
    // logged, never taken for a fault of the program (no dump).
    m_errorMessage = details;
    qWarning().noquote() << what + m_fragmentPath + QLatin1Char('\n') + details;
    return false;
}

// "4.50 build 7" is cut at the blank to "4.50" and gives 4 * 100 + 50 = 450. "1.20" would give 120
// and is raised to 330, the lowest version used here; a null or unreadable string also gives 330.
int GLShaderEffect::glslVersion(QOpenGLFunctions_3_3_Core* f)
{
    // "4.50 ..." or "4.50": the major and minor numbers before any blank.
    const auto* text = reinterpret_cast<const char*>(f->glGetString(GL_SHADING_LANGUAGE_VERSION));
    const QStringList parts = QString::fromLatin1(text ? text : "").section(QLatin1Char(' '), 0, 0).split(QLatin1Char('.'));
    if (parts.size() < 2)
        return 330;
    const int version = parts[0].toInt() * 100 + parts[1].left(2).toInt();
    return version >= 330 ? version : 330;
}

bool GLShaderEffect::createProgram()
{
    m_program = std::make_unique<QOpenGLShaderProgram>();
    m_successfullyCompiled = false;
    // A new program has its own time: it is tried before it is drawn whole.
    m_switchedOff = false;
    m_trial.reset();
    // Tested before the parser: with a missing file the parser may not have read anything, and its
    // message would not name the cause.
    if (isFragmentMissing() || isVertexMissing()) {
        const QString missing = isFragmentMissing() ? m_fragmentPath : m_vertexPath;
        if (m_isIsf)
            return refuse(QStringLiteral("Shader file is missing : "), QStringLiteral("File not found: ") + missing);
        return fail(QStringLiteral("Shader file is missing : ") + missing);
    }
    if (!m_isIsf) {
        m_successfullyCompiled = compileProgramFromFiles(m_program.get(), m_vertexPath, m_fragmentPath);
        if (!m_successfullyCompiled)
            m_errorMessage = QStringLiteral("Shader did not compile : ") + m_fragmentPath + QLatin1Char('\n') + m_program->log();
        return m_successfullyCompiled;
    }
    if (!m_parser || !m_parser->isValid()) {
        // A file the format refuses is the user's to mend, no fault of the
        // program: it is logged, and the parser's own text is what the user
        // is told.
        m_errorMessage = QString::fromStdString(m_parser ? m_parser->errorMessage() : std::string());
        qWarning().noquote() << QStringLiteral("ISF shader could not be read : ") + m_fragmentPath + QLatin1Char('\n')
                                    + m_errorMessage;
        return false;
    }
    // Published shaders may need the conversions of a later GLSL: the
    // programs take the highest version the context has. Names that a later
    // version reserves (sample, precise) still compile at the version the
    // programs are written for.
    QOpenGLFunctions_3_3_Core* f = gl33Functions(QOpenGLContext::currentContext());
    const int highest = glslVersion(f);
    bool compiled = false;
    int used = highest;
    ISFParser::Stage failed = ISFParser::Stage::Fragment;
    for (const int version : {highest, 330}) {
        if (compiled || (version == 330 && highest == 330))
            continue;
        used = version;
        // Each attempt gets a new program. If only the fragment stage failed, the vertex shader of
        // that attempt would otherwise stay attached.
        m_program = std::make_unique<QOpenGLShaderProgram>();
        if (!createShaderProgram(m_program.get()))
            return fail(QStringLiteral("Failed to create shader program : ") + m_program->log());
        const bool vertex = m_program->addShaderFromSourceCode(
            QOpenGLShader::Vertex,
            QByteArray::fromStdString(ISFParser::withGlslVersion(m_parser->vertexSource(), version)));
        compiled = vertex
                   && m_program->addShaderFromSourceCode(
                       QOpenGLShader::Fragment,
                       QByteArray::fromStdString(ISFParser::withGlslVersion(m_parser->fragmentSource(), version)));
        // The fragment stage is not compiled once the vertex stage has failed, so the failed stage
        // is the vertex one exactly when its own compile failed.
        failed = vertex ? ISFParser::Stage::Fragment : ISFParser::Stage::Vertex;
    }
    // The compiler counts the lines of the generated program: the operator
    // is told those of the file.
    if (!compiled) {
        const std::string& source = failed == ISFParser::Stage::Vertex ? m_parser->vertexSource() : m_parser->fragmentSource();
        // Compiled once more, outside the program class, at the version last tried:
        // describeCompileLog gets line numbers that match the generated source and can be led back
        // to the lines of the file.
        QString log = exactCompileLog(f, failed == ISFParser::Stage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                                      ISFParser::withGlslVersion(source, used));
        if (log.isEmpty())
            log = m_program->log();
        return refuse(QStringLiteral("Shader did not compile : "), m_parser->describeCompileLog(failed, log));
    }
    m_program->bindAttributeLocation("vertexPosition", 0);
    m_program->bindAttributeLocation("textureCoordinates", 1);
    m_successfullyCompiled = linkShaderProgram(m_program.get(), f);
    if (!m_successfullyCompiled)
        return refuse(QStringLiteral("Shader program did not link : "),
                      m_parser->describeCompileLog(ISFParser::Stage::Fragment, m_program->log()));
    // Needs the linked main program, whose uniforms it lists. A failure here leaves
    // m_successfullyCompiled true, because the main program can draw the passes alone.
    buildPassPrograms(used, f);
    return m_successfullyCompiled;
}

// Builds one program for each pass and notes which uniforms to copy into it from the main program.
// The result is all or nothing: either there is a program for each pass or the list is empty. With
// fewer than two passes the main program is enough.
void GLShaderEffect::buildPassPrograms(int version, QOpenGLFunctions_3_3_Core* f)
{
    m_passPrograms.clear();
    if (!m_parser || m_parser->passes().size() < 2)
        return;
    // What the main program holds, by location, to be copied into each pass's.
    struct Uniform
    {
        std::string name;
        int location;
        unsigned type;
    };
    std::vector<Uniform> uniforms;
    const GLuint main = m_program->programId();
    GLint count = 0;
    f->glGetProgramiv(main, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        f->glGetActiveUniform(main, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        const int location = f->glGetUniformLocation(main, name);
        // Uniforms without a location, such as members of a uniform block, cannot be set through
        // glUniform and are skipped. "resolution" is left out because selectPass writes it with
        // the size of the pass being drawn, not the main program's value.
        if (location >= 0 && std::string(name) != "resolution")
            uniforms.push_back({name, location, type});
    }
    for (size_t pass = 0; pass < m_parser->passes().size(); ++pass) {
        PassProgram p;
        p.program = std::make_unique<QOpenGLShaderProgram>();
        const int index = static_cast<int>(pass);
        const std::string vertex = ISFParser::forPass(ISFParser::withGlslVersion(m_parser->vertexSource(), version), index);
        const std::string fragment =
            ISFParser::forPass(ISFParser::withGlslVersion(m_parser->fragmentSource(), version), index);
        bool built = p.program->addShaderFromSourceCode(QOpenGLShader::Vertex, QByteArray::fromStdString(vertex))
                     && p.program->addShaderFromSourceCode(QOpenGLShader::Fragment, QByteArray::fromStdString(fragment));
        if (built) {
            p.program->bindAttributeLocation("vertexPosition", 0);
            p.program->bindAttributeLocation("textureCoordinates", 1);
            built = linkShaderProgram(p.program.get(), f);
        }
        if (!built) {
            // The main program draws every pass as well, only slower.
            qWarning().noquote() << QStringLiteral("The program of pass %1 did not build, the shader's own draws it: %2")
                                        .arg(index)
                                        .arg(m_fragmentPath);
            // Programs already built for earlier passes go as well, so selectPass takes the main
            // program for every index.
            m_passPrograms.clear();
            return;
        }
        const GLuint id = p.program->programId();
        for (const Uniform& u : uniforms) {
            const int to = f->glGetUniformLocation(id, u.name.c_str());
            // A uniform this pass does not use is dropped by the compiler and has location -1, so
            // each pass copies only what it reads.
            if (to >= 0)
                p.copies.push_back({u.location, to, u.type});
        }
        p.resolution = f->glGetUniformLocation(id, "resolution");
        m_passPrograms.push_back(std::move(p));
    }
}

// Prepares the program that draws one pass. Other code keeps writing uniforms to the main program
// only; their current values are copied across here on each call, so it has to run after those
// writes and before the draw.
void GLShaderEffect::selectPass(size_t index, int width, int height, QOpenGLFunctions_3_3_Core* f)
{
    // No program of its own for this pass: the main one is told the pass index and size. It must
    // already be the current program, because glUniform writes to whichever program is current.
    if (index >= m_passPrograms.size()) {
        if (m_locPassIndex >= 0)
            f->glUniform1i(m_locPassIndex, static_cast<GLint>(index));
        if (m_locResolution >= 0)
            f->glUniform2f(m_locResolution, static_cast<float>(width), static_cast<float>(height));
        return;
    }
    const PassProgram& p = m_passPrograms[index];
    const GLuint main = m_program->programId();
    // Has to precede the copies: glGetUniform reads from the program it is given, here the main
    // one, while glUniform writes to the current one.
    f->glUseProgram(p.program->programId());
    // Sixteen floats hold the largest case, a 4x4 matrix, and four integers the largest integer or
    // bool vector.
    GLfloat values[16] = {};
    GLint integers[4] = {};
    for (const UniformCopy& c : p.copies) {
        switch (c.type) {
        case GL_FLOAT: f->glGetUniformfv(main, c.from, values); f->glUniform1fv(c.to, 1, values); break;
        case GL_FLOAT_VEC2: f->glGetUniformfv(main, c.from, values); f->glUniform2fv(c.to, 1, values); break;
        case GL_FLOAT_VEC3: f->glGetUniformfv(main, c.from, values); f->glUniform3fv(c.to, 1, values); break;
        case GL_FLOAT_VEC4: f->glGetUniformfv(main, c.from, values); f->glUniform4fv(c.to, 1, values); break;
        case GL_FLOAT_MAT2: f->glGetUniformfv(main, c.from, values); f->glUniformMatrix2fv(c.to, 1, GL_FALSE, values); break;
        case GL_FLOAT_MAT3: f->glGetUniformfv(main, c.from, values); f->glUniformMatrix3fv(c.to, 1, GL_FALSE, values); break;
        case GL_FLOAT_MAT4: f->glGetUniformfv(main, c.from, values); f->glUniformMatrix4fv(c.to, 1, GL_FALSE, values); break;
        // Bool vectors travel as integers: GL reads them as 0 or 1 and accepts integers when
        // setting them.
        case GL_INT_VEC2:
        case GL_BOOL_VEC2: f->glGetUniformiv(main, c.from, integers); f->glUniform2iv(c.to, 1, integers); break;
        case GL_INT_VEC3:
        case GL_BOOL_VEC3: f->glGetUniformiv(main, c.from, integers); f->glUniform3iv(c.to, 1, integers); break;
        case GL_INT_VEC4:
        case GL_BOOL_VEC4: f->glGetUniformiv(main, c.from, integers); f->glUniform4iv(c.to, 1, integers); break;
        default: // int, bool and the samplers' units
            f->glGetUniformiv(main, c.from, integers);
            f->glUniform1iv(c.to, 1, integers);
            break;
        }
    }
    if (p.resolution >= 0)
        f->glUniform2f(p.resolution, static_cast<float>(width), static_cast<float>(height));
}

// Does nothing when already initialised. The effect counts as initialised even if the shader did
// not compile, so further calls do not compile the same faulty files again; reload does. Without
// the 3.3 functions it stays uninitialised.
void GLShaderEffect::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    if (m_glInitialised)
        return;
    m_context = context;
    m_surface = surface;
    GLContextGuard scope(context, surface, GLContextGuard::OnFailure::Fatal, "src/core/glshadereffect", __LINE__);
    QOpenGLFunctions_3_3_Core* f = functions(context);
    if (!ov_verify(f != nullptr, OV_CHECK_MSG("src/core/glshadereffect", QStringLiteral("OpenGL 3.3 core is not available"))))
        return;
    createProgram();
    if (m_successfullyCompiled) {
        m_program->bind();
        locateGlobalUniforms(f);
        m_program->release();
        // A newly linked program has its uniforms at zero, so the size kept from before is written
        // again. This relies on m_locResolution, hence after locateGlobalUniforms.
        setRenderSize(static_cast<float>(m_resolution[0]), static_cast<float>(m_resolution[1]));
        if (m_isIsf) {
            m_clients.initFromIsf(context, surface, m_program.get(), *m_parser);
            // Every image covers its whole texture.
            m_program->bind();
            for (const std::string& name : m_parser->imageRectUniforms()) {
                const int location = m_program->uniformLocation(name.c_str());
                if (location >= 0)
                    f->glUniform4f(location, 0.f, 0.f, 1.f, 1.f);
            }
            m_program->release();
            // After initFromIsf, because the pictures are handed to clients looked up by name.
            loadImportedImages();
        } else if (QFileInfo::exists(descriptorPathFor(m_fragmentPath)))
            m_clients.initFromXml(context, surface, m_program.get(), descriptorPathFor(m_fragmentPath).toStdString());
        createQuad(f);
        createPasses(f);
        // Comes after the clients are set up, since it first asks them for "vFlip".
        setVerticalFlip(false);
    }
    m_glInitialised = true;
}

// Leaves the effect ready for another initializeGL. The GL objects are deleted with the context
// current, including the programs, whose destructors make GL calls.
void GLShaderEffect::releaseGL()
{
    if (!m_glInitialised)
        return;
    // A picture still being decoded is never delivered.
    m_importedDecodes.clear();
    {
        GLContextGuard scope(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/core/glshadereffect", __LINE__);
        if (QOpenGLFunctions_3_3_Core* f = functions(m_context)) {
            releasePasses(f);
            releaseQuad(f);
            releaseImportedImages(f);
        }
        m_passPrograms.clear();
        m_program.reset();
    }
    m_clients.clear();
    m_globalLocations.clear();
    m_locTime = m_locTimeDelta = m_locDate = m_locFrameIndex = m_locPassIndex = m_locResolution = -1;
    m_glInitialised = false;
}

// Starts one decode for each imported image. Slot i of m_importedDecodes belongs to image i of the
// parser, and that index is all the delivery uses to find its image.
void GLShaderEffect::loadImportedImages()
{
    const std::vector<ISFImportedImage>& images = m_parser->importedImages();
    m_importedDecodes.clear();
    m_importedDecodes.resize(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // No texture until the picture arrives.
        if (RessourceClient* client = m_clients.client(images[i].name))
            client->setValue(0u);
        const QString path = images[i].path;
        // Delivered on the context's thread, where the texture is made; the
        // task is dropped there too (releaseGL), so a dropped effect never
        // receives it.
        m_importedDecodes[i] = std::make_unique<PictureDecodeTask>(
            importedImageDecodePool(), m_context,
            [path](const std::atomic<bool>* cancel) {
                DecodedPicture decoded = decodeShownPicture(path, cancel);
                // Rows bottom up, as GL reads them: the image stands upright
                // in the texture coordinates of the quad.
                if (!decoded.image.isNull())
                    decoded.image = decoded.image.convertToFormat(QImage::Format_RGBA8888).mirrored();
                return decoded;
            },
            [this, i](const DecodedPicture& decoded) {
                // The task ends; the result stays with the call that delivers it.
                m_importedDecodes[i].reset();
                // A cancelled decode is dropped silently. A failed one is passed on with a null
                // image, so that uploadImportedImage logs the error.
                if (!decoded.cancelled)
                    uploadImportedImage(i, decoded.image, decoded.error);
            });
    }
}

// A slot is emptied when its picture is delivered, readable or not, so this turns false once all
// have been answered, and is false when there are none.
bool GLShaderEffect::importedImagesPending() const
{
    return std::any_of(m_importedDecodes.begin(), m_importedDecodes.end(),
                       [](const std::unique_ptr<PictureDecodeTask>& task) { return task != nullptr; });
}

void GLShaderEffect::uploadImportedImage(size_t index, const QImage& image, const QString& error)
{
    if (!m_glInitialised || !m_parser || index >= m_parser->importedImages().size())
        return;
    const ISFImportedImage& imported = m_parser->importedImages()[index];
    // The client keeps texture 0 and the effect goes on without this picture.
    if (image.isNull()) {
        qWarning().noquote() << QStringLiteral("Imported image \"%1\" of the shader %2 could not be read: %3")
                                    .arg(QString::fromStdString(imported.name), m_fragmentPath, error);
        return;
    }
    // Report instead of Fatal: if the context cannot be made current, only this picture is lost.
    GLContextGuard scope(m_context, m_surface, GLContextGuard::OnFailure::Report, "src/core/glshadereffect", __LINE__);
    QOpenGLFunctions_3_3_Core* f = scope.ok() ? functions(m_context) : nullptr;
    if (!f)
        return;
    // The picture arrives between other GL work, so the texture bound until now is put back
    // afterwards.
    GLint previous = 0;
    f->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint texture = 0;
    TextureDescription d;
    d.width = image.width();
    d.height = image.height();
    d.data = image.constBits();
    // RGBA8888 rows are a multiple of four bytes, for instance 3 pixels make 12, so an alignment
    // of 4 fits any width.
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    createTexture(texture, d, f);
    // Reads past the edge repeat the edge, as for any image.
    f->glBindTexture(GL_TEXTURE_2D, texture);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    f->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    // This list owns the texture and releaseImportedImages deletes it; the client is only given
    // its name.
    m_importedTextures.push_back(texture);
    if (RessourceClient* client = m_clients.client(imported.name))
        client->setValue(static_cast<unsigned>(texture));
    if (GLWorker* worker = GLWorker::instance())
        worker->requestFrame();
}

// The context must be current. Clearing the list keeps the same names from being deleted twice.
void GLShaderEffect::releaseImportedImages(QOpenGLFunctions_3_3_Core* f)
{
    if (!m_importedTextures.empty())
        f->glDeleteTextures(static_cast<GLsizei>(m_importedTextures.size()), m_importedTextures.data());
    m_importedTextures.clear();
}

// Looks the names up once, so that setting a uniform needs no query to GL. The m_loc members are
// shortcuts for the built-in names; a name the shader does not use gets -1. Can be run again after
// names were added.
void GLShaderEffect::locateGlobalUniforms(QOpenGLFunctions_3_3_Core* f)
{
    if (!m_successfullyCompiled)
        return;
    const GLuint id = m_program->programId();
    for (const std::string& name : m_globalNames)
        m_globalLocations[name] = f->glGetUniformLocation(id, name.c_str());
    m_locTime = globalUniformLocation("time");
    m_locTimeDelta = globalUniformLocation("timeDelta");
    m_locDate = globalUniformLocation("date");
    m_locFrameIndex = globalUniformLocation("frameIndex");
    m_locPassIndex = globalUniformLocation("passIndex");
    m_locResolution = globalUniformLocation("resolution");
}

// Turns later writes to these uniforms into no-ops, until locateGlobalUniforms finds the real
// locations again.
void GLShaderEffect::resetGlobalUniformLocations()
{
    if (!m_successfullyCompiled)
        return;
    // -1 is GL's "not used" location: setting it is a no-op, where 0 would
    // write whichever uniform sits at location 0.
    m_globalLocations.clear();
    for (const std::string& name : m_globalNames)
        m_globalLocations[name] = -1;
    m_locTime = m_locTimeDelta = m_locDate = m_locFrameIndex = m_locPassIndex = m_locResolution = -1;
}

// An unknown name gives -1, the same as one the shader does not use, and GL ignores writes to it.
int GLShaderEffect::globalUniformLocation(const std::string& name) const
{
    const auto it = m_globalLocations.find(name);
    return it == m_globalLocations.end() ? -1 : it->second;
}

// Before initialisation the names are only stored, and initializeGL locates them. Afterwards they
// are located at once, and the program in use is put back, so a call between draws does not
// disturb them. A name given twice only costs a second lookup.
void GLShaderEffect::addGlobalUniformNames(const std::vector<std::string>& names)
{
    m_globalNames.insert(m_globalNames.end(), names.begin(), names.end());
    if (!m_glInitialised || !m_successfullyCompiled)
        return;
    GLContextGuard scope(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/core/glshadereffect", __LINE__);
    QOpenGLFunctions_3_3_Core* f = functions(m_context);
    GLint previous = 0;
    f->glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    f->glUseProgram(m_program->programId());
    locateGlobalUniforms(f);
    f->glUseProgram(static_cast<GLuint>(previous));
}

// The size is stored even without a compiled program, and initializeGL writes it later. The
// integer size is cut, not rounded: 1279.9 gives a render width of 1279, while the shader receives
// 1279.9.
void GLShaderEffect::setRenderSize(float width, float height)
{
    m_renderWidth = static_cast<int>(width);
    m_renderHeight = static_cast<int>(height);
    m_resolution[0] = width;
    m_resolution[1] = height;
    if (!m_successfullyCompiled || !m_program)
        return;
    GLContextGuard scope(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/core/glshadereffect", __LINE__);
    QOpenGLFunctions_3_3_Core* f = functions(m_context);
    m_program->bind();
    if (m_locResolution >= 0)
        f->glUniform2f(m_locResolution, width, height);
    // Leaves no program bound, so a caller in the middle of drawing has to bind its own again.
    m_program->release();
}

// A client named "vFlip" takes the value if there is one; otherwise the uniform is written
// directly. The flag is not stored: without a compiled program the call has no effect, and
// initializeGL resets it to false, so it has to be set again after a reload.
void GLShaderEffect::setVerticalFlip(bool flip)
{
    if (!m_successfullyCompiled || !m_program)
        return;
    if (m_clients.hasClient("vFlip")) {
        m_clients.setValue("vFlip", static_cast<int>(flip));
        return;
    }
    GLContextGuard scope(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/core/glshadereffect", __LINE__);
    QOpenGLFunctions_3_3_Core* f = functions(m_context);
    m_program->bind();
    const int location = m_program->uniformLocation("vFlip");
    if (location >= 0)
        f->glUniform1i(location, flip ? 1 : 0);
    m_program->release();
}

void GLShaderEffect::setBeforeRenderHook(BeforeRenderHook hook)
{
    // An empty hook becomes one that does nothing, because calling an empty std::function throws.
    m_beforeRender = hook ? std::move(hook) : [](RessourceClientsCollection&) {};
}

void GLShaderEffect::runBeforeRenderHook()
{
    m_beforeRender(m_clients);
}

} // namespace OV2
