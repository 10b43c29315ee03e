/*{
    "DESCRIPTION": "Wipes the incoming sequence over the outgoing one, with a soft edge",
    "CREDIT": "Orvane",
    "CATEGORIES": ["Transition"],
    "INPUTS": [
        {"NAME": "transitionBeginImage", "TYPE": "image"},
        {"NAME": "transitionEndImage", "TYPE": "image"},
        {"NAME": "hasBeginTexture", "TYPE": "bool", "DEFAULT": false},
        {"NAME": "softness", "LABEL": "Softness", "TYPE": "float", "DEFAULT": 0.1, "MIN": 0.0, "MAX": 0.5}
    ]
}*/

// Set by the render side from 0 to 1 over the transition's duration.
uniform float transitionProgress;

void main()
{
    vec4 begin = hasBeginTexture ? IMG_NORM_PIXEL(transitionBeginImage, isf_FragNormCoord) : vec4(0.0);
    vec4 end = IMG_NORM_PIXEL(transitionEndImage, isf_FragNormCoord);
    float edge = transitionProgress * (1.0 + softness);
    float t = smoothstep(edge - softness, edge, isf_FragNormCoord.x + 0.0001);
    gl_FragColor = mix(end, begin, t);
}
