/*{
    "ISFVSN": "2",
    "DESCRIPTION": "TIME, TIMEDELTA, FRAMEINDEX and DATE"
}*/

void main()
{
    bool day = DATE.x == 2026.0 && DATE.y == 12.0 && DATE.z == 17.0;
    gl_FragColor = vec4(TIME / 4.0, TIMEDELTA * 4.0, float(FRAMEINDEX) / 255.0, day ? DATE.w / 86400.0 : 0.0);
}
