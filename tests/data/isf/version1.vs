varying vec2 shifted;

void main()
{
    vv_vertShaderInit();
    shifted = vv_FragNormCoord * 0.5;
}
