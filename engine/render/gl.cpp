/*
 * Builds GL programs from a vertex and a fragment source and keeps the linked binaries on disk, so
 * a later start can skip compiling. BuildProgram derives a key from the sources and the driver's
 * own strings, tries the file named after that key, and otherwise compiles, links and stores the
 * result under the same name. A stored file counts only when its header, length and payload hash
 * match and the driver links it. The cache folder and the origin of the last program are shared by
 * the whole process, and building needs a current GL context.
 */
#include "engine/render/gl.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/render/cache_file.h"

#include <cstring>
#include <vector>

namespace engine::gl {
namespace {

GLuint Compile(const char* name, GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The length GL reports includes the terminating zero and is 0 when there is no log; one
        // zeroed byte keeps log.data() a valid empty string.
        std::vector<char> log(size_t(len > 1 ? len : 1));
        glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
        Log::ErrorF("[Renderer]: {} {} shader does not compile: {}", name,
                    type == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A cached program: this header, then the driver's binary.
constexpr uint32_t PROGRAM_MAGIC = 0x42505650;   // "PVPB"
constexpr uint32_t PROGRAM_VERSION = 1;
// Copied to and from the file with memcpy, so this layout is the file format: 4 + 4 + 8 + 8 + 4 +
// 4 = 32 bytes without padding. A change here needs a new PROGRAM_VERSION, or older files would be
// read into the wrong fields.
struct ProgramHeader {
    uint32_t magic, version;
    uint64_t key, payloadHash;
    uint32_t format, length;
};

std::string& CacheFolderSetting() {
    static std::string folder = Application::cachePath() + "programs/";
    return folder;
}

// A failed BuildProgram leaves this as it was.
ProgramOrigin lastOrigin = ProgramOrigin::Compiled;

// The sources and the driver that compiles them: a new driver or version gets new files.
uint64_t ProgramKey(const char* vs, const char* fs) {
    uint64_t h = cache::Hash(vs, std::strlen(vs));
    // Each hash seeds the next, so the order of the strings is part of the key.
    h = cache::Hash(fs, std::strlen(fs), h ^ 0x9e3779b97f4a7c15ull);
    for (GLenum e : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
        const char* v = reinterpret_cast<const char*>(glGetString(e));
        if (v) h = cache::Hash(v, std::strlen(v), h);
    }
    const uint32_t version = PROGRAM_VERSION;
    return cache::Hash(&version, sizeof version, h);
}

bool Linked(GLuint p) {
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    return ok != 0;
}

// The program in FILE, or 0 when there is none the driver takes.
GLuint LoadCached(const std::string& file, uint64_t key) {
    std::vector<uint8_t> bytes;
    if (!cache::Read(file, bytes) || bytes.size() < sizeof(ProgramHeader)) return 0;
    ProgramHeader h{};
    std::memcpy(&h, bytes.data(), sizeof h);
    // The length is compared before the payload is hashed; a file cut short would otherwise be
    // read past its end.
    if (h.magic != PROGRAM_MAGIC || h.version != PROGRAM_VERSION || h.key != key ||
        bytes.size() != sizeof h + size_t(h.length) ||
        cache::Hash(bytes.data() + sizeof h, h.length) != h.payloadHash)
        return 0;
    GLuint p = glCreateProgram();
    glProgramBinary(p, GLenum(h.format), bytes.data() + sizeof h, GLsizei(h.length));
    while (glGetError() != GL_NO_ERROR) {   // a format this driver does not know
    }
    if (Linked(p)) return p;
    glDeleteProgram(p);
    return 0;
}

void StoreCached(const std::string& file, uint64_t key, GLuint p) {
    GLint length = 0;
    glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    std::vector<uint8_t> bytes(sizeof(ProgramHeader) + size_t(length));
    GLsizei got = 0;
    GLenum format = 0;
    glGetProgramBinary(p, length, &got, &format, bytes.data() + sizeof(ProgramHeader));
    if (glGetError() != GL_NO_ERROR || got <= 0 || got > length) return;
    // The driver may write fewer bytes than it announced. The file is cut to what it wrote,
    // because LoadCached demands an exact length.
    bytes.resize(sizeof(ProgramHeader) + size_t(got));
    const ProgramHeader h{PROGRAM_MAGIC, PROGRAM_VERSION, key, cache::Hash(bytes.data() + sizeof(ProgramHeader), size_t(got)),
                          uint32_t(format), uint32_t(got)};
    std::memcpy(bytes.data(), &h, sizeof h);
    cache::Write(file, bytes, "shader program");
}

bool DriverKeepsBinaries() {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

}  // namespace

const std::string& ProgramCacheFolder() { return CacheFolderSetting(); }

void SetProgramCacheFolder(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    CacheFolderSetting() = std::move(folder);
}

ProgramOrigin LastProgramOrigin() { return lastOrigin; }

GLuint BuildProgram(const char* name, const char* vs, const char* fs) {
    const bool cached = !ProgramCacheFolder().empty() && DriverKeepsBinaries();
    const uint64_t key = cached ? ProgramKey(vs, fs) : 0;
    const std::string file = cached ? ProgramCacheFolder() + cache::Hex(key) + ".bin" : std::string();
    if (cached) {
        if (GLuint p = LoadCached(file, key)) {
            lastOrigin = ProgramOrigin::Cache;
            return p;
        }
    }
    GLuint v = Compile(name, GL_VERTEX_SHADER, vs);
    GLuint f = Compile(name, GL_FRAGMENT_SHADER, fs);
    // Both stages are compiled before this test, so one run logs the errors of both.
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    // The hint only affects a link that comes after it.
    if (cached) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(p);
    // Detached, the shaders are freed now rather than with the program: the driver keeps their
    // compiled form otherwise.
    glDetachShader(p, v);
    glDetachShader(p, f);
    glDeleteShader(v);
    glDeleteShader(f);
    if (!Linked(p)) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 1 ? len : 1));
        glGetProgramInfoLog(p, GLsizei(log.size()), nullptr, log.data());
        Log::ErrorF("[Renderer]: {} program does not link: {}", name, log.data());
        glDeleteProgram(p);
        return 0;
    }
    if (cached) StoreCached(file, key, p);
    lastOrigin = ProgramOrigin::Compiled;
    return p;
}

bool CheckError(const char* where) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return true;
    Log::ErrorF("[Renderer]: GL error 0x{:x} at {}", unsigned(e), where);
    // GL can hold several error flags; the rest are cleared so the next check does not report them
    // at the wrong place.
    while (glGetError() != GL_NO_ERROR) {
    }
    return false;
}

}  // namespace engine::gl
