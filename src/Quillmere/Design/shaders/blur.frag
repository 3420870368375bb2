#version 440
// One direction of a separable Gaussian: 13 taps `stride` apart, weighted by a deviation of
// `deviation` taps. Outside the source is transparent (its edge pixels are not repeated).

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // Source coordinate of this pixel: window.xy + qt_TexCoord0 * window.zw.
    vec4 window;
    vec2 stride;
    float deviation;
    // Mip level bias: with a mipmapped source, wide taps read a prefiltered level.
    float lod;
};

layout(binding = 1) uniform sampler2D source;

vec4 tap(vec2 uv)
{
    vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));
    return texture(source, uv, lod) * (inside.x * inside.y);
}

void main()
{
    vec2 uv = window.xy + qt_TexCoord0 * window.zw;
    float k = -0.5 / max(deviation * deviation, 0.0001);
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -6; i <= 6; ++i) {
        float w = exp(float(i * i) * k);
        sum += tap(uv + float(i) * stride) * w;
        total += w;
    }
    fragColor = sum * (qt_Opacity / total);
}
