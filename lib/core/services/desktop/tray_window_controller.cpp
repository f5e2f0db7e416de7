#include "core/services/desktop/tray_window_controller.h"

#include <exception>

#include "core/platform/method_channel.h"
#include "core/services/desktop/desktop_settings_store.h"
#include "core/services/desktop/desktop_window.h"
#include "core/utils/exception_text.h"
#include "core/services/desktop/runner_reply.h"
#include "core/utils/timer_scheduler.h"
#include "core/services/desktop/tray_hint_strings.h"
#include "core/services/desktop/tray_icon.h"
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"

namespace quillora {
namespace {

const char* iconOf(DesktopState state) {
    switch (state) {
    case DesktopState::recording: return "icon_recording.ico";
    case DesktopState::processing: return "icon_processing.ico";
    case DesktopState::ready: break;
    }
    return "icon_ready.ico";
}

QString toolTipOf(DesktopState state, bool microphoneMissing, const L10n& texts) {
    switch (state) {
    case DesktopState::recording: return texts.trayTooltipRecording();
    case DesktopState::processing: return texts.trayTooltipProcessing();
    case DesktopState::ready: break;
    }
    return microphoneMissing ? texts.trayTooltipNoMicrophone() : texts.trayTooltipReady();
}

}  // namespace

TrayWindowController::TrayWindowController(const DesktopServiceDependencies& deps,
                                           std::function<DesktopState()> dictationState, std::function<void()> quit)
    : deps_(deps), dictationState_(std::move(dictationState)), quit_(std::move(quit)) {}

TrayWindowController::~TrayWindowController() {
    guard_.end();
    if (tooltipTimer_) tooltipTimer_->cancel();
}

QCoro::Task<bool> TrayWindowController::loadSettings() {
    if (!deps_.settings) co_return true;
    // Copying and pasting are on unless switched off; the others only when switched on.
    auto read = [this](QString key, bool whenAbsent) -> QCoro::Task<bool> {
        const auto value = co_await deps_.settings->readSetting(key);
        if (!value) co_return whenAbsent;
        co_return whenAbsent ? *value != QStringLiteral("false") : *value == QStringLiteral("true");
    };
    // A settings change reloads these while the store answers; the service may be torn
    // down (the application quitting) before it does.
    const LifeToken alive = guard_.token();
    bool autoCopy = false, autoPaste = false, soundNotification = false, useLightIcons = false, tagAudioEvents = false;
    // A switch flipped in the menu while the store answered is newer than what was read:
    // read again rather than put the older positions back.
    for (quint64 flips = _flips;; flips = _flips) {
        autoCopy = co_await read(QStringLiteral("quick_notes_auto_copy"), true);
        autoPaste = co_await read(QStringLiteral("desktop_auto_paste"), true);
        soundNotification = co_await read(QStringLiteral("desktop_sound_notification"), false);
        useLightIcons = co_await read(QStringLiteral("desktop_light_icons"), false);
        tagAudioEvents = co_await read(QStringLiteral("desktop_tag_audio_events"), false);
        if (!alive) co_return false;
        if (_flips == flips) break;
    }
    _autoCopy = autoCopy;
    _autoPaste = autoPaste;
    _soundNotification = soundNotification;
    _useLightIcons = useLightIcons;
    _tagAudioEvents = tagAudioEvents;
    co_return true;
}

void TrayWindowController::setupWindow() {
    if (!deps_.window) return;
    deps_.window->configure(QStringLiteral("Quillora"), QSize(900, 700), QSize(600, 500));
    // The start shows the window once the application has filled it (never under --tray):
    // shown here, it would come up empty.
    if (deps_.startInTray) deps_.window->hide();
    _isWindowVisible = !deps_.startInTray;
    deps_.window->setCloseHandler([this] { hideWindow(); });
    // A second start of the program raises the window by itself: the menu follows the window,
    // not only the shows and hides made from here.
    deps_.window->setVisibilityHandler([this](bool visible) {
        if (visible == _isWindowVisible) return;
        _isWindowVisible = visible;
        updateMenu();
    });
}

void TrayWindowController::setupTray() {
    if (!deps_.tray) return;
    showState(DesktopState::ready);
    updateMenu();
    deps_.tray->setPrimaryClickHandler([this] { toggleWindow(); });
}

void TrayWindowController::release() {
    if (deps_.tray) {
        deps_.tray->setPrimaryClickHandler({});
        deps_.tray->destroy();
    }
    if (deps_.window) {
        deps_.window->setCloseHandler({});
        deps_.window->setVisibilityHandler({});
    }
}

QCoro::Task<void> TrayWindowController::playNotificationSound() {
    if (!_soundNotification || !deps_.hotkeys) co_return;
    EncodableValue arguments(
        EncodableMap{{EncodableValue(std::string("path")), EncodableValue(notificationSoundPath().toStdString())}});
    const auto reply = co_await deps_.hotkeys->invokeMethod(std::string("playNotificationSound"), std::move(arguments));
    if (!reply.isSuccess()) log_.debug(QStringLiteral("Notification sound failed: ") + responseText(reply));
}

QString TrayWindowController::trayIconPath(DesktopState state) const {
    return deps_.executableDir + QStringLiteral("/data/assets/desktop/") + QString::fromLatin1(iconOf(state));
}

QString TrayWindowController::notificationSoundPath() const {
    return deps_.executableDir + QStringLiteral("/data/assets/desktop/notification.wav");
}

void TrayWindowController::showStateToolTipUnlessWarning() {
    // A warning showing for a while keeps its place until its timer puts the state's text back.
    if (!tooltipTimer_ || !tooltipTimer_->isActive()) setToolTip(toolTipOf(trayState_, microphoneMissing_, texts()));
}

void TrayWindowController::setMicrophoneMissing(bool missing) {
    microphoneMissing_ = missing;
    showStateToolTipUnlessWarning();
}

void TrayWindowController::showState(DesktopState state) {
    trayState_ = state;
    if (state == DesktopState::recording) microphoneMissing_ = false;
    if (tooltipTimer_) tooltipTimer_->cancel();
    if (!deps_.tray) return;
    deps_.tray->setIcon(trayIconPath(state));
    deps_.tray->setToolTip(toolTipOf(state, microphoneMissing_, texts()));
}

void TrayWindowController::setToolTip(const QString& text) {
    if (deps_.tray) deps_.tray->setToolTip(text);
}

void TrayWindowController::resetToolTipLater(int milliseconds) {
    if (tooltipTimer_) tooltipTimer_->cancel();
    tooltipTimer_ = deps_.timers->start(milliseconds, [this] {
        setToolTip(toolTipOf(trayState_, microphoneMissing_, texts()));
    });
}

void TrayWindowController::showWindow() {
    // The runner restores and raises the window; its answer does not change our view of it.
    if (deps_.hotkeys) deps_.hotkeys->invokeMethod(std::string("showWindow"));
    else if (deps_.window) deps_.window->show();
    _isWindowVisible = true;
    updateMenu();
}

void TrayWindowController::hideWindow() {
    if (deps_.window) deps_.window->hide();
    _isWindowVisible = false;
    updateMenu();
    _maybeShowTrayHint();
}

void TrayWindowController::toggleWindow() {
    if (_isWindowVisible) hideWindow();
    else showWindow();
}

QCoro::Task<void> TrayWindowController::_maybeShowTrayHint() {
    if (_trayHintShown) co_return;
    try {
        bool shown = false;
        if (deps_.settings) {
            const std::optional<QString> stored = co_await deps_.settings->readSetting(QStringLiteral("tray_hint_shown"));
            shown = stored == std::optional<QString>("true");
        }
        if (shown) {
            _trayHintShown = true;
            co_return;
        }
        const L10n texts = this->texts();
        TrayHintStrings strings{texts.trayHintTitle(), texts.trayHintBody()};
        try {
            if (const auto& provider = trayHintLocalizationProvider()) {
                if (auto localized = provider()) strings = *localized;
            }
        } catch (...) {
            log_.debug(QStringLiteral("Tray hint texts unavailable; the catalogue's used"));
        }
        if (deps_.showNotification) co_await deps_.showNotification(strings.title, strings.body);
        co_await _storeBool(QStringLiteral("tray_hint_shown"), true);
        _trayHintShown = true;
    } catch (...) {
        log_.debug(QStringLiteral("Tray hint failed: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<void> TrayWindowController::_storeBool(QString key, bool value) {
    if (deps_.settings) co_await deps_.settings->writeSetting(key, QString::fromLatin1(boolText(value)));
}

QList<TrayMenuItem> TrayWindowController::trayMenu() const {
    using K = TrayMenuItem::Kind;
    auto* self = const_cast<TrayWindowController*>(this);
    const L10n t = texts();
    return {
        {K::normal, _isWindowVisible ? t.trayMenuHideWindow() : t.trayMenuShowWindow(), false,
         [self] { self->toggleWindow(); }},
        {K::separator, {}, false, {}},
        {K::checkBox, t.trayMenuLightIcons(), _useLightIcons, [self] { self->_toggleLightIcons(); }},
        {K::checkBox, t.trayMenuSoundNotification(), _soundNotification, [self] { self->_toggleSoundNotification(); }},
        {K::checkBox, t.trayMenuTagAudioEvents(), _tagAudioEvents, [self] { self->_toggleTagAudioEvents(); }},
        {K::checkBox, t.trayMenuCopyToClipboard(), _autoCopy, [self] { self->_toggleAutoCopy(); }},
        {K::checkBox, t.trayMenuAutoPaste(), _autoPaste, [self] { self->_toggleAutoPaste(); }},
        {K::separator, {}, false, {}},
        {K::normal, t.trayMenuImportAudio(), false, [self] { self->showWindow(); }},
        {K::normal, t.trayMenuSettings(), false, [self] { self->showWindow(); }},
        {K::separator, {}, false, {}},
        {K::normal, t.trayMenuQuit(), false, [self] { if (self->quit_) self->quit_(); }},
    };
}

void TrayWindowController::refreshTexts() {
    if (!deps_.tray) return;
    updateMenu();
    showStateToolTipUnlessWarning();
}

L10n TrayWindowController::texts() const {
    return deps_.texts ? deps_.texts() : lookupL10n(QStringLiteral("en"));
}

void TrayWindowController::updateMenu() {
    if (deps_.tray) deps_.tray->setContextMenu(trayMenu());
}

void TrayWindowController::_flipSwitch(bool& field, const QString& key) {
    ++_flips;
    field = !field;
    _storeBool(key, field);
    updateMenu();
}

void TrayWindowController::_toggleLightIcons() {
    // Every state uses the same three icon files; the switch is only kept.
    _flipSwitch(_useLightIcons, QStringLiteral("desktop_light_icons"));
    showState(dictationState_ ? dictationState_() : trayState_);
}

void TrayWindowController::_toggleSoundNotification() {
    _flipSwitch(_soundNotification, QStringLiteral("desktop_sound_notification"));
}

void TrayWindowController::_toggleTagAudioEvents() {
    _flipSwitch(_tagAudioEvents, QStringLiteral("desktop_tag_audio_events"));
}

// Pasting only ever follows a copy: switching copying off switches pasting off, and
// switching pasting on switches copying on. Both keys are stored before the settings
// screen hears of either, since what it does in turn (the tray reads the switches back)
// may run before the mirror call returns.
void TrayWindowController::_setClipboardSwitches(bool autoCopy, bool autoPaste) {
    ++_flips;
    const bool copyChanged = autoCopy != _autoCopy;
    const bool pasteChanged = autoPaste != _autoPaste;
    _autoCopy = autoCopy;
    _autoPaste = autoPaste;
    const QString copyKey = QStringLiteral("quick_notes_auto_copy");
    const QString pasteKey = QStringLiteral("desktop_auto_paste");
    if (copyChanged) _storeBool(copyKey, autoCopy);
    if (pasteChanged) _storeBool(pasteKey, autoPaste);
    // The switch pulled along goes first, so the screen never sees paste on with copy off.
    if (deps_.mirrorSetting) {
        if (autoCopy) {
            if (copyChanged) deps_.mirrorSetting(copyKey, autoCopy);
            if (pasteChanged) deps_.mirrorSetting(pasteKey, autoPaste);
        } else {
            if (pasteChanged) deps_.mirrorSetting(pasteKey, autoPaste);
            if (copyChanged) deps_.mirrorSetting(copyKey, autoCopy);
        }
    }
    updateMenu();
}

void TrayWindowController::_toggleAutoCopy() {
    const bool copy = !_autoCopy;
    _setClipboardSwitches(copy, copy && _autoPaste);
}

void TrayWindowController::_toggleAutoPaste() {
    const bool paste = !_autoPaste;
    _setClipboardSwitches(paste || _autoCopy, paste);
}

}  // namespace quillora
