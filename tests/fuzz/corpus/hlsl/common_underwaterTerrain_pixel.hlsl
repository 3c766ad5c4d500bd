
sampler2D u_DiffuseMap : register(s0);
sampler2D u_AlphaMap : register(s1);
sampler2D u_Lightmap : register(s2);
sampler2D u_BaseLayer : register(s3);
sampler2D u_Detail1 : register(s5);

float4 main(in float2 mapUV : TEXCOORD0,
            in float4 layers : TEXCOORD1,
            in float clarity : TEXCOORD2) : COLOR
{
    float4 weights = tex2D(u_AlphaMap, mapUV);
    float3 colour = tex2D(u_DiffuseMap, mapUV).rgb * tex2D(u_BaseLayer, layers.xy).rgb * 2.0;
    colour = lerp(colour, tex2D(u_Detail1, layers.zw).rgb, weights.g);
    colour *= tex2D(u_Lightmap, mapUV).rgb;
    float3 deep = float3(0.05, 0.20, 0.24);
    return float4(lerp(deep, colour, clarity), 1.0);
}