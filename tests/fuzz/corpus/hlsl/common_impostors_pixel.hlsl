
float4 u_Fog;
sampler2D u_DiffuseMap : register(s0);

float4 main(in float4 colour : COLOR0, in float2 uv : TEXCOORD0, in float fog : TEXCOORD1) : COLOR
{
    float4 texel = tex2D(u_DiffuseMap, uv);
    return float4(lerp(u_Fog.rgb, texel.rgb * colour.rgb, fog), texel.a * colour.a);
}