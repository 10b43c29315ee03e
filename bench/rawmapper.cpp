// A plain mapper in raw OpenGL: the baseline that bench/framecost.py sets
// beside Orvane drawing the same picture in the same run. It draws the
// canvas into a 1920 x 1080 multisampled frame buffer, resolves it, and
// shows it full screen on each output screen (screen 1 on, one output per
// screen) through a warp grid, as fast as the pace allows and no more: the
// same frame period as the program it is measured against. Only the
// rectangle its shapes cover is cleared and resolved each frame: the canvas
// outside it is cleared once and stays black. An output with no soft edge
// shows the canvas with a plain texture read.
//
//   rawmapper --case shape|players|outputs [--video FILE] [--seconds S]
//             [--fps F] [--outputs N]
//
//   shape    one square of one colour
//   players  64 textured quads on an 8 x 8 grid showing one video, each
//            where framecost.py's project puts its player: one decode on a
//            worker (FFmpeg, RGBA through swscale) and one upload per new
//            frame, shared by the 64 quads
//   outputs  the square on N outputs (4 unless told), each showing a
//            quarter of the canvas and its overlap through a moved warp
//            grid, its inner edges blended by a soft-edge ramp
//
// In every case the picture's opacity follows a 1 Hz sine. Prints the
// frames it presented on each window; the harness counts them
// itself from the X server's damage reports, as it does for Orvane.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QScreen>
#include <QWindow>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int CanvasWidth = 1920;
constexpr int CanvasHeight = 1080;
constexpr int GridPoints = 5; // a 4 x 4 warp grid

using Clock = std::chrono::steady_clock;

struct Options
{
    std::string kind = "shape";
    std::string video;
    double seconds = 10.0;
    double fps = 60.0;
    int outputs = -1;
};

// ---- Video: a worker decodes ahead into a short queue of RGBA pictures.

struct Picture
{
    double ptsMs = 0.0;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

class Decoder
{
public:
    bool open(const std::string& path)
    {
        if (avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0)
            return fail("cannot open " + path);
        if (avformat_find_stream_info(m_format, nullptr) < 0)
            return fail("no stream information in " + path);
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_stream < 0)
            return fail("no video in " + path);
        AVStream* s = m_format->streams[m_stream];
        const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
        if (!codec)
            return fail("no decoder for " + path);
        m_codec = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(m_codec, s->codecpar);
        m_codec->thread_count = 0;
        if (avcodec_open2(m_codec, codec, nullptr) < 0)
            return fail("the decoder does not open " + path);
        m_timeBase = av_q2d(s->time_base) * 1000.0;
        m_thread = std::thread([this] { run(); });
        return true;
    }

    ~Decoder()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        sws_freeContext(m_scale);
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_format);
    }

    // The latest picture due at ms of the clip (looping), if it is new; the
    // first picture at once.
    bool take(double ms, Picture& out)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        bool taken = false;
        while (!m_queue.empty() && (m_queue.front().ptsMs <= ms || !m_shown)) {
            out = std::move(m_queue.front());
            m_queue.pop_front();
            taken = true;
            m_shown = true;
        }
        lock.unlock();
        if (taken)
            m_changed.notify_all();
        return taken;
    }

    const std::string& error() const { return m_error; }

private:
    bool fail(const std::string& text)
    {
        m_error = text;
        return false;
    }

    void run()
    {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        double loopBase = 0.0;
        double lastPts = 0.0;
        while (true) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stop || m_queue.size() < 4; });
                if (m_stop)
                    break;
            }
            const int read = av_read_frame(m_format, packet);
            if (read < 0) {
                // Looping: the clip starts again after its last frame.
                avcodec_send_packet(m_codec, nullptr);
                while (receive(frame, loopBase, lastPts)) {}
                avcodec_flush_buffers(m_codec);
                av_seek_frame(m_format, m_stream, 0, AVSEEK_FLAG_BACKWARD);
                loopBase = lastPts + 1000.0 / 30.0;
                continue;
            }
            if (packet->stream_index == m_stream && avcodec_send_packet(m_codec, packet) >= 0)
                while (receive(frame, loopBase, lastPts)) {}
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    bool receive(AVFrame* frame, double loopBase, double& lastPts)
    {
        if (avcodec_receive_frame(m_codec, frame) < 0)
            return false;
        Picture p;
        p.width = frame->width;
        p.height = frame->height;
        const std::int64_t pts = frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : frame->best_effort_timestamp;
        p.ptsMs = loopBase + double(pts) * m_timeBase;
        lastPts = p.ptsMs;
        p.rgba.resize(std::size_t(p.width) * std::size_t(p.height) * 4);
        m_scale = sws_getCachedContext(m_scale, frame->width, frame->height, AVPixelFormat(frame->format),
                                       frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr,
                                       nullptr);
        unsigned char* planes[1] = {p.rgba.data()};
        const int strides[1] = {p.width * 4};
        sws_scale(m_scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
        av_frame_unref(frame);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stop || m_queue.size() < 4; });
        if (!m_stop)
            m_queue.push_back(std::move(p));
        return !m_stop;
    }

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    SwsContext* m_scale = nullptr;
    int m_stream = -1;
    double m_timeBase = 1.0;
    std::string m_error;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Picture> m_queue;
    bool m_stop = false;
    bool m_shown = false;
};

// ---- GL.

GLuint compile(QOpenGLFunctions_3_3_Core* f, const char* vertex, const char* fragment)
{
    auto stage = [f](GLenum type, const char* text) {
        const GLuint s = f->glCreateShader(type);
        f->glShaderSource(s, 1, &text, nullptr);
        f->glCompileShader(s);
        GLint ok = 0;
        f->glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            f->glGetShaderInfoLog(s, sizeof log, nullptr, log);
            std::fprintf(stderr, "rawmapper: shader: %s\n", log);
        }
        return s;
    };
    const GLuint program = f->glCreateProgram();
    f->glAttachShader(program, stage(GL_VERTEX_SHADER, vertex));
    f->glAttachShader(program, stage(GL_FRAGMENT_SHADER, fragment));
    f->glBindAttribLocation(program, 0, "position");
    f->glBindAttribLocation(program, 1, "coordinate");
    f->glLinkProgram(program);
    return program;
}

const char* const QuadVertex = R"(#version 330 core
in vec2 position;
in vec2 coordinate;
out vec2 uv;
void main() { uv = coordinate; gl_Position = vec4(position, 0.0, 1.0); })";

const char* const ColourFragment = R"(#version 330 core
uniform vec4 colour;
out vec4 result;
void main() { result = colour; })";

const char* const TextureFragment = R"(#version 330 core
uniform sampler2D picture;
uniform float opacity;
in vec2 uv;
out vec4 result;
void main() { result = texture(picture, uv) * vec4(1.0, 1.0, 1.0, opacity); })";

// An output with no soft edge: the canvas through the warp grid as it is.
const char* const PlainOutputFragment = R"(#version 330 core
uniform sampler2D canvas;
in vec2 uv;
out vec4 result;
void main() { result = texture(canvas, uv); })";

// The output's pass: the canvas through the warp grid, the inner edges
// faded over their overlap (a ramp per side, 0 where there is none) and a
// gamma.
const char* const OutputFragment = R"(#version 330 core
uniform sampler2D canvas;
uniform vec4 ramps; // left, right, bottom, top: widths in output coordinates
uniform float gamma;
in vec2 uv;
out vec4 result;
float ramp(float d, float width) { return width <= 0.0 ? 1.0 : clamp(d / width, 0.0, 1.0); }
void main()
{
    vec2 at = gl_FragCoord.xy / vec2(textureSize(canvas, 0));
    vec4 c = texture(canvas, uv);
    float blend = ramp(at.x, ramps.x) * ramp(1.0 - at.x, ramps.y) * ramp(at.y, ramps.z) * ramp(1.0 - at.y, ramps.w);
    result = vec4(pow(c.rgb * blend, vec3(gamma)), 1.0);
})";

struct Mesh
{
    GLuint vao = 0;
    GLuint buffer = 0;
    GLsizei count = 0;
};

// Two triangles per cell, each vertex: position, texture coordinate.
Mesh makeMesh(QOpenGLFunctions_3_3_Core* f, const std::vector<float>& vertices)
{
    Mesh m;
    f->glGenVertexArrays(1, &m.vao);
    f->glBindVertexArray(m.vao);
    f->glGenBuffers(1, &m.buffer);
    f->glBindBuffer(GL_ARRAY_BUFFER, m.buffer);
    f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    f->glEnableVertexAttribArray(0);
    f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    f->glEnableVertexAttribArray(1);
    f->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    m.count = GLsizei(vertices.size() / 4);
    return m;
}

struct PixelRect
{
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

// The canvas pixels the triangles of `vertices` (position, texture
// coordinate) may cover.
PixelRect coveredPixels(const std::vector<float>& vertices)
{
    float x0 = 1.f, y0 = 1.f, x1 = -1.f, y1 = -1.f;
    for (std::size_t i = 0; i + 3 < vertices.size(); i += 4) {
        x0 = std::min(x0, vertices[i]);
        x1 = std::max(x1, vertices[i]);
        y0 = std::min(y0, vertices[i + 1]);
        y1 = std::max(y1, vertices[i + 1]);
    }
    auto pixel = [](float ndc, int size, bool up) {
        const float p = (ndc + 1.f) * 0.5f * float(size);
        return std::clamp(int(up ? std::ceil(p) : std::floor(p)), 0, size);
    };
    return {pixel(x0, CanvasWidth, false), pixel(y0, CanvasHeight, false), pixel(x1, CanvasWidth, true),
            pixel(y1, CanvasHeight, true)};
}

void addQuad(std::vector<float>& v, float x0, float y0, float x1, float y1, float u0 = 0, float v0 = 0, float u1 = 1,
             float v1 = 1)
{
    const float q[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                           {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
    for (const auto& p : q)
        v.insert(v.end(), p, p + 4);
}

// A warp grid over the whole window showing the canvas rectangle
// [u0, u1] x [v0, v1]; its inner points moved by `bend` of a cell.
std::vector<float> warpGrid(float u0, float v0, float u1, float v1, float bend)
{
    auto point = [&](int i, int j, float* out) {
        const float s = float(i) / (GridPoints - 1), t = float(j) / (GridPoints - 1);
        float x = -1.f + 2.f * s, y = -1.f + 2.f * t;
        if (i > 0 && i < GridPoints - 1 && j > 0 && j < GridPoints - 1) {
            x += bend * 2.f / (GridPoints - 1) * std::sin(3.f * t);
            y += bend * 2.f / (GridPoints - 1) * std::cos(3.f * s);
        }
        out[0] = x;
        out[1] = y;
        out[2] = u0 + (u1 - u0) * s;
        out[3] = v0 + (v1 - v0) * t;
    };
    std::vector<float> v;
    for (int i = 0; i + 1 < GridPoints; ++i)
        for (int j = 0; j + 1 < GridPoints; ++j) {
            float a[4], b[4], c[4], d[4];
            point(i, j, a);
            point(i + 1, j, b);
            point(i + 1, j + 1, c);
            point(i, j + 1, d);
            for (const float* p : {a, b, c, a, c, d})
                v.insert(v.end(), p, p + 4);
        }
    return v;
}

struct Output
{
    std::unique_ptr<QWindow> window;
    std::unique_ptr<QOpenGLContext> context;
    QOpenGLFunctions_3_3_Core* f = nullptr;
    GLuint program = 0;
    Mesh mesh;
    float ramps[4] = {0, 0, 0, 0};
    long presented = 0;
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--case" && more)
            o.kind = argv[++i];
        else if (a == "--video" && more)
            o.video = argv[++i];
        else if (a == "--seconds" && more)
            o.seconds = std::atof(argv[++i]);
        else if (a == "--fps" && more)
            o.fps = std::atof(argv[++i]);
        else if (a == "--outputs" && more)
            o.outputs = std::atoi(argv[++i]);
        else
            return false;
    }
    if (o.outputs < 0)
        o.outputs = o.kind == "outputs" ? 4 : 1;
    return (o.kind == "shape" || o.kind == "outputs" || (o.kind == "players" && !o.video.empty())) && o.seconds > 0
           && o.fps > 0 && o.outputs > 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: rawmapper --case shape|players|outputs [--video FILE] [--seconds S] [--fps F] "
                             "[--outputs N]\n(players needs --video)\n");
        return 2;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setSwapInterval(1);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);

    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < o.outputs + 1) {
        std::fprintf(stderr, "rawmapper: %d output screens wanted, the display has %d screens\n", o.outputs,
                     int(screens.size()));
        return 1;
    }

    // The canvas: a context of its own on an offscreen surface, drawing into
    // a texture the outputs' contexts share.
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext render;
    render.setFormat(format);
    render.setShareContext(QOpenGLContext::globalShareContext());
    if (!render.create() || !render.makeCurrent(&surface)) {
        std::fprintf(stderr, "rawmapper: no GL context\n");
        return 1;
    }
    auto* f = render.versionFunctions<QOpenGLFunctions_3_3_Core>();
    if (!f || !f->initializeOpenGLFunctions()) {
        std::fprintf(stderr, "rawmapper: no OpenGL 3.3 core\n");
        return 1;
    }
    GLuint canvas = 0, fbo = 0;
    f->glGenTextures(1, &canvas);
    f->glBindTexture(GL_TEXTURE_2D, canvas);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, CanvasWidth, CanvasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f->glGenFramebuffers(1, &fbo);
    f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, canvas, 0);
    // The canvas is drawn multisampled, as many samples as the driver gives
    // up to 8, and resolved into the texture the outputs show.
    GLint maxSamples = 1;
    f->glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int samples = std::max(1, std::min(int(maxSamples), 8));
    GLuint multisampled = 0, multisampledColour = 0;
    f->glGenRenderbuffers(1, &multisampledColour);
    f->glBindRenderbuffer(GL_RENDERBUFFER, multisampledColour);
    f->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, CanvasWidth, CanvasHeight);
    f->glGenFramebuffers(1, &multisampled);
    f->glBindFramebuffer(GL_FRAMEBUFFER, multisampled);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, multisampledColour);

    const GLuint colourProgram = compile(f, QuadVertex, ColourFragment);
    const GLuint textureProgram = compile(f, QuadVertex, TextureFragment);
    std::vector<float> square;
    // The project's one shape: a square at the centre, half its diagonal
    // 0.8 of the canvas's half-height.
    addQuad(square, -0.566f * CanvasHeight / CanvasWidth, -0.566f, 0.566f * CanvasHeight / CanvasWidth, 0.566f);
    const Mesh shape = makeMesh(f, square);
    std::vector<float> grid;
    // The players of framecost.py's project, given in canvas units (the
    // canvas's half-height is 1): column c from x = -1.6 + 0.4 c, 0.38 wide;
    // row r down from y = 0.9 - 0.225 r, 0.21 high.
    const float unit = float(CanvasHeight) / float(CanvasWidth);
    for (int n = 0; n < 64; ++n) {
        const float x0 = -1.6f + 0.4f * float(n % 8), y1 = 0.9f - 0.225f * float(n / 8);
        const float x1 = x0 + 0.38f, y0 = y1 - 0.21f;
        // Video rows come top first: the quad shows them upright.
        addQuad(grid, x0 * unit, y0, x1 * unit, y1, 0.f, 1.f, 1.f, 0.f);
    }
    const Mesh players = makeMesh(f, grid);
    const PixelRect drawn = coveredPixels(o.kind == "players" ? grid : square);
    // Outside the drawn rectangle the canvas stays as this clear leaves it.
    f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    f->glViewport(0, 0, CanvasWidth, CanvasHeight);
    f->glClearColor(0.f, 0.f, 0.f, 1.f);
    f->glClear(GL_COLOR_BUFFER_BIT);

    std::unique_ptr<Decoder> decoder;
    GLuint video = 0;
    int videoWidth = 0, videoHeight = 0;
    long uploads = 0;
    if (o.kind == "players") {
        decoder = std::make_unique<Decoder>();
        if (!decoder->open(o.video)) {
            std::fprintf(stderr, "rawmapper: %s\n", decoder->error().c_str());
            return 1;
        }
        f->glGenTextures(1, &video);
        f->glBindTexture(GL_TEXTURE_2D, video);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }

    std::vector<Output> outputs(std::size_t(o.outputs));
    for (int i = 0; i < o.outputs; ++i) {
        Output& out = outputs[std::size_t(i)];
        QScreen* screen = screens[i + 1];
        out.window = std::make_unique<QWindow>(screen);
        out.window->setSurfaceType(QSurface::OpenGLSurface);
        out.window->setFormat(format);
        out.window->setTitle(QStringLiteral("rawmapper"));
        out.window->setGeometry(screen->geometry());
        out.window->showFullScreen();
        out.context = std::make_unique<QOpenGLContext>();
        out.context->setFormat(format);
        // Made for the primary screen, as the canvas's context: a context
        // shares textures only with contexts of its own screen, and the
        // software driver draws it on a window of any screen.
        out.context->setShareContext(&render);
        if (!out.context->create() || out.context->shareContext() != &render) {
            std::fprintf(stderr, "rawmapper: no GL context on screen %d\n", i + 1);
            return 1;
        }
        out.context->makeCurrent(out.window.get());
        out.f = out.context->versionFunctions<QOpenGLFunctions_3_3_Core>();
        out.f->initializeOpenGLFunctions();
        out.program = compile(out.f, QuadVertex, o.kind == "outputs" ? OutputFragment : PlainOutputFragment);
        if (o.kind == "outputs") {
            // A 2 x 2 wall: each output shows its quarter and 10 % of the
            // canvas beyond each inner edge, faded over that overlap.
            const int column = i % 2, row = (i / 2) % 2;
            const float overlap = 0.1f;
            const float u0 = column == 0 ? 0.f : 0.5f - overlap, u1 = column == 0 ? 0.5f + overlap : 1.f;
            const float v0 = row == 0 ? 0.f : 0.5f - overlap, v1 = row == 0 ? 0.5f + overlap : 1.f;
            const float share = overlap / (0.5f + overlap);
            out.ramps[0] = column == 1 ? share : 0.f;
            out.ramps[1] = column == 0 ? share : 0.f;
            out.ramps[2] = row == 1 ? share : 0.f;
            out.ramps[3] = row == 0 ? share : 0.f;
            out.mesh = makeMesh(out.f, warpGrid(u0, v0, u1, v1, 0.15f));
        } else {
            out.mesh = makeMesh(out.f, warpGrid(0.f, 0.f, 1.f, 1.f, 0.f));
        }
    }
    // The windows mapped before the first measured frame.
    const Clock::time_point mapped = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < mapped) {
        app.processEvents();
        bool exposed = true;
        for (const Output& out : outputs)
            exposed = exposed && out.window->isExposed();
        if (exposed)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o.fps));
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    Clock::time_point next = start;
    Picture picture;
    long frames = 0;
    while (Clock::now() < end) {
        app.processEvents();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        render.makeCurrent(&surface);
        f->glBindFramebuffer(GL_FRAMEBUFFER, multisampled);
        f->glViewport(0, 0, CanvasWidth, CanvasHeight);
        f->glClearColor(0.f, 0.f, 0.f, 1.f);
        f->glEnable(GL_SCISSOR_TEST);
        f->glScissor(drawn.x0, drawn.y0, drawn.x1 - drawn.x0, drawn.y1 - drawn.y0);
        f->glClear(GL_COLOR_BUFFER_BIT);
        f->glDisable(GL_SCISSOR_TEST);
        // The group's opacity: a 1 Hz sine between 0 and 1.
        const float alpha = 0.5f + 0.5f * std::sin(float(2.0 * M_PI * ms / 1000.0));
        f->glEnable(GL_BLEND);
        f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (o.kind == "players") {
            if (decoder->take(ms, picture)) {
                f->glBindTexture(GL_TEXTURE_2D, video);
                if (picture.width != videoWidth || picture.height != videoHeight) {
                    videoWidth = picture.width;
                    videoHeight = picture.height;
                    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, videoWidth, videoHeight, 0, GL_RGBA,
                                    GL_UNSIGNED_BYTE, picture.rgba.data());
                } else {
                    f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, videoWidth, videoHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                                       picture.rgba.data());
                }
                ++uploads;
            }
            if (videoWidth > 0) {
                f->glUseProgram(textureProgram);
                f->glActiveTexture(GL_TEXTURE0);
                f->glBindTexture(GL_TEXTURE_2D, video);
                f->glUniform1i(f->glGetUniformLocation(textureProgram, "picture"), 0);
                f->glUniform1f(f->glGetUniformLocation(textureProgram, "opacity"), alpha);
                f->glBindVertexArray(players.vao);
                f->glDrawArrays(GL_TRIANGLES, 0, players.count);
            }
        } else {
            f->glUseProgram(colourProgram);
            f->glUniform4f(f->glGetUniformLocation(colourProgram, "colour"), 1.f, 0.35f, 0.87f, alpha);
            f->glBindVertexArray(shape.vao);
            f->glDrawArrays(GL_TRIANGLES, 0, shape.count);
        }
        f->glDisable(GL_BLEND);
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled);
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        f->glBlitFramebuffer(drawn.x0, drawn.y0, drawn.x1, drawn.y1, drawn.x0, drawn.y0, drawn.x1, drawn.y1,
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
        f->glFlush();
        for (Output& out : outputs) {
            if (!out.window->isExposed())
                continue;
            out.context->makeCurrent(out.window.get());
            const QSize size = out.window->size() * out.window->devicePixelRatio();
            out.f->glBindFramebuffer(GL_FRAMEBUFFER, out.context->defaultFramebufferObject());
            out.f->glViewport(0, 0, size.width(), size.height());
            out.f->glClearColor(0.f, 0.f, 0.f, 1.f);
            out.f->glClear(GL_COLOR_BUFFER_BIT);
            out.f->glUseProgram(out.program);
            out.f->glActiveTexture(GL_TEXTURE0);
            out.f->glBindTexture(GL_TEXTURE_2D, canvas);
            out.f->glUniform1i(out.f->glGetUniformLocation(out.program, "canvas"), 0);
            out.f->glUniform4fv(out.f->glGetUniformLocation(out.program, "ramps"), 1, out.ramps);
            out.f->glUniform1f(out.f->glGetUniformLocation(out.program, "gamma"), 1.f);
            out.f->glBindVertexArray(out.mesh.vao);
            out.f->glDrawArrays(GL_TRIANGLES, 0, out.mesh.count);
            out.context->swapBuffers(out.window.get());
            ++out.presented;
        }
        ++frames;
        next += period;
        const Clock::time_point now = Clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else
            next = now;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("rawmapper %s, %d samples: %ld frames in %.2f s (%.2f fps), %ld uploads", o.kind.c_str(), samples, frames, seconds,
                double(frames) / seconds, uploads);
    for (std::size_t i = 0; i < outputs.size(); ++i)
        std::printf(", output %zu presented %ld", i + 1, outputs[i].presented);
    std::printf("\n");
    return 0;
}
