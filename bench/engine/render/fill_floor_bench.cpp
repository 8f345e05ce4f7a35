// What the software renderer charges for the simplest pictures, against the empty frame (clear,
// swap, finish) measured in the same run: the floor under the game's frame budget. Each case covers
// the 1280×720 offscreen screen once, with the game's kind of depth buffer and a perspective
// divide; the fragment stages are the cheapest forms of what the game's passes do.
//   taskset -c 0,1 build/release/bench/engine/render/engine_fill_floor_bench
// ratio = the case's median frame / the empty frame's median.
#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/gl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The values index FRAGMENT, Floor::programs and the label names in BM_CoverTheScreenOnce, so all
// of these must keep the same order. SHADING_KINDS stays last because it is the array size.
enum Shading { FLAT, SHADOW_COMPARE, BILINEAR_FETCH, SHADING_KINDS };

// Each string is the body of main() in the fragment shader that Build assembles, so it may use
// only v, p, o, uShadow and uTex, and must write o.
const char* const FRAGMENT[SHADING_KINDS] = {
    // A colour from the vertices: lighting per vertex, as the lit pass does without shadows.
    "o = v;",
    // One nearest depth compare, as the lit pass's shadow lookup.
    "o = v * (1.0 - 0.5 * texture(uShadow, vec3(p.xy * 0.5 + 0.5, p.z)));",
    // One bilinear fetch of an 8-bit texture, as a ripple or a glyph.
    "o = v * texture(uTex, p.xy * 3.0).r;",
};

// Owns the window and the GL objects that the cases share. The constructor creates the window
// first because every GL call needs its context, and measures the empty frame last.
struct Floor {
    engine::Window window;
    bool ok = false;
    double emptyMs = 0;
    unsigned programs[SHADING_KINDS] = {};
    unsigned shadowMap = 0, texture = 0, buffer = 0, vao = 0;

    Floor() {
        engine::Log::SetConsoleEnabled(false);
        engine::WindowOptions o;
        o.mode = engine::WindowMode::Offscreen;
        o.width = 1280;
        o.height = 720;
        if (!window.Create(o)) return;
        ok = true;
        for (int s = 0; s < SHADING_KINDS && ok; ++s) ok = Build(s);
        if (!ok) return;
        glGenTextures(1, &shadowMap);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowMap);
        std::vector<uint16_t> depth(size_t(1024) * 1024);
        // Keeps bits 16 to 31 of the product, so neighbouring texels differ widely: i = 1 gives
        // 40503 and i = 2 gives 15470. Against the grid's constant p.z of 0.5 the first passes the
        // compare (0.618) and the second fails (0.236), so the result varies over the screen.
        for (size_t i = 0; i < depth.size(); ++i) depth[i] = uint16_t(i * 2654435761u >> 16);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 1024, 1024, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                     depth.data());
        // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave
        // the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // A sampler2DShadow lookup is undefined unless the texture has a compare mode.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenTextures(1, &texture);
        // Unit 1 matches the uTex uniform set in Build, and leaves the shadow map bound on unit 0.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, texture);
        std::vector<uint8_t> px(64 * 64);
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 37);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 64, 64, 0, GL_RED, GL_UNSIGNED_BYTE, px.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &buffer);
        std::vector<double> empty;
        // A shading of -1 draws nothing. The median keeps slow first frames from shifting the
        // baseline.
        for (int i = 0; i < 300; ++i) empty.push_back(Frame(-1, 0));
        emptyMs = Median(empty);
    }
    ~Floor() { window.Destroy(); }

    bool Build(int s) {
        // w runs from 1 at the bottom to 4 at the top. Multiplying by w cancels the divide, so the
        // grid still fills the screen, but v and p need perspective-correct interpolation: with
        // one quad the middle row reads p.y = (-1 + 1/4) / (1 + 1/4) = -0.6, not 0.
        const std::string vs =
            "#version 300 es\n"
            "layout(location = 0) in vec4 aPos;\n"
            "layout(location = 1) in vec4 aColor;\n"
            "out vec4 v;\nout vec3 p;\n"
            "void main() { v = aColor; p = aPos.xyz; float w = 1.0 + 3.0 * (aPos.y * 0.5 + 0.5);"
            " gl_Position = vec4(aPos.xyz * w, w); }\n";
        // GLSL ES 3.00 gives fragment shaders no default precision for float or sampler2DShadow,
        // so both must be declared.
        const std::string fs = std::string("#version 300 es\nprecision highp float;\n"
                                           "precision highp sampler2DShadow;\n"
                                           "uniform sampler2DShadow uShadow;\nuniform sampler2D uTex;\n"
                                           "in vec4 v;\nin vec3 p;\nout vec4 o;\nvoid main() { ") +
                               FRAGMENT[s] + " }\n";
        // Returns 0 on failure, which GL never uses as a shader name.
        auto compile = [](GLenum type, const std::string& src) {
            unsigned sh = glCreateShader(type);
            const char* c = src.c_str();
            glShaderSource(sh, 1, &c, nullptr);
            glCompileShader(sh);
            GLint done = 0;
            glGetShaderiv(sh, GL_COMPILE_STATUS, &done);
            return done ? sh : 0u;
        };
        const unsigned v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
        if (!v || !f) return false;
        programs[s] = glCreateProgram();
        glAttachShader(programs[s], v);
        glAttachShader(programs[s], f);
        glLinkProgram(programs[s]);
        GLint linked = 0;
        glGetProgramiv(programs[s], GL_LINK_STATUS, &linked);
        // glUniform1i acts on the program in use, so this comes first. A sampler the shading
        // doesn't use has location -1, which GL ignores.
        glUseProgram(programs[s]);
        glUniform1i(glGetUniformLocation(programs[s], "uShadow"), 0);
        glUniform1i(glGetUniformLocation(programs[s], "uTex"), 1);
        return linked != 0;
    }

    // A grid of cells×cells quads over the whole screen, two triangles each.
    GLsizei Grid(int cells) {
        std::vector<float> v;
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                // x1 is computed just as the next cell's x0 is, so neighbouring quads share exact
                // edges and leave no gaps. With 16 cells the first spans -1 to -0.875.
                const float x0 = -1 + 2.0f * float(i) / float(cells), x1 = -1 + 2.0f * float(i + 1) / float(cells);
                const float y0 = -1 + 2.0f * float(j) / float(cells), y1 = -1 + 2.0f * float(j + 1) / float(cells);
                const float corner[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
                for (const auto& c : corner)
                    v.insert(v.end(), {c[0], c[1], 0.5f, 1.0f, 0.3f, 0.6f, float(i) / float(cells), 1.0f});
            }
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Replaces the previous grid, so Frame must be given the vertex count from the latest Grid
        // call.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Each vertex is 8 floats: position in the first four, colour in the last four, hence the
        // 16-byte offset below.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), (void*)(4 * sizeof(float)));
        return GLsizei(v.size() / 8);
    }

    // One frame: clear, draw (shading < 0: nothing), swap, finish; milliseconds.
    double Frame(int shading, GLsizei vertices) {
        const auto t0 = Clock::now();
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        // The grid lies at the same depth every frame. Without the depth clear, the default
        // GL_LESS test would reject its fragments from the second frame on.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (shading >= 0) {
            glUseProgram(programs[shading]);
            glDrawArrays(GL_TRIANGLES, 0, vertices);
        }
        window.Swap();
        // Waits for the drawing to complete; otherwise the clock could stop with work still
        // queued.
        glFinish();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }

    // Takes a copy because nth_element reorders it. The vector must not be empty; for an even
    // count this is the upper middle value, index 150 of 300.
    static double Median(std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
};

// Built on the first call and then shared, so every case is divided by the same emptyMs.
Floor& Gl() {
    static Floor f;
    return f;
}

// Arguments: the shading, and the grid's cells on a side (1: one quad; 64: 8,192 triangles).
void BM_CoverTheScreenOnce(benchmark::State& state) {
    Floor& f = Gl();
    if (!f.ok) {
        state.SkipWithError("no offscreen GLES 3 context");
        return;
    }
    const int shading = int(state.range(0));
    const GLsizei vertices = f.Grid(int(state.range(1)));
    // These frames go unrecorded, keeping the first draws with a new grid and program out of the
    // median.
    for (int i = 0; i < 20; ++i) f.Frame(shading, vertices);
    std::vector<double> frames;
    for (auto _ : state) {
        const double ms = f.Frame(shading, vertices);
        frames.push_back(ms);
        // UseManualTime takes the iteration time from here, in seconds.
        state.SetIterationTime(ms * 1e-3);
    }
    const double ms = Floor::Median(frames);
    state.counters["empty_ms"] = f.emptyMs;
    state.counters["frame_ms"] = ms;
    state.counters["ratio"] = f.emptyMs > 0 ? ms / f.emptyMs : 0.0;
    state.counters["triangles"] = double(vertices / 3);
    static const char* const names[SHADING_KINDS] = {"flat colour", "one depth compare", "one bilinear fetch"};
    state.SetLabel(names[shading]);
}
// The first three cases compare shadings on one quad. The other two keep the flat shading and the
// covered area but raise the triangles from 2 to 512 and 8,192, which shows the cost of geometry.
BENCHMARK(BM_CoverTheScreenOnce)
    ->ArgsProduct({{FLAT, SHADOW_COMPARE, BILINEAR_FETCH}, {1}})
    ->Args({FLAT, 16})
    ->Args({FLAT, 64})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
