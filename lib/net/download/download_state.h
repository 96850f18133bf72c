#pragma once
// The files beside a segmented download's target: the data file (target +
// ".dwn"), which has the full size from the start and gets each byte at its
// own offset, and the state file (target + ".cfg"), a short text of LF-ended
// lines: the URL, the size, the bytes done, the segment count and one
// "position-end" line per segment.

#include <cstdint>
#include <string>
#include <vector>

#include "net/download/http_download.h"

// Splits `size` bytes into at most `limit` segments of at least 1 MiB (one
// segment below 2 MiB); the last one takes the remainder.
std::vector<DownloadSegment> PlanDownloadSegments(uint64_t size, int limit);

// The text of a state file.
std::string FormatDownloadState(const std::string& url, uint64_t size, uint64_t bytesDone,
                                const std::vector<DownloadSegment>& segments);

// Reads a state file's text back. False unless it is exactly of the form that
// FormatDownloadState writes (numbers in their shortest form, so no leading
// zeros), names `url` and `size`, and lists at least one and at most
// `segmentLimit` segments, each inside the size, none overlapping another.
// A state file with more segments than the limit allows was not written by
// this downloader as it stands, and each segment would cost a thread.
[[nodiscard]] bool ParseDownloadState(const std::string& text, const std::string& url,
                                      uint64_t size, int segmentLimit, uint64_t& bytesDone,
                                      std::vector<DownloadSegment>& segments);

// Creates the data file at its full size without writing it (a sparse file:
// the bytes read as zeros until written), creating missing folders above it.
// False, with nothing left behind, when the file system has less free space
// than the size or the file cannot be made.
[[nodiscard]] bool CreateDataFile(const std::string& path, uint64_t size);
