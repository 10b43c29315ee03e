/*{
    "DESCRIPTION": "A post-processing shader of the first version: vv_FragNormCoord and the image's rectangle",
    "INPUTS": [{"NAME": "inputImage", "TYPE": "image"}]
}*/

void main()
{
    vec2 loc = _inputImage_imgRect.xy + vv_FragNormCoord * _inputImage_imgRect.zw;
    gl_FragColor = vec4(texture2D(inputImage, loc).rgb, _inputImage_imgRect.z);
}
