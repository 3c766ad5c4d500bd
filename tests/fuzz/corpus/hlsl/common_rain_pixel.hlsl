
sampler2D u_DiffuseMap : register(s0);

float4 main(in float4 colour : COLOR0, in float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(u_DiffuseMap, uv) * colour;
}