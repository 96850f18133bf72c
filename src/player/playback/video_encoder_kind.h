#pragma once
// The kind of encoder that made the open recording's video, as its first sample tells
// (DetectEncoderKind): one value for the whole process, 1 until a recording's first
// video sample is read. The video iterator writes it; the application object exposes it
// and the MP4 editor reads and writes it to choose how it re-encodes.

int GetVideoEncoderKind();
void SetVideoEncoderKind(int kind);
