// The replies of publishing to the server read as records: the user configuration
// (get_user_lumora_config) and the course and folder lists of the LMS bridge. Any bytes
// give a record within its limits and never a course without its display id.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "publishing/doc_publisher.h"
#include "publishing/lumora_config_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(v7fuzz::Text(data, size));
    player::LumoraConfigXml config;
    if (config.Load(bytes)) {
        player::ClientGroup group;
        for (size_t i = 0; i < config.GetClientGroupCount(); ++i) {
            V7_FUZZ_CHECK(config.GetClientGroup(i, group));
            V7_FUZZ_CHECK(group.number == static_cast<int>(i) + 1);
            V7_FUZZ_CHECK(!group.description.empty() || group.name.empty());
        }
        V7_FUZZ_CHECK(!config.GetClientGroup(config.GetClientGroupCount(), group));
    }
    std::vector<CourseEntry> courses;
    std::vector<FolderEntry> folders;
    (void)player::ReadLmsListReply(bytes, &courses, nullptr);
    for (const CourseEntry& course : courses)
        V7_FUZZ_CHECK(!course.DisplayID.empty() && course.DisplayID.back() != ' ');
    (void)player::ReadLmsListReply(bytes, nullptr, &folders);
    return 0;
}
