
float4 u_Fog;
sampler2D u_WaterDUDV : register(s0);
sampler2D u_Reflection : register(s1);
sampler2D u_Underwater : register(s2);

float4 main(in float4 colour : COLOR0,
            in float2 uv : TEXCOORD0,
            in float4 screen : TEXCOORD1,
            in float3 toCamera : TEXCOORD2) : COLOR
{
    float2 ripple = tex2D(u_WaterDUDV, uv).rg * 2.0 - 1.0;
    ripple += tex2D(u_WaterDUDV, float2(-uv.y, uv.x) * 0.61 + float2(0.37, 0.11)).rg * 2.0 - 1.0;
    float2 offset = ripple * 0.012;

    // Texture space of the targets: row 0 is the top of the picture.
    float2 projected = screen.xy / screen.w;
    float2 target = float2(0.5 + 0.5 * projected.x, 0.5 - 0.5 * projected.y) + offset;
    target = clamp(target, 0.002, 0.998);

    float3 reflection = tex2D(u_Reflection, target).rgb;
    // Where the reflection shows its bare clear colour, show the haze instead.
    float bare = saturate((reflection.r - reflection.g - reflection.b - 0.6) * 5.0);
    reflection = lerp(reflection, u_Fog.rgb, bare);
    float4 below = tex2D(u_Underwater, target);
    float3 deep = float3(0.08, 0.27, 0.31);
    float3 refraction = lerp(deep, below.rgb, below.a) * colour.rgb;

    float3 view = normalize(toCamera);
    float3 normal = normalize(float3(ripple.x * 0.15, 1.0, ripple.y * 0.15));
    float facing = saturate(dot(view, normal));
    float fresnel = 0.25 + 0.75 * pow(1.0 - facing, 3.0);
    float3 water = lerp(refraction, reflection, fresnel);

    float3 sun = normalize(float3(1.0, 1.0, 1.0));
    float glint = pow(saturate(dot(reflect(-view, normal), sun)), 180.0);
    water += float3(1.0, 0.95, 0.8) * glint * 0.8;
    float distance = length(toCamera) * u_Fog.w;
    return float4(lerp(u_Fog.rgb, water, exp(-distance * distance)), 1.0);
}