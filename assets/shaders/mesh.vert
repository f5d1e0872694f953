#version 330 core
// Instanced mesh vertex: world position, normal, and texture coordinates in the object's own metres.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel; // locations 2..5
layout(location = 6) in vec4 aColor;

uniform mat4 uViewProjection;

out vec3 vWorldPos;
out vec3 vNormal;
out vec3 vObjectPos;
out vec3 vObjectNormal;
out vec4 vColor;
flat out int vFlat; // the mesh has no normals: each face's comes from its slope

void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vec3 scale = vec3(length(aModel[0].xyz), length(aModel[1].xyz), length(aModel[2].xyz));
    // Model = rotation * scale, so its inverse transpose is rotation / scale: no per-vertex inverse.
    vWorldPos = world.xyz;
    vNormal = mat3(aModel) * (aNormal / max(scale * scale, vec3(1e-8))); // zero on flat-shaded meshes
    vObjectPos = aPosition * scale;
    vObjectNormal = aNormal;
    vColor = aColor;
    vFlat = dot(aNormal, aNormal) < 0.25 ? 1 : 0;
    gl_Position = uViewProjection * world;
}
