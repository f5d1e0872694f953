#version 330 core
// Final pass: screen-space ambient occlusion from depth, blur mix and vignette.
in vec2 vUv;

uniform sampler2D uColor;
uniform sampler2D uBlurred;
uniform sampler2D uDepth;
uniform float uBlur;
uniform float uVignette;
uniform float uOcclusion;
uniform float uNear;
uniform float uFar;
uniform vec2 uTexel;

out vec4 fragColor;

float linearDepth(vec2 uv) {
    float z = texture(uDepth, uv).r * 2.0 - 1.0;
    return 2.0 * uNear * uFar / (uFar + uNear - z * (uFar - uNear));
}

float occlusion() {
    float d = linearDepth(vUv);
    if (d > uFar * 0.9) return 1.0;
    // Pairs of opposite depth samples: on a plane 1/depth is linear across the screen, so the pair's
    // harmonic mean is the centre's depth; a centre deeper than that sits in a crease or by a contact.
    float radius = clamp(40.0 / d, 3.0, 30.0);
    float occluded = 0.0;
    const int kPairs = 8;
    for (int i = 0; i < kPairs; ++i) {
        float a = float(i) * 3.14159265 / float(kPairs) + 0.4;
        float r = radius * (0.4 + 0.6 * fract(float(i) * 0.618));
        vec2 o = vec2(cos(a), sin(a)) * r * uTexel;
        float expected = 2.0 / (1.0 / linearDepth(vUv + o) + 1.0 / linearDepth(vUv - o));
        float diff = d - expected;
        // Large jumps are separate objects far apart, not contact.
        occluded += smoothstep(0.02, 0.3, diff) * (1.0 - smoothstep(0.5, 1.5, diff));
    }
    return 1.0 - occluded / float(kPairs) * 0.8;
}

void main() {
    vec3 color = texture(uColor, vUv).rgb;
    if (uBlur > 0.0) color = mix(color, texture(uBlurred, vUv).rgb, uBlur);
    if (uOcclusion > 0.0) color *= mix(1.0, occlusion(), uOcclusion);
    if (uVignette > 0.0) {
        vec2 c = vUv - 0.5;
        float v = smoothstep(0.85, 0.25, length(c) * 1.25);
        color *= mix(1.0, v, uVignette * 0.7);
    }
    fragColor = vec4(color, 1.0);
}
