out vec2 flipped;

void main()
{
    isf_vertShaderInit();
    flipped = vec2(1.0) - isf_FragNormCoord;
}
