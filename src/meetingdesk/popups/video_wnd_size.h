#pragma once
// The size of a video window for a picture of one aspect kind: 0 4:3, 1 5:4,
// 2 16:9, 3 16:10. The 32 pixels are the window's title bar and level meter;
// any other kind gives the bar alone (height) or nothing (width).

int CalcVideoWndHeight(int width, int kind = 0);
int CalcVideoWndWidth(int height, int kind = 0);
