/*
 * Answers a request by running one replaceable check for an input device. Nothing is remembered,
 * so a microphone plugged in later changes the next answer.
 */
#include "core/helpers/microphone_permission.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace quillora {

MicrophonePermission::MicrophonePermission(InputDeviceCheck hasInputDevice)
    : hasInputDevice_(hasInputDevice ? std::move(hasInputDevice) : InputDeviceCheck(&systemHasInputDevice)) {}

bool MicrophonePermission::systemHasInputDevice() { return !QMediaDevices::audioInputs().isEmpty(); }

QCoro::Task<PermissionStatus> MicrophonePermission::request() {
    co_return hasInputDevice_() ? PermissionStatus::granted : PermissionStatus::denied;
}

}  // namespace quillora
