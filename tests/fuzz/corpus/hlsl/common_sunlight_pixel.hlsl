
float4 u_Fog;
sampler2D u_DiffuseMap : register(s0);
sampler2D u_DetailMap : register(s1);

float4 main(in float2 mapUV : TEXCOORD0,
            in float2 detailUV : TEXCOORD1,
            in float light : TEXCOORD2,
            in float fog : TEXCOORD3) : COLOR
{
    float3 colour = tex2D(u_DiffuseMap, mapUV).rgb * tex2D(u_DetailMap, detailUV).rgb * 2.0 * light;
    return float4(lerp(u_Fog.rgb, colour, fog), 1.0);
}