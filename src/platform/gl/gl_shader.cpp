// Compiling and linking shader programs from files.
#include "platform/gl/internal/gl_shader.h"

#include "platform/core/text_file.h"

#include <glm/gtc/type_ptr.hpp>

namespace destruct::gl {

namespace {

// Builds a GL program from a vertex and a fragment file and sets its uniforms by name. load()
// reads both files, compiles each stage here and links them, passing the first failure back as
// text. The setters look up locations through slot(), which remembers them. They write to
// whichever program is in use, so this one must be made current before any set call.
GLuint compile(GLenum stage, const std::string& source, const std::string& file, std::string& error) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        // The size passed in cuts a long log to fit, ending in a null.
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = file + ": " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

GlShader::~GlShader() {
    if (program_) glDeleteProgram(program_);
}

bool GlShader::load(const std::string& dir, const std::string& vert, const std::string& frag,
                    std::string& error) {
    std::optional<std::string> vs = readTextFile(dir + "/" + vert), fs = readTextFile(dir + "/" + frag);
    // The comma operator stores the message and then returns false.
    if (!vs) return error = "cannot read " + dir + "/" + vert, false;
    if (!fs) return error = "cannot read " + dir + "/" + frag, false;
    GLuint v = compile(GL_VERTEX_SHADER, *vs, vert, error);
    if (!v) return false;
    GLuint f = compile(GL_FRAGMENT_SHADER, *fs, frag, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, v);
    glAttachShader(program_, f);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion and goes away with the program, so this is
    // right whether or not linking worked.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetProgramInfoLog(program_, sizeof log, nullptr, log);
        error = vert + " + " + frag + ": " + log;
        // program_ keeps its name here, and the destructor deletes it.
        return false;
    }
    return true;
}

// An unknown or optimised-out name gives -1, which is cached too; GL ignores writes to -1, so a
// shader may lack a uniform without harm.
GLint GlShader::slot(const char* name) {
    auto it = slots_.find(name);
    if (it != slots_.end()) return it->second;
    GLint s = glGetUniformLocation(program_, name);
    slots_.emplace(name, s);
    return s;
}

void GlShader::set(const char* name, int v) {
    glUniform1i(slot(name), v);
}
void GlShader::set(const char* name, float v) {
    glUniform1f(slot(name), v);
}
void GlShader::set(const char* name, glm::vec2 v) {
    glUniform2fv(slot(name), 1, glm::value_ptr(v));
}
void GlShader::set(const char* name, glm::vec3 v) {
    glUniform3fv(slot(name), 1, glm::value_ptr(v));
}
// No transpose is needed, as glm stores matrices by column like GL.
void GlShader::set(const char* name, const glm::mat4& v) {
    glUniformMatrix4fv(slot(name), 1, GL_FALSE, glm::value_ptr(v));
}
void GlShader::setArray(const char* name, const float* v, int count) {
    glUniform1fv(slot(name), count, v);
}
// Reads `count` tightly packed elements starting at v[0], so the array must hold at least one.
void GlShader::setArray(const char* name, const glm::vec3* v, int count) {
    glUniform3fv(slot(name), count, glm::value_ptr(v[0]));
}
void GlShader::setArray(const char* name, const glm::mat4* v, int count) {
    glUniformMatrix4fv(slot(name), count, GL_FALSE, glm::value_ptr(v[0]));
}

} // namespace destruct::gl
