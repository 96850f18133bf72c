#pragma once
// The page viewer that goes into every folder a recording is published to:
// the build puts it into the program folder's "cdr" folder under this name, and
// local publishing copies it from there under the published page's name.

namespace v7::common {

inline constexpr const char* kPublishedViewerFolder = "cdr";
inline constexpr const char* kPublishedViewerName = "Sorbity";

}  // namespace v7::common
