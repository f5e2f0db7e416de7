#pragma once

namespace quillora {

// What one pull step did: remote rows applied, local rows deleted because the backend
// marked them deleted, and rows skipped because they were malformed.
struct SyncPullResult {
    int applied = 0;
    int deletedLocal = 0;
    int skipped = 0;
};

}  // namespace quillora
