#pragma once
// The one place GL is included. Only engine/render talks to GL; game code never does.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <string>

namespace engine::gl {

// Compiles and links a program; logs the shader log under NAME and returns 0 on failure.
// Where the driver hands linked programs back as binaries, each is kept in ProgramCacheFolder()
// and loaded from there at later starts instead of compiled; a binary the driver refuses (another
// driver or version) or a damaged file is compiled again from the sources and replaced.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource);

// Application::cachePath() + "programs/" unless set; empty: every program is compiled.
const std::string& ProgramCacheFolder();
void SetProgramCacheFolder(std::string folder);

// Where the program of the last successful BuildProgram came from.
enum class ProgramOrigin { Compiled, Cache };
ProgramOrigin LastProgramOrigin();

// Logs the pending GL error (if any) with WHERE; for debug checks after set-up steps.
bool CheckError(const char* where);

}  // namespace engine::gl
