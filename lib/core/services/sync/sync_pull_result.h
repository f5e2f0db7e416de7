#pragma once

namespace quillora {

// What one pull step did: remote rows applied, local rows deleted because the backend
// marked them deleted, and rows that could not be applied and are kept for the next run.
struct SyncPullResult {
    int applied = 0;
    int deletedLocal = 0;
    int notApplied = 0;
};

}  // namespace quillora
