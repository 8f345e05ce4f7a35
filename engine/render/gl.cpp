/*
 * Turns GLSL source into linked programs and reports GL errors through the log. BuildProgram
 * compiles both stages with Compile and links them, and a failure at either step is logged and
 * comes back as 0, with the objects made so far deleted.
 */
#include "engine/render/gl.h"

#include "engine/core/log.h"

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
        std::vector<char> log(size_t(len > 1 ? len : 1));
        glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
        Log::ErrorF("[Renderer]: {} {} shader does not compile: {}", name,
                    type == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint BuildProgram(const char* name, const char* vs, const char* fs) {
    // Both stages compile before either result is tested, so one call logs the errors of both.
    GLuint v = Compile(name, GL_VERTEX_SHADER, vs);
    GLuint f = Compile(name, GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // GL only flags an attached shader for deletion; it goes with the program, so both link
    // outcomes need no further shader clean-up.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 1 ? len : 1));
        glGetProgramInfoLog(p, GLsizei(log.size()), nullptr, log.data());
        Log::ErrorF("[Renderer]: {} program does not link: {}", name, log.data());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

bool CheckError(const char* where) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return true;
    Log::ErrorF("[Renderer]: GL error 0x{:x} at {}", unsigned(e), where);
    // GL can hold several error flags and returns one per call; draining them keeps leftovers out
    // of the next check.
    while (glGetError() != GL_NO_ERROR) {
    }
    return false;
}

}  // namespace engine::gl
