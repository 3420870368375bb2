#version 440
// The source, kept where the mask is opaque: source × the mask's alpha. The mask may be a
// picture drawn in nine slices: `maskEdges` and `maskCuts` say where its corner slices end in
// the item and in the picture (left, top, right, bottom); the middles between are stretched.
// With `maskUnder` at 1 the mask's picture is drawn under the kept source, in its own colours:
// one pass for what would otherwise be the mask's picture drawn first and the source over it.
// The source may cover another rect than the item: `sourceWindow` gives where this item's
// pixels lie in it (xy + qt_TexCoord0 * zw); outside it the source is transparent. It is kept
// at `sourceOpacity`.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 maskEdges;
    vec4 maskCuts;
    float maskUnder;
    vec4 sourceWindow;
    float sourceOpacity;
};

layout(binding = 1) uniform sampler2D source;
layout(binding = 2) uniform sampler2D maskSource;

float slice(float u, float edge0, float edge1, float cut0, float cut1)
{
    if (u < edge0)
        return u * cut0 / edge0;
    if (u > 1.0 - edge1)
        return 1.0 - (1.0 - u) * cut1 / edge1;
    return cut0 + (u - edge0) * (1.0 - cut0 - cut1) / (1.0 - edge0 - edge1);
}

void main()
{
    vec2 m = vec2(slice(qt_TexCoord0.x, maskEdges.x, maskEdges.z, maskCuts.x, maskCuts.z),
                  slice(qt_TexCoord0.y, maskEdges.y, maskEdges.w, maskCuts.y, maskCuts.w));
    vec4 mask = texture(maskSource, m);
    vec2 uv = sourceWindow.xy + qt_TexCoord0 * sourceWindow.zw;
    vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));
    vec4 kept = texture(source, uv) * (inside.x * inside.y * sourceOpacity * mask.a);
    fragColor = (kept + (1.0 - kept.a) * maskUnder * mask) * qt_Opacity;
}
