#pragma once

#include <QMetaObject>

namespace quillora {

class DesktopService;
class TranscriptionQueue;

// Feeds every job event of the queue to the desktop layer for the rest of the process.
QMetaObject::Connection followQueueStatus(TranscriptionQueue& queue, DesktopService& desktop);

}  // namespace quillora
