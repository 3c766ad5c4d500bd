
sampler2D u_DiffuseMap : register(s0);

float4 main(in float4 colour : COLOR0, in float2 uv : TEXCOORD0, in float clarity : TEXCOORD1) : COLOR
{
    float4 texel = tex2D(u_DiffuseMap, uv);
    float3 deep = float3(0.05, 0.20, 0.24);
    return float4(lerp(deep, texel.rgb * colour.rgb, clarity), texel.a);
}