#pragma once

namespace quillora {

// A kind of network connection the device has now.
enum class ConnectionKind { wifi, mobile, ethernet, other };

}  // namespace quillora
