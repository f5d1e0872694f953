#version 330 core
// Gradient sky box: zenith to horizon, a darker ground below, and the sun's disc and glow.
in vec2 vUv;

uniform mat4 uInverseViewProjection;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uHaveSun;

out vec4 fragColor;

void main() {
    vec4 far = uInverseViewProjection * vec4(vUv * 2.0 - 1.0, 1.0, 1.0);
    vec4 near = uInverseViewProjection * vec4(vUv * 2.0 - 1.0, -1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    float up = dir.y;
    vec3 color = up >= 0.0 ? mix(uSkyHorizon, uSkyZenith, pow(up, 0.6))
                           : mix(uSkyHorizon, uSkyHorizon * vec3(0.55, 0.52, 0.5), clamp(-up * 4.0, 0.0, 1.0));
    if (uHaveSun != 0) {
        float s = max(dot(dir, -uSunDir), 0.0);
        color += uSunColor * (pow(s, 1200.0) * 4.0 + pow(s, 24.0) * 0.12);
    }
    fragColor = vec4(color, 1.0);
}
