#version 330 core
// Camera-facing particle quads, one instance a particle, four strip corners each.
layout(location = 0) in vec4 aPositionSize; // world position, size in metres
layout(location = 1) in vec4 aColor;

uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;

out vec2 vCorner;
out vec4 vColor;
out vec3 vWorldPos;

void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    vec3 p = aPositionSize.xyz + (uCameraRight * c.x + uCameraUp * c.y) * (aPositionSize.w * 0.5);
    vCorner = c;
    vColor = aColor;
    vWorldPos = p;
    gl_Position = uViewProjection * vec4(p, 1.0);
}
