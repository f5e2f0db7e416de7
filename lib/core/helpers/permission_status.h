#pragma once

namespace quillora {

// The answer to a permission request.
enum class PermissionStatus { granted, denied };

}  // namespace quillora
