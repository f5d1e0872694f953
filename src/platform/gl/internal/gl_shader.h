// GlShader: a linked GL program from two files under the shader directory, with cached uniform slots.
#pragma once

#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>

namespace destruct::gl {

/// Owns its program; needs the GL context it was made in to be current when used or destroyed.
class GlShader {
  public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    /// Compiles and links `dir/vert` and `dir/frag`; on failure returns false with the compiler log.
    bool load(const std::string& dir, const std::string& vert, const std::string& frag, std::string& error);
    void use() const { glUseProgram(program_); }

    void set(const char* name, int v);
    void set(const char* name, float v);
    void set(const char* name, glm::vec2 v);
    void set(const char* name, glm::vec3 v);
    void set(const char* name, const glm::mat4& v);
    void setArray(const char* name, const float* v, int count);
    void setArray(const char* name, const glm::vec3* v, int count);
    void setArray(const char* name, const glm::mat4* v, int count);

  private:
    GLint slot(const char* name);
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> slots_;
};

} // namespace destruct::gl
