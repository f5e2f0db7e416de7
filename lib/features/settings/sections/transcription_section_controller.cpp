/*
 * Supplies the transcription settings with rows, chips, texts and visibility flags, worked out on
 * each read from the settings state and the current language. Choices go back through
 * `changeSetting`, and the state change that follows comes round to `refreshLocalState`, which
 * checks the local engines again and emits `changed`. Three cached flags tell whether Whisper's
 * model and library and Parakeet's install are present. A local engine that cannot run yet is held
 * in `pending_`, and `modelsChanged` stores it if it can run by then.
 */
#include "features/settings/sections/transcription_section_controller.h"

#include <QPointer>
#include <QStringList>
#include <utility>


#include "core/utils/logger.h"
#include "features/settings/controllers/settings_controller.h"
#include "l10n/l10n_scope.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {

// These ids are what the settings store and what the chips hand back, so changing one would leave
// saved choices unmatched.
const QString kGroqTurbo = QStringLiteral("whisper-large-v3-turbo");
const QString kGroqLarge = QStringLiteral("whisper-large-v3");
const QString kScribeV1 = QStringLiteral("scribe_v1");
const QString kScribeV2 = QStringLiteral("scribe_v2");
const QString kScribeRealtime = QStringLiteral("scribe_v2_realtime");

QVariantMap chip(const QString& id, const QString& label, bool selected) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}, {QStringLiteral("selected"), selected}};
}

// Decides whether the key row is shown. A provider added here also needs its case in `hasApiKey`
// and `keyRowText`; otherwise its key counts as present and its row text is empty.
bool isCloud(TranscriptionProvider p) {
    return p == TranscriptionProvider::openai || p == TranscriptionProvider::elevenlabs ||
           p == TranscriptionProvider::groq;
}

struct LanguageEntry {
    const char* code;
    // A pointer to the `L10n` method, not a text: the table is built once, while the label is
    // fetched in the language current at each call.
    QString (L10n::*label)() const;
    const char* flag;
};

// The automatic entry must stay first, because `languageEntryFor` falls back to index 0. The order
// here is also the order of the rows shown.
const LanguageEntry kLanguages[] = {
    {"auto", &L10n::transcriptionLanguageAutoOption, "🌐"}, {"sk", &L10n::languageSlovak, "🇸🇰"},
    {"en", &L10n::languageEnglish, "🇬🇧"},   {"cs", &L10n::languageCzech, "🇨🇿"},
    {"de", &L10n::languageGerman, "🇩🇪"},    {"fr", &L10n::languageFrench, "🇫🇷"},
    {"es", &L10n::languageSpanish, "🇪🇸"},   {"pt", &L10n::languagePortuguese, "🇵🇹"},
    {"it", &L10n::languageItalian, "🇮🇹"},   {"pl", &L10n::languagePolish, "🇵🇱"},
    {"hu", &L10n::languageHungarian, "🇭🇺"}, {"ru", &L10n::languageRussian, "🇷🇺"},
    {"uk", &L10n::languageUkrainian, "🇺🇦"}, {"ja", &L10n::languageJapanese, "🇯🇵"},
    {"zh", &L10n::languageChinese, "🇨🇳"},
};

// The entry of `code`, or the automatic one for a code outside the list.
const LanguageEntry& languageEntryFor(const QString& code) {
    for (const LanguageEntry& e : kLanguages)
        if (code == QLatin1String(e.code)) return e;
    return kLanguages[0];
}

}  // namespace

TranscriptionSectionController::TranscriptionSectionController(SettingsController& settings, L10nScope& l10n,
                                                               Dependencies deps, QObject* parent)
    : QObject(parent), settings_(settings), l10n_(l10n), deps_(std::move(deps)) {
    connect(&settings_, &SettingsController::stateChanged, this, &TranscriptionSectionController::refreshLocalState);
    // A reload after a sheet closed may change no value, but the files may have changed.
    connect(&settings_, &SettingsController::loadFinished, this, &TranscriptionSectionController::refreshLocalState);
    // A language change alters texts but no files, so it skips the local checks.
    connect(&l10n_, &L10nScope::languageChanged, this, &TranscriptionSectionController::changed);
    // Fills the cached flags before the first read; the signals above cover later changes only.
    refreshLocalState();
}

const L10n& TranscriptionSectionController::texts() const { return l10n_.current(); }
const SettingsState& TranscriptionSectionController::state() const { return settings_.state(); }

bool TranscriptionSectionController::hasApiKey(const SettingsState& s) {
    switch (s.selectedProvider) {
    case TranscriptionProvider::openai: return !s.openAIKey.isEmpty();
    case TranscriptionProvider::elevenlabs: return !s.elevenLabsKey.isEmpty();
    case TranscriptionProvider::groq: return !s.groqKey.isEmpty();
    // Providers that need no key count as having one.
    default: return true;
    }
}

QString TranscriptionSectionController::whisperDisplayName(const std::optional<QString>& stored) {
    // With nothing stored, the name is "base". The panel and the file check both go through here,
    // so they agree on the model.
    return stored ? *stored : QStringLiteral("base");
}

WhisperModel TranscriptionSectionController::whisperModelFor(const std::optional<QString>& stored) {
    return WhisperModels::resolve(whisperDisplayName(stored));
}

QVariantList TranscriptionSectionController::languagesFor(const QString& currentCode, const L10n& l10n) {
    // Rows are compared with this entry by address, so exactly one is current. For a code outside
    // the list that is the automatic row.
    const LanguageEntry& current = languageEntryFor(currentCode);
    QVariantList rows;
    for (const LanguageEntry& e : kLanguages)
        rows.append(QVariantMap{{QStringLiteral("code"), QString::fromLatin1(e.code)},
                                {QStringLiteral("label"), (l10n.*e.label)()},
                                {QStringLiteral("flag"), QString::fromUtf8(e.flag)},
                                {QStringLiteral("current"), &e == &current}});
    return rows;
}

QVariantList TranscriptionSectionController::providerRows() const {
    const L10n& t = texts();
    const TranscriptionProvider current = state().selectedProvider;
    struct Row {
        // The enum value is turned into its stored name below. That name is what `chooseProvider`
        // parses and what `storeProvider` looks up.
        TranscriptionProvider value;
        QString name, description, block;
    };
    // The cloud names are the same in every language.
    const QList<Row> rows{
        {TranscriptionProvider::none, t.providerNone(), t.providerNoneDesc(), QStringLiteral("none")},
        {TranscriptionProvider::groq, QStringLiteral("Groq"), t.providerGroqDesc(), QStringLiteral("cloud")},
        {TranscriptionProvider::openai, QStringLiteral("OpenAI Whisper"), t.providerOpenAIDesc(), QStringLiteral("cloud")},
        {TranscriptionProvider::elevenlabs, QStringLiteral("ElevenLabs"), t.providerElevenLabsDesc(),
         QStringLiteral("cloud")},
        {TranscriptionProvider::whisperLocal, t.whisperOfflineProvider(), t.whisperOfflineDesc(),
         QStringLiteral("offline")},
        {TranscriptionProvider::parakeetLocal, t.parakeetOfflineProvider(), t.parakeetOfflineDesc(),
         QStringLiteral("offline")},
    };
    QVariantList list;
    for (const Row& r : rows)
        list.append(QVariantMap{{QStringLiteral("value"), transcriptionProviderName(r.value)},
                                {QStringLiteral("name"), r.name},
                                {QStringLiteral("description"), r.description},
                                {QStringLiteral("block"), r.block},
                                {QStringLiteral("selected"), r.value == current}});
    return list;
}

QString TranscriptionSectionController::provider() const { return transcriptionProviderName(state().selectedProvider); }
bool TranscriptionSectionController::showKeyRow() const { return isCloud(state().selectedProvider); }
bool TranscriptionSectionController::keyPresent() const { return hasApiKey(state()); }

QString TranscriptionSectionController::keyRowText() const {
    QString label;
    switch (state().selectedProvider) {
    case TranscriptionProvider::openai: label = QStringLiteral("OpenAI Whisper"); break;
    case TranscriptionProvider::elevenlabs: label = QStringLiteral("ElevenLabs"); break;
    case TranscriptionProvider::groq: label = QStringLiteral("Groq"); break;
    default: return QString();
    }
    // Only the cloud providers get this far, so the key state refers to the provider named in the
    // label.
    return label + QStringLiteral(" — ") + (keyPresent() ? texts().apiKeyConfigured() : texts().apiKeyMissing());
}

bool TranscriptionSectionController::showGroqModels() const {
    return state().selectedProvider == TranscriptionProvider::groq;
}

QVariantList TranscriptionSectionController::groqChips() const {
    // Any stored id other than Turbo selects Large v3, so one chip is always selected.
    // `groqDescription` follows the same rule and must change with it.
    const bool turbo = state().selectedGroqModel == kGroqTurbo;
    return {chip(kGroqTurbo, QStringLiteral("Turbo"), turbo), chip(kGroqLarge, QStringLiteral("Large v3"), !turbo)};
}

QString TranscriptionSectionController::groqDescription() const {
    return state().selectedGroqModel == kGroqTurbo ? texts().groqTurboDesc() : texts().groqLargeDesc();
}

bool TranscriptionSectionController::showElevenLabsModels() const {
    return state().selectedProvider == TranscriptionProvider::elevenlabs;
}

QVariantList TranscriptionSectionController::elevenLabsChips() const {
    // Each chip is compared with its own id here, so an unknown stored id selects none of them.
    const QString& id = state().selectedElevenLabsModel;
    return {chip(kScribeV1, QStringLiteral("Scribe v1"), id == kScribeV1),
            chip(kScribeV2, QStringLiteral("Scribe v2"), id == kScribeV2),
            chip(kScribeRealtime, texts().elevenLabsRealtimeLabel(), id == kScribeRealtime)};
}

QString TranscriptionSectionController::elevenLabsDescription() const {
    const QString& id = state().selectedElevenLabsModel;
    if (id == kScribeV2) return texts().elevenLabsV2Desc();
    if (id == kScribeRealtime) return texts().elevenLabsRealtimeDesc();
    // Scribe v1 and unknown ids have no description.
    return QString();
}

bool TranscriptionSectionController::showDiarization() const {
    // Speaker options belong to Scribe v2 alone. The provider is checked too, because the model
    // choice stays stored while another provider is in use.
    return showElevenLabsModels() && state().selectedElevenLabsModel == kScribeV2;
}

bool TranscriptionSectionController::showNumSpeakers() const {
    // The count matters as soon as either recordings or imports are split by speaker.
    return showDiarization() && (state().diarize || state().diarizeImports);
}

QVariantList TranscriptionSectionController::speakerEntries() const {
    // The value 0 stands for automatic. One speaker is not offered, so the list has ten rows: 0,
    // then 2 to 10.
    QVariantList rows{QVariantMap{{QStringLiteral("value"), 0}, {QStringLiteral("label"), texts().numSpeakersAuto()}}};
    for (int n = 2; n <= 10; ++n)
        rows.append(QVariantMap{{QStringLiteral("value"), n}, {QStringLiteral("label"), QString::number(n)}});
    return rows;
}

int TranscriptionSectionController::speakerIndex() const {
    const int n = state().numSpeakers;
    if (n == 0) return 0;
    // The missing 1 shifts the rows by one: 2 speakers is row 1 and 10 is row 9. A stored 1 or 11
    // has no row and gives -1.
    return n >= 2 && n <= 10 ? n - 1 : -1;
}

bool TranscriptionSectionController::showWhisperPanel() const {
    return state().selectedProvider == TranscriptionProvider::whisperLocal;
}

QString TranscriptionSectionController::whisperModelName() const {
    return whisperDisplayName(state().selectedWhisperModel);
}

QString TranscriptionSectionController::whisperPanelNote() const {
    QStringList lines;
    // The two causes are independent, so both lines can appear, the missing model first.
    if (!whisperDownloaded_) lines << texts().whisperOfflineNotDownloaded();
    if (!whisperRuntime_) lines << texts().whisperRuntimeUnavailable();
    return lines.join(QLatin1Char('\n'));
}

bool TranscriptionSectionController::showParakeetPanel() const {
    return state().selectedProvider == TranscriptionProvider::parakeetLocal;
}

QVariantList TranscriptionSectionController::languageEntries() const {
    return languagesFor(state().selectedTranscriptionLanguage, texts());
}

QString TranscriptionSectionController::languageFlag() const {
    return QString::fromUtf8(languageEntryFor(state().selectedTranscriptionLanguage).flag);
}

QString TranscriptionSectionController::languageSubtitle() const {
    const QString& code = state().selectedTranscriptionLanguage;
    // Automatic gets a sentence of its own instead of having its label placed in the text for a
    // chosen language.
    if (code == QStringLiteral("auto")) return texts().transcriptionLanguageAutoSubtitle();
    return texts().transcriptionLanguageSet((texts().*languageEntryFor(code).label)());
}

void TranscriptionSectionController::chooseProvider(const QString& name) {
    const std::optional<TranscriptionProvider> chosen = transcriptionProviderFromName(name);
    // An unknown name changes nothing, and an engine already waiting goes on waiting.
    if (!chosen) return;
    // A new choice replaces the waiting one; otherwise a later download could switch the engine
    // back to it.
    pending_.reset();
    // The model files or the library may have changed since the last check, and the tests below
    // read the cached flags.
    refreshLocalState();
    // Without its library no model makes Whisper run: it is not made the engine, and no
    // model download is offered for it.
    if (*chosen == TranscriptionProvider::whisperLocal && !whisperRuntime_) {
        emit message(texts().whisperRuntimeUnavailable(), QStringLiteral("error"), 6000);
        return;
    }
    // A local engine that cannot run yet would fail every recording: it waits for its
    // model (Whisper) or its install (Parakeet), and the engine stays as it is till then.
    if (!canRun(*chosen)) {
        pending_ = *chosen;
        if (*chosen == TranscriptionProvider::whisperLocal)
            emit message(texts().whisperNeedsModelFirst(), QStringLiteral("info"), 4000);
    } else {
        storeProvider(name);
    }
    // Asked for in both cases: when Whisper already runs, the dialog still lets the user look at
    // its models. The Parakeet manager opens the same way.
    if (*chosen == TranscriptionProvider::whisperLocal) emit whisperDialogRequested();
    if (*chosen == TranscriptionProvider::parakeetLocal) emit parakeetManagerRequested();
}

void TranscriptionSectionController::storeProvider(const QString& name) {
    settings_.changeSetting(QStringLiteral("selectedProvider"), name);
    QString shown;
    // The name comes from the rows, so the message uses the same wording as the list, in the
    // current language.
    for (const QVariant& row : providerRows())
        if (row.toMap().value(QStringLiteral("value")).toString() == name)
            shown = row.toMap().value(QStringLiteral("name")).toString();
    emit message(texts().providerChangedTo(shown), QStringLiteral("info"), 2000);
}

void TranscriptionSectionController::chooseGroqModel(const QString& id) {
    settings_.changeSetting(QStringLiteral("selectedGroqModel"), id);
}

void TranscriptionSectionController::chooseElevenLabsModel(const QString& id) {
    settings_.changeSetting(QStringLiteral("selectedElevenLabsModel"), id);
}

void TranscriptionSectionController::chooseNumSpeakers(int count) {
    // Accepts the values that `speakerEntries` offers and silently drops others, such as 1 or 11.
    // A change to the range must be made in both, and in `speakerIndex`.
    if (count == 0 || (count >= 2 && count <= 10)) settings_.changeSetting(QStringLiteral("numSpeakers"), count);
}

void TranscriptionSectionController::chooseLanguage(const QString& code) {
    if (code.isEmpty()) return;
    settings_.changeSetting(QStringLiteral("selectedTranscriptionLanguage"), code);
}

void TranscriptionSectionController::modelsChanged() {
    // The QCoro task has already started by the time it is returned, and dropping it does not stop
    // it.
    auto settling = settleModels();
    Q_UNUSED(settling);
}

QCoro::Task<void> TranscriptionSectionController::settleModels() {
    const LifeToken alive = guard_.token();
    try {
        auto loading = settings_.loadSettings();
        co_await loading;
    } catch (...) {
        // A failed reload is reported but does not end the work: the files on disk may have
        // changed all the same, so the checks below run with the settings at hand.
        if (alive)
            emit message(texts().error(loggedErrorText(texts(), std::current_exception(), QStringLiteral("[Settings] Reloading the models"))),
                         QStringLiteral("error"), 4000);
    }
    if (!alive) co_return;
    // Must come before `canRun`, which reads the cached flags and would otherwise miss a model
    // that has just arrived.
    refreshLocalState();
    // Read after the wait, so a choice made during the reload counts. It is emptied at the same
    // time, so an engine that still cannot run is dropped and has to be chosen again.
    const std::optional<TranscriptionProvider> waiting = std::exchange(pending_, std::nullopt);
    if (!waiting) co_return;
    if (canRun(*waiting)) storeProvider(transcriptionProviderName(*waiting));
}

bool TranscriptionSectionController::canRun(TranscriptionProvider provider) const {
    switch (provider) {
    // Whisper needs both its library and a whole model file, while Parakeet has a single check.
    // Providers that are not local always pass, even without a key.
    case TranscriptionProvider::whisperLocal: return whisperRuntime_ && whisperDownloaded_;
    case TranscriptionProvider::parakeetLocal: return parakeetInstalled_;
    default: return true;
    }
}

void TranscriptionSectionController::refreshLocalState() {
    bool downloaded = false;
    // A failing path lookup or file check counts as not downloaded, so it cannot escape into the
    // signal that called this.
    try {
        if (deps_.whisperPath)
            downloaded = WhisperModels::isWholeFile(deps_.whisperPath(whisperModelFor(state().selectedWhisperModel)));
    } catch (...) {
        downloaded = false;
    }
    whisperDownloaded_ = downloaded;
    // Without a check to ask, the library is taken as present, whereas Parakeet below is taken as
    // not installed. The short-circuit keeps an unset callback from being called.
    whisperRuntime_ = !deps_.whisperRuntimeAvailable || deps_.whisperRuntimeAvailable();
    parakeetInstalled_ = deps_.parakeetInstalled && deps_.parakeetInstalled();
    // Sent even when the three flags are unchanged, because this is also how a settings change
    // reaches the properties read from `state()`.
    emit changed();
}

}  // namespace quillora
