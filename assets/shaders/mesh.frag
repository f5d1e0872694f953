#version 330 core
// Forward lighting: hemisphere ambient, the sun with cascaded PCF shadows, point lights, fog, glass.
in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vObjectPos;
in vec3 vObjectNormal;
in vec4 vColor;
flat in int vFlat;

const int kMaxCascades = 4;
const int kMaxPointLights = 8;

uniform vec3 uCameraPos;
uniform vec3 uSunDir;       // the direction the light travels
uniform vec3 uSunColor;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform float uAmbient;
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;

uniform sampler2D uTexture;
uniform int uTextured;
uniform float uTiling;
uniform float uSmoothness;
uniform int uGlass;

uniform int uShadowKind;    // 0 none, 1 hard, 2 soft
uniform int uReceiveShadows;
uniform int uCascadeCount;
uniform sampler2DArrayShadow uShadowMap;
uniform mat4 uLightViewProj[kMaxCascades];
uniform float uCascadeFar[kMaxCascades];
uniform float uCascadeTexelWorld[kMaxCascades];
uniform float uShadowTexel;
uniform mat4 uView;

uniform int uPointCount;
uniform vec3 uPointPos[kMaxPointLights];
uniform vec3 uPointColor[kMaxPointLights];
uniform float uPointRange[kMaxPointLights];

out vec4 fragColor;

vec3 albedo(vec3 n) {
    if (uTextured == 0) return vec3(1.0);
    vec3 w = pow(abs(n), vec3(4.0));
    w /= (w.x + w.y + w.z + 1e-5);
    vec3 p = vObjectPos * uTiling;
    return texture(uTexture, p.zy).rgb * w.x + texture(uTexture, p.xz).rgb * w.y +
           texture(uTexture, p.xy).rgb * w.z;
}

float shadowFactor(vec3 n, float ndl) {
    if (uShadowKind == 0 || uReceiveShadows == 0 || uCascadeCount == 0) return 1.0;
    float depth = (uView * vec4(vWorldPos, 1.0)).z;
    int c = 0;
    while (c < uCascadeCount - 1 && depth > uCascadeFar[c]) ++c;
    if (depth > uCascadeFar[uCascadeCount - 1]) return 1.0;
    // Offset along the normal by a few texels of this cascade, more on grazing surfaces.
    vec3 offsetPos = vWorldPos + n * uCascadeTexelWorld[c] * (1.5 + 2.0 * (1.0 - ndl));
    vec4 lp = uLightViewProj[c] * vec4(offsetPos, 1.0);
    vec3 coord = lp.xyz / lp.w * 0.5 + 0.5;
    if (coord.z >= 1.0) return 1.0;
    float bias = 0.0005;
    if (uShadowKind == 1) return texture(uShadowMap, vec4(coord.xy, float(c), coord.z - bias));
    float sum = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            sum += texture(uShadowMap, vec4(coord.xy + vec2(x, y) * uShadowTexel, float(c), coord.z - bias));
    return sum / 25.0;
}

void main() {
    vec3 toCamera = normalize(uCameraPos - vWorldPos);
    vec3 n, objectNormal;
    if (vFlat != 0) {
        n = normalize(cross(dFdx(vWorldPos), dFdy(vWorldPos)));
        if (dot(n, toCamera) < 0.0) n = -n; // a drawn face always faces the camera
        objectNormal = normalize(cross(dFdx(vObjectPos), dFdy(vObjectPos)));
    } else {
        n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        objectNormal = normalize(vObjectNormal);
    }
    vec3 base = vColor.rgb * albedo(objectNormal);

    vec3 ground = uSkyHorizon * vec3(0.55, 0.5, 0.45);
    vec3 ambient = mix(ground, mix(uSkyHorizon, uSkyZenith, 0.5), n.y * 0.5 + 0.5) * uAmbient * 0.55;
    vec3 light = ambient;
    float specPower = exp2(2.0 + uSmoothness * 9.0);
    vec3 specular = vec3(0.0);

    vec3 l = -uSunDir;
    float ndl = max(dot(n, l), 0.0);
    float sh = ndl > 0.0 ? shadowFactor(n, ndl) : 1.0;
    light += uSunColor * ndl * sh;
    vec3 h = normalize(l + toCamera);
    specular += uSunColor * pow(max(dot(n, h), 0.0), specPower) * uSmoothness * sh * step(0.0, ndl);

    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i] - vWorldPos;
        float dist = length(d);
        float fall = clamp(1.0 - (dist * dist) / (uPointRange[i] * uPointRange[i]), 0.0, 1.0);
        fall *= fall;
        vec3 pl = d / max(dist, 1e-4);
        light += uPointColor[i] * max(dot(n, pl), 0.0) * fall;
    }

    vec3 color = base * light + specular;
    float alpha = vColor.a;
    if (uGlass != 0) {
        float fresnel = pow(1.0 - max(dot(n, toCamera), 0.0), 3.0);
        alpha = clamp(alpha + fresnel * 0.5 + length(specular) * 0.5, 0.0, 1.0);
    }
    if (uFog != 0) {
        float dist = length(uCameraPos - vWorldPos) * uFogDensity;
        float f = clamp(exp(-dist * dist), 0.0, 1.0);
        color = mix(uFogColor, color, f);
    }
    fragColor = vec4(color, uGlass != 0 ? alpha : 1.0);
}
