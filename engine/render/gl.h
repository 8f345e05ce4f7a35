#pragma once
// The one place GL is included. Only engine/render talks to GL; game code never does.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <string>

namespace engine::gl {

// Compiles and links a program; logs the shader log under NAME and returns 0 on failure.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource);

// Logs the pending GL error (if any) with WHERE; for debug checks after set-up steps.
bool CheckError(const char* where);

}  // namespace engine::gl
