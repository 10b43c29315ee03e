// Code before the header is not part of the program.
/*{
    "DESCRIPTION": "Every part of a generated program",
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "speed", "TYPE": "float", "DEFAULT": 0.5},
        {"NAME": "TIME", "TYPE": "float"},
        {"NAME": "flash", "TYPE": "event"}
    ],
    "PASSES": [
        {"TARGET": "bufferA", "PERSISTENT": true},
        {"TARGET": "bufferA"},
        {}
    ]
}*/
uniform float time;
varying vec2 shifted;

void main()
{
    vec4 c = texture2D(inputImage, shifted) + IMG_THIS_PIXEL(bufferA) * speed;
    gl_FragColor = flash ? vec4(1.0) : c;
}
