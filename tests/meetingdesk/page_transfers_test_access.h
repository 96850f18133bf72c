#pragma once
// What the file page's transfer tests reach inside the transfers: the
// transfer objects' callbacks, called as their threads call them, and copies
// of the upload and download entries taken under their locks.

#include <mutex>
#include <vector>

#include "pages/page_transfers.h"

namespace meetingdesk {

struct PageTransfersTestAccess {
    static void OnUploadProgress(int fileId, double total, double done, double speed, void* self) {
        PageTransfers::OnUploadProgress(fileId, total, done, speed, self);
    }
    static void OnUploadResult(const UploadResult& result, void* self) {
        PageTransfers::OnUploadResult(result, self);
    }
    static std::vector<UploadEntry> Uploads(const PageTransfers& transfers) {
        std::lock_guard<std::mutex> guard(transfers.m_uploadLock);
        return transfers.m_uploads;
    }
    static std::vector<DownloadEntry> Downloads(const PageTransfers& transfers) {
        std::lock_guard<std::mutex> guard(transfers.m_downloadLock);
        return transfers.m_downloads;
    }
};

}  // namespace meetingdesk
