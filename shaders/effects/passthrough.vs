// Default vertex stage of ISF effects that ship without their own ".vs".
void main()
{
    isf_vertShaderInit();
}
