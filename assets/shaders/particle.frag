#version 330 core
// A soft round particle, faded into the fog like the rest of the scene.
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorldPos;

uniform vec3 uCameraPos;
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;

out vec4 fragColor;

void main() {
    float r = length(vCorner);
    float alpha = vColor.a * (1.0 - smoothstep(0.35, 1.0, r));
    if (alpha <= 0.003) discard;
    vec3 color = vColor.rgb;
    if (uFog != 0) {
        float d = length(uCameraPos - vWorldPos) * uFogDensity;
        color = mix(uFogColor, color, clamp(exp(-d * d), 0.0, 1.0));
    }
    fragColor = vec4(color, alpha);
}
