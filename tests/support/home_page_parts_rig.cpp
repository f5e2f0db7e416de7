#include "support/home_page_parts_rig.h"

#include "core/services/llm/settings_service_llm_settings.h"
#include "core/services/llm_service.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora::test {

HomePagePartsRig::HomePagePartsRig(HomeTestRig& rig)
    : rig(rig), styles(rig.database.db()), exports(rig.notes, rig.projects, AppStorageDirectoryResolver::instance(), {{}, {}, {}, {}, shownErrorText}) {
    llm.listen();
    llmSettings->anthropicKey = QStringLiteral("test-key");
}

// `parts_` is the last member declared and so the first destroyed, while the server, the exports
// and the records its callbacks use still exist. Keep it last.
HomePagePartsRig::~HomePagePartsRig() = default;

HomePageParts& HomePagePartsRig::parts() {
    // Built once; later calls return the same parts. `rig.withPlayer` is read only during that
    // first build, so it has to be set before it.
    if (parts_) return *parts_;
    // Asks for the current texts on each call, so a language switched during a test is followed.
    // The written return type matters: without it the lambda would return a copy, and the
    // reference handed out would dangle.
    const std::function<const L10n&()> texts = [this]() -> const L10n& { return rig.l10n.current(); };

    HomeSelectionActions::Dependencies selection;
    selection.home = &rig.home();
    selection.notes = &rig.notes;
    selection.projects = &rig.projects;
    selection.styles = &styles;
    selection.settings = &rig.settings;
    selection.snackbars = &rig.snackbars;
    // The choice of settings is read when a model is made, not when the parts are built, so
    // `llmFromStoredSettings` can still be changed after parts().
    selection.makeLlm = [this] {
        LLMServiceOptions options;
        options.endpoints = LLMEndpoints::allAt(llm.baseUrl());
        options.defaultTimeout = std::chrono::seconds(5);
        // Finishes at once, so a test of retries does not sit through the real delays.
        options.retryWaiter = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        if (llmFromStoredSettings)
            return std::make_unique<LLMService>(std::make_shared<SettingsServiceLlmSettings>(rig.settings), options);
        return std::make_unique<LLMService>(llmSettings, options);
    };
    selection.copyText = [this](const QString& text) { copied << text; };
    selection.shareNotes = [this](QList<VoiceNote> notes, QString, L10n) -> QCoro::Task<QStringList> {
        shared << notes;
        co_return QStringList();
    };
    selection.openMoveSheet = [this] {
        ++moveSheetsOpened;
        rig.screen().openMoveSheet();
    };
    selection.texts = texts;
    selection.clock = [this] { return rig.database.now(); };
    selection.vault = &rig.vault;
    if (rig.withPlayer) selection.player = &rig.player;

    HomeNavigation::Dependencies navigation;
    navigation.home = &rig.home();
    navigation.notes = &rig.notes;
    navigation.projects = &rig.projects;
    navigation.snackbars = &rig.snackbars;
    // A refused push is not recorded: `pushes` holds only what the navigator accepted.
    navigation.push = [this](const QString& route, const QVariantMap& arguments) {
        if (pushAccepted) pushes << Push{route, arguments};
        return pushAccepted;
    };
    navigation.startRecording = [this] { ++recordingsStarted; };
    // Logs the call before giving the scripted value, so `vault.calls` shows the order in which
    // the vault was asked.
    const auto answer = [this](QString call, bool value) -> QCoro::Task<bool> {
        vault.calls << call;
        co_return value;
    };
    navigation.vault.hasCachedKey = [this, answer] { return answer(QStringLiteral("cached"), vault.cachedKey); };
    navigation.vault.biometricAvailable = [this, answer] { return answer(QStringLiteral("biometrics"), vault.biometrics); };
    navigation.vault.authenticate = [this, answer](QString) { return answer(QStringLiteral("authenticate"), vault.authenticates); };
    // Has no scripted refusal: it opens the rig's vault and answers true on every call.
    navigation.vault.unlockWithBiometric = [this, answer] {
        rig.vault.unlocked = true;
        return answer(QStringLiteral("biometricUnlock"), true);
    };
    // A wrong password is logged as well, but leaves the rig's vault as it was.
    navigation.vault.unlock = [this, answer](QString password) {
        const bool right = password == vault.password;
        if (right) rig.vault.unlocked = true;
        return answer(QStringLiteral("password"), right);
    };
    navigation.texts = texts;

    HomeProjectActions::Dependencies project;
    project.home = &rig.home();
    project.database = &rig.database.db();
    project.snackbars = &rig.snackbars;
    project.texts = texts;
    project.exports = &exports;
    project.exportContentType = []() -> QCoro::Task<QString> { co_return QStringLiteral("transcript"); };
    project.shareText = [this](QString text, QString) -> QCoro::Task<void> {
        sharedTexts << text;
        co_return;
    };
    // `parts_` is still null while this is being set up; it is looked up when the password is
    // asked for, so this must not be called before the parts are built.
    project.askVaultPassword = [this](UnencryptedCopyConsent::Prove prove) {
        return parts_->navigation().askPassword(std::move(prove));
    };
    project.provePassword = [this](QString password) -> QCoro::Task<bool> {
        // Checks the same password as the unlock above but logs another name, so a test can tell a
        // proof for an export from an unlock by navigation.
        vault.calls << QStringLiteral("prove");
        const bool right = password == vault.password;
        if (right) rig.vault.unlocked = true;
        co_return right;
    };

    // The menu's text import opens the page's own dialog, as in the program.
    HomePageParts::MenuHooks hooks;
    hooks.importText = [this] { rig.screen().importText(); };
    parts_ = std::make_unique<HomePageParts>(std::move(selection), std::move(navigation), std::move(project),
                                             std::move(hooks));
    // Passes the target picked in the page's own sheet back to the selection. The early return
    // above keeps this to one connection; a second would run each move twice.
    QObject::connect(&rig.screen(), &HomeScreenController::moveTargetChosen, &parts_->selection(),
                     &HomeSelectionActions::moveTo);
    return *parts_;
}

}  // namespace quillora::test
