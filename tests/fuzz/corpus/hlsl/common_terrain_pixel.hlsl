
float4 u_Fog;
sampler2D u_DiffuseMap : register(s0);
sampler2D u_AlphaMap : register(s1);
sampler2D u_Lightmap : register(s2);
sampler2D u_BaseLayer : register(s3);
sampler2D u_Detail0 : register(s4);
sampler2D u_Detail1 : register(s5);
sampler2D u_Detail2 : register(s6);
sampler2D u_Detail3 : register(s7);

float4 main(in float2 mapUV : TEXCOORD0,
            in float4 layers01 : TEXCOORD1,
            in float4 layers23 : TEXCOORD2,
            in float2 layer4 : TEXCOORD3,
            in float fog : TEXCOORD4) : COLOR
{
    float4 weights = tex2D(u_AlphaMap, mapUV);
    // The base layer is a neutral detail that the colour map tints.
    float3 colour = tex2D(u_DiffuseMap, mapUV).rgb * tex2D(u_BaseLayer, layers01.xy).rgb * 2.0;
    colour = lerp(colour, tex2D(u_Detail3, layer4).rgb, weights.a);
    colour = lerp(colour, tex2D(u_Detail2, layers23.zw).rgb, weights.b);
    colour = lerp(colour, tex2D(u_Detail1, layers23.xy).rgb, weights.g);
    colour = lerp(colour, tex2D(u_Detail0, layers01.zw).rgb, weights.r);
    colour *= tex2D(u_Lightmap, mapUV).rgb * 1.15;
    return float4(lerp(u_Fog.rgb, colour, fog), 1.0);
}