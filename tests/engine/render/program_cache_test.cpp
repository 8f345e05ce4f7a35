// Shader programs kept as driver binaries: a second build loads what the first linked, an edited
// shader never gets the old program, and a file that is damaged, another program's or refused by
// the driver is compiled again and replaced.
#include "engine/render/cache_file.h"
#include "engine/render/gl.h"
#include "tests/engine/render/offscreen.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

// One triangle covers the whole viewport without a vertex buffer: ids 0, 1 and 2 give the corners
// -1,-1 and 3,-1 and -1,3.
const char* VS = R"(#version 300 es
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 4.0 - 1.0;
    gl_Position = vec4(p, 0.0, 1.0);
})";

// Only BODY varies, so two programs differ exactly by the text passed here.
std::string Fragment(const char* body) {
    return std::string("#version 300 es\nprecision mediump float;\nuniform vec4 uColor;\nout vec4 o;\nvoid main() { ") + body + " }";
}

class ProgramCache : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions o;
        o.width = o.height = 8;
        PORTIVO_OPEN_OFFSCREEN(window, o);
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        if (formats == 0) GTEST_SKIP() << "the driver keeps no program binaries";
        // The process id keeps test runs going on at the same time out of each other's folder. The
        // closing slash matters, as file names are appended directly.
        folder = (fs::temp_directory_path() / ("portivo_program_cache_" + std::to_string(::getpid()))).string() + "/";
        // Leftovers under a reused process id would turn an expected compile into a cache hit.
        fs::remove_all(folder);
        saved = gl::ProgramCacheFolder();
        gl::SetProgramCacheFolder(folder);
        glGenVertexArrays(1, &vao);
    }
    void TearDown() override {
        // The id is still 0 when SetUp stopped early. GL objects must go before the window takes
        // the context with it.
        if (vao) glDeleteVertexArrays(1, &vao);
        gl::SetProgramCacheFolder(saved);
        fs::remove_all(folder);
        window.Destroy();
    }
    // Builds FS, checks where it came from and what it draws with uColor = (0, 0.5, 1, 1).
    void BuildAndDraw(const std::string& fsSource, gl::ProgramOrigin origin, uint8_t red, const char* what) {
        GLuint p = gl::BuildProgram("test", VS, fsSource.c_str());
        ASSERT_NE(p, 0u) << what;
        // Reports on the latest build only, so it is read before anything else is built.
        EXPECT_EQ(gl::LastProgramOrigin(), origin) << what;
        glUseProgram(p);
        // The location is asked of the program just built, so a program loaded from a binary must
        // still have its uniforms working.
        glUniform4f(glGetUniformLocation(p, "uColor"), 0.0f, 0.5f, 1.0f, 1.0f);
        glBindVertexArray(vao);
        glViewport(0, 0, 8, 8);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        uint8_t px[4] = {};
        glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        EXPECT_EQ(px[0], red) << what;
        EXPECT_NEAR(px[1], 128, 1) << what;
        EXPECT_EQ(px[2], 255) << what;
        glDeleteProgram(p);
    }
    // Directory order is unspecified, so callers may rely on an element's position only when there
    // is one file.
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().string());
        return out;
    }
    Window window;
    std::string folder, saved;
    GLuint vao = 0;
};

TEST_F(ProgramCache, SecondBuildLoadsTheBinaryAndAnEditedShaderIsCompiled) {
    const std::string plain = Fragment("o = uColor;");
    BuildAndDraw(plain, gl::ProgramOrigin::Compiled, 0, "first build");
    ASSERT_EQ(Files().size(), 1u);
    BuildAndDraw(plain, gl::ProgramOrigin::Cache, 0, "second build");
    BuildAndDraw(Fragment("o = vec4(1.0, uColor.gba);"), gl::ProgramOrigin::Compiled, 255, "edited");
    // The edited source got a file of its own beside the old one.
    EXPECT_EQ(Files().size(), 2u);
}

TEST_F(ProgramCache, BadFileIsCompiledAgainAndReplaced) {
    // Swapping red and blue twice restores the colour, so both programs draw alike but differ in
    // source. Only the reported origin can reveal that the wrong one was loaded.
    const std::string plain = Fragment("o = uColor;"), other = Fragment("o = uColor.bgra.bgra;");
    BuildAndDraw(other, gl::ProgramOrigin::Compiled, 0, "another program");
    // Taken while this is the only file; the other one is then found by exclusion.
    const std::string otherFile = Files()[0];
    BuildAndDraw(plain, gl::ProgramOrigin::Compiled, 0, "the program");
    std::string file;
    for (const std::string& f : Files())
        if (f != otherFile) file = f;
    std::vector<uint8_t> good, foreign;
    ASSERT_TRUE(cache::Read(file, good));
    ASSERT_TRUE(cache::Read(otherFile, foreign));
    // Above 64 bytes, the middle byte flipped below falls behind the 32-byte header, in the part
    // the checksum covers.
    ASSERT_GT(good.size(), 64u);

    // A binary the driver refuses behind a sound header (as after a driver update that kept its
    // name): the header is 32 bytes, its checksum of what follows at byte 16.
    std::vector<uint8_t> refused = good;
    for (size_t i = 32; i < refused.size(); ++i) refused[i] = uint8_t(i * 7);
    // With the checksum made to match the garbage, the cache's own check passes and only the
    // driver can refuse the binary.
    const uint64_t sum = cache::Hash(refused.data() + 32, refused.size() - 32);
    std::memcpy(refused.data() + 16, &sum, 8);
    std::vector<uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x40;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 9)},
        {"a byte changed", flipped},
        {"another program's", foreign},
        {"refused by the driver", refused},
    };
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        BuildAndDraw(plain, gl::ProgramOrigin::Compiled, 0, c.what);
        // A hit here proves that the compile just before replaced the bad file.
        BuildAndDraw(plain, gl::ProgramOrigin::Cache, 0, c.what);   // written back whole
        // Trying a bad binary must not leave a GL error pending for later code to trip over.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
    }
}

TEST_F(ProgramCache, FolderThatCannotBeWrittenOnlyCostsTheCompile) {
    fs::create_directories(folder);
    std::ofstream(folder + "file") << "a file where the folder should be";
    // The parent of this path is a regular file, so the folder cannot be created whatever rights
    // the user has. Both builds must then compile and still draw correctly.
    gl::SetProgramCacheFolder(folder + "file/programs");
    const std::string plain = Fragment("o = uColor;");
    BuildAndDraw(plain, gl::ProgramOrigin::Compiled, 0, "first");
    BuildAndDraw(plain, gl::ProgramOrigin::Compiled, 0, "second");
}

}  // namespace
}  // namespace engine
