/*{
    "DESCRIPTION": "Cross-fades the outgoing sequence into the incoming one",
    "CREDIT": "Orvane",
    "CATEGORIES": ["Transition"],
    "INPUTS": [
        {"NAME": "transitionBeginImage", "TYPE": "image"},
        {"NAME": "transitionEndImage", "TYPE": "image"},
        {"NAME": "hasBeginTexture", "TYPE": "bool", "DEFAULT": false}
    ]
}*/

// Set by the render side from 0 to 1 over the transition's duration.
uniform float transitionProgress;

void main()
{
    vec4 begin = hasBeginTexture ? IMG_NORM_PIXEL(transitionBeginImage, isf_FragNormCoord) : vec4(0.0);
    gl_FragColor = mix(begin, IMG_NORM_PIXEL(transitionEndImage, isf_FragNormCoord), transitionProgress);
}
