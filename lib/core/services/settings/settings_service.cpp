/*
 * Serves the application's settings from text rows in the database, with a memory cache in front.
 * Typed readers turn a row into a bool, number, text or optional and supply the default; they and
 * the setters meet in _getDbValue and _setDbValue, which alone touch single rows. Secrets are
 * sealed by the device crypto service before they reach a row, so the cache holds only their
 * sealed form. initWithDatabase has to come before any write; a read before it finds nothing and
 * yields the default. The macros at the end generate the accessors of the plain settings.
 */
#include "core/services/settings/settings_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <qcoro/qcorofuture.h>

#include <chrono>
#include <utility>

#include "core/database/app_database.h"
#include "core/services/llm/llm_models.h"
#include "core/services/security/device_crypto_service.h"
#include "core/services/settings/settings_exception.h"
#include "core/utils/language_mapper.h"

namespace quillora {

namespace {

// These names are the stored row names, so changing one cuts the setting off from the value
// already saved.
const QString kTranscriptionProvider = QStringLiteral("transcription_provider");
// The macro table below spells this row name out again; both must agree, because
// getWhisperLocalModelOrNull and getWhisperLocalModel read the same row.
const QString kWhisperLocalModel = QStringLiteral("whisper_local_model");
const QString kDefaultLanguage = QStringLiteral("default_language");
const QString kLlmModel = QStringLiteral("llm_model");
const QString kLlmModelStrong = QStringLiteral("llm_model_strong");
const QString kLlmModelRewrite = QStringLiteral("llm_model_rewrite");
const QString kReminderHour = QStringLiteral("task_reminder_hour");
const QString kReminderMinute = QStringLiteral("task_reminder_minute");
const QString kAgents = QStringLiteral("elevenlabs_agents_json");
const QString kLangA = QStringLiteral("translator_lang_a");
const QString kLangB = QStringLiteral("translator_lang_b");
const QString kAutoDetect = QStringLiteral("translator_auto_detect");
const QString kTranslatorConfigured = QStringLiteral("translator_configured");
const QString kApiKeyElevenLabs = QStringLiteral("api_key_elevenlabs");
const QString kApiKeyAnthropic = QStringLiteral("api_key_anthropic");
const QString kApiKeyOpenAI = QStringLiteral("api_key_openai");
const QString kApiKeyGemini = QStringLiteral("api_key_gemini");
const QString kApiKeyGroq = QStringLiteral("api_key_groq");
const QString kApiKeyFirecrawl = QStringLiteral("api_key_firecrawl");
const QString kSyncMasterKey = QStringLiteral("sync_master_key_b64");
const QString kSyncDeviceClaimed = QStringLiteral("sync_device_claimed");
const QString kDeviceId = QStringLiteral("premium_desktop_device_id");

// readBool compares with these exact, case-sensitive texts, and writeBool stores nothing else.
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
// The plain form of the agent list is "name|id;;name|id".
const QString kAgentSeparator = QStringLiteral(";;");
const QString kAgentFieldSeparator = QStringLiteral("|");

// Digits come out lowest first, hence the prepend: 71 gives 'z' (71 % 36 = 35), then '1', so "1z".
// The do-while makes zero come out as "0" and not as an empty text.
QString base36(quint64 n) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString out;
    do {
        out.prepend(QLatin1Char(digits[n % 36]));
        n /= 36;
    } while (n > 0);
    return out;
}

// Clock-derived, not random: the id only has to differ between installations made at
// different moments, and it is no secret.
QString _randomSuffix() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    quint64 n = static_cast<quint64>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    QString out;
    for (int i = 0; i < 10; ++i) {
        out.append(QLatin1Char(alphabet[n % 36]));
        // Adding 31 keeps n from running down to zero: a small n settles at 31 and repeats the
        // character '5', where plain division would end in a run of 'a'.
        n = n / 36 + 31;
    }
    return out;
}

// Qt answers an empty array when the system offers no machine id; _generateStableDeviceId then
// falls back to the clock.
QString defaultMachineId() { return QString::fromUtf8(QSysInfo::machineUniqueId()); }

}  // namespace

// An empty source is replaced by the real one, so callers can pass their own for either. Neither
// is called here: the crypto service is fetched at the first secret, the machine id when a device
// id has to be made.
SettingsService::SettingsService(CryptoSource crypto, MachineIdSource machineId)
    : cryptoSource_(crypto ? std::move(crypto) : CryptoSource(&DeviceCryptoService::getInstance)),
      machineId_(machineId ? std::move(machineId) : MachineIdSource(defaultMachineId)) {}

SettingsService::~SettingsService() = default;

SettingsService& SettingsService::instance() {
    // Built on the first call and kept until the program ends. It starts without a database, so
    // initWithDatabase must still be called on it.
    static SettingsService service;
    return service;
}

QCoro::Task<void> SettingsService::initWithDatabase(AppDatabase& database) {
    // Borrowed, not owned: the database must outlive every later use of this service. It is
    // attached before the load, so if the load throws, rows can still be read one by one.
    database_ = &database;
    // Older builds kept nothing in the platform's secure store on this platform, so the
    // one-time legacy move has nothing to take; the flag keeps it to one run.
    migrated_ = true;
    cache_ = co_await database.getAllSettings();
}

// ---- Row access ----------------------------------------------------------------------

QCoro::Task<std::optional<QString>> SettingsService::_getDbValue(QString key) {
    // Only rows that exist are cached. A key with no row is looked up in the database on each
    // read.
    if (cache_ && cache_->contains(key)) co_return cache_->value(key);
    // Before the database is attached every uncached key counts as unset, which makes the typed
    // readers answer their defaults.
    if (!database_) co_return std::nullopt;
    // Counts the writes to this key so far, zero when there were none. If it stands at 3 here and
    // a write raises it to 4 during the read, the value found is returned to this caller but not
    // cached, so it cannot cover the newer one.
    const quint64 writesBefore = writes_.value(key);
    const std::optional<QString> value = co_await database_->getSetting(key);
    // A write made while this read was under way is newer than what the read found.
    if (value && writes_.value(key) == writesBefore) {
        if (!cache_) cache_.emplace();
        cache_->insert(key, *value);
    }
    co_return value;
}

// Saves one row, cache first and database second. An empty value deletes the row, so for every
// setter built on this, writing an empty text means going back to unset.
QCoro::Task<void> SettingsService::_setDbValue(QString key, QString value) {
    // Accepting a write that can never be saved would lose it silently.
    if (!database_)
        throw SettingsException(QStringLiteral("Cannot save the setting \"%1\": the settings store is not "
                                               "connected to the database yet")
                                    .arg(key)
                                    .toStdString());
    // Reads from here on see the new value, also while the store is still writing it: a
    // switch read back right after it was flipped must not show its old position.
    const quint64 write = ++writes_[key];
    if (!cache_) cache_.emplace();
    // Kept for the rollback; nothing here means the key was not cached, and the rollback then
    // removes it again.
    const std::optional<QString> before = cache_->contains(key) ? std::optional<QString>(cache_->value(key)) : std::nullopt;
    if (value.isEmpty()) cache_->remove(key);
    else cache_->insert(key, value);
    // The count taken above decides who may roll back. If write 1 fails after write 2 to the same
    // key has begun, the count is 2, not 1, and the cache keeps the value of write 2.
    try {
        if (!value.isEmpty()) co_await database_->setSetting(key, value);
        else co_await database_->deleteSetting(key);
    } catch (...) {
        // The store kept what it had, and so does the cache, unless a later write took over.
        if (writes_.value(key) == write) {
            if (before) cache_->insert(key, *before);
            else cache_->remove(key);
        }
        // The caller has to learn that nothing was saved; the cache repair alone would hide it.
        throw;
    }
}

// The rules differ in how they treat a missing row and unexpected text. With no row, offUnlessTrue
// gives false and the other two give true. With the text "yes", onUnlessFalse gives true and the
// other two give false.
QCoro::Task<bool> SettingsService::readBool(QString key, BoolRule rule) {
    const std::optional<QString> value = co_await _getDbValue(key);
    switch (rule) {
    case BoolRule::offUnlessTrue: co_return value == kTrue;
    case BoolRule::onUnlessFalse: co_return value != kFalse;
    case BoolRule::onWhenUnset: co_return !value || *value == kTrue;
    }
    // Reached only by a value outside the three rules.
    co_return false;
}

QCoro::Task<void> SettingsService::writeBool(QString key, bool value) {
    co_await _setDbValue(key, value ? kTrue : kFalse);
}

// A missing row and text that is not a whole number both give the default: "15" reads as 15, "15
// min" as `defaultValue`. The range is not checked, so a negative number comes back as stored.
QCoro::Task<int> SettingsService::readInt(QString key, int defaultValue) {
    const std::optional<QString> value = co_await _getDbValue(key);
    if (!value) co_return defaultValue;
    bool ok = false;
    const int parsed = value->toInt(&ok);
    co_return ok ? parsed : defaultValue;
}

// Zero is stored as "0", not as an empty text, so it stays distinct from unset.
QCoro::Task<void> SettingsService::writeInt(QString key, int value) { co_await _setDbValue(key, QString::number(value)); }

// The default stands in for a missing row. A row that holds an empty text counts as missing only
// with `emptyIsUnset`; otherwise the empty text itself is returned.
QCoro::Task<QString> SettingsService::readText(QString key, QString defaultValue, bool emptyIsUnset) {
    const std::optional<QString> value = co_await readOptionalText(key, emptyIsUnset);
    co_return value ? *value : defaultValue;
}

QCoro::Task<std::optional<QString>> SettingsService::readOptionalText(QString key, bool emptyIsUnset) {
    std::optional<QString> value = co_await _getDbValue(key);
    if (emptyIsUnset && value && value->isEmpty()) co_return std::nullopt;
    co_return value;
}

// A stored model id may have been retired since it was saved, so it is replaced on the way out.
// The row itself is not rewritten and the replacement happens again on each read.
QCoro::Task<std::optional<QString>> SettingsService::readModelId(QString key) {
    const std::optional<QString> value = co_await _getDbValue(key);
    if (!value) co_return std::nullopt;
    co_return LLMModels::replaceRetired(*value);
}

// ---- Secrets -------------------------------------------------------------------------

QCoro::Task<std::shared_ptr<DeviceCryptoService>> SettingsService::crypto() {
    // Fetched on first need and kept. If the source throws, nothing is kept and the next secret
    // tries again.
    if (!crypto_) crypto_ = co_await cryptoSource_();
    // QCoro's promise moves from a non-const lvalue: a plain crypto_ would empty the cache.
    co_return std::as_const(crypto_);
}

// Answers nothing both for a missing row and for one that does not decrypt; unreadableApiKeys is
// the method that tells the two apart.
QCoro::Task<std::optional<QString>> SettingsService::_getApiKey(QString key) {
    const std::optional<QString> stored = co_await _getDbValue(key);
    if (!stored) co_return std::nullopt;
    const auto service = co_await crypto();
    co_return service->decryptValue(*stored);
}

QCoro::Task<void> SettingsService::_setApiKey(QString key, QString value) {
    // Clearing a key needs no encryption, so it works even when the crypto service cannot be had.
    if (value.isEmpty()) {
        co_await _setDbValue(key, QString());
        co_return;
    }
    const auto service = co_await crypto();
    const std::optional<QString> sealed = service->encryptValue(value);
    // Stops before the row is touched: the plain key is never stored in place of a sealed one, and
    // the previous key stays in force.
    if (!sealed) throw SettingsException(("Encryption failed for API key: " + key).toStdString());
    co_await _setDbValue(key, *sealed);
}

// A stored key that cannot be decrypted counts as absent, as does one that decrypts to an empty
// text.
QCoro::Task<bool> SettingsService::hasKey(QString key) {
    const std::optional<QString> value = co_await _getApiKey(key);
    co_return (value && !value->isEmpty());
}

// These accessors are not coroutines themselves; they pass on the task of _getApiKey or _setApiKey
// and differ only in the row they name.
QCoro::Task<std::optional<QString>> SettingsService::getElevenLabsApiKey() { return _getApiKey(kApiKeyElevenLabs); }
QCoro::Task<void> SettingsService::setElevenLabsApiKey(QString key) { return _setApiKey(kApiKeyElevenLabs, key); }
QCoro::Task<std::optional<QString>> SettingsService::getAnthropicApiKey() { return _getApiKey(kApiKeyAnthropic); }
QCoro::Task<void> SettingsService::setAnthropicApiKey(QString key) { return _setApiKey(kApiKeyAnthropic, key); }
QCoro::Task<std::optional<QString>> SettingsService::getOpenAIApiKey() { return _getApiKey(kApiKeyOpenAI); }
QCoro::Task<void> SettingsService::setOpenAIApiKey(QString key) { return _setApiKey(kApiKeyOpenAI, key); }
QCoro::Task<std::optional<QString>> SettingsService::getGeminiApiKey() { return _getApiKey(kApiKeyGemini); }
QCoro::Task<void> SettingsService::setGeminiApiKey(QString key) { return _setApiKey(kApiKeyGemini, key); }
QCoro::Task<std::optional<QString>> SettingsService::getGroqApiKey() { return _getApiKey(kApiKeyGroq); }
QCoro::Task<void> SettingsService::setGroqApiKey(QString key) { return _setApiKey(kApiKeyGroq, key); }
QCoro::Task<std::optional<QString>> SettingsService::getFirecrawlApiKey() { return _getApiKey(kApiKeyFirecrawl); }
QCoro::Task<void> SettingsService::setFirecrawlApiKey(QString key) { return _setApiKey(kApiKeyFirecrawl, key); }
// Sealed like the API keys, but not one of them: clearAll and unreadableApiKeys both leave this
// row alone.
QCoro::Task<std::optional<QString>> SettingsService::getSyncMasterKey() { return _getApiKey(kSyncMasterKey); }
QCoro::Task<void> SettingsService::setSyncMasterKey(QString keyBase64) { return _setApiKey(kSyncMasterKey, keyBase64); }
// A plain flag, stored unsealed; a missing row means not claimed.
QCoro::Task<bool> SettingsService::getSyncDeviceClaimed() { return readBool(kSyncDeviceClaimed, BoolRule::offUnlessTrue); }
QCoro::Task<void> SettingsService::setSyncDeviceClaimed(bool claimed) { return writeBool(kSyncDeviceClaimed, claimed); }

// Clears the six API keys and nothing else: the sync master key, the device id and the ordinary
// settings stay. The rows go one at a time, so a failing delete throws and leaves the keys after
// it in place.
QCoro::Task<void> SettingsService::clearAll() {
    for (const QString& key :
         {kApiKeyElevenLabs, kApiKeyAnthropic, kApiKeyOpenAI, kApiKeyGemini, kApiKeyGroq, kApiKeyFirecrawl})
        co_await _setDbValue(key, QString());
}

// Returns the row names, not the values, of API keys that are stored but do not decrypt on this
// device. To _getApiKey's callers such a key looks the same as one never entered.
QCoro::Task<QStringList> SettingsService::unreadableApiKeys() {
    QStringList unreadable;
    for (const QString& key :
         {kApiKeyElevenLabs, kApiKeyAnthropic, kApiKeyOpenAI, kApiKeyGemini, kApiKeyGroq, kApiKeyFirecrawl}) {
        const std::optional<QString> stored = co_await _getDbValue(key);
        if (!stored || stored->isEmpty()) continue;
        // Fetched only once a stored key turns up, so an installation without keys never asks for
        // the crypto service.
        const auto service = co_await crypto();
        if (!service->decryptValue(*stored)) unreadable << key;
    }
    co_return unreadable;
}

// ---- Device id -----------------------------------------------------------------------

QCoro::Task<QString> SettingsService::getDesktopDeviceId() {
    // The stored id wins over everything else. Only when the row is missing or empty is an id
    // made, and it is returned only after it has been saved; a failed save reaches the caller.
    auto reading = _getDbValue(kDeviceId);
    const std::optional<QString> stored = co_await reading;
    if (stored && !stored->isEmpty()) co_return *stored;
    // Made once in memory, so callers that overlap (or retry after a failed write) store
    // and get the same id; writing it twice writes the same value.
    if (madeDeviceId_.isEmpty()) madeDeviceId_ = _generateStableDeviceId();
    const QString id = madeDeviceId_;
    auto writing = _setDbValue(kDeviceId, id);
    co_await writing;
    co_return id;
}

// Prefers an id derived from the machine, which comes out the same again if the row is ever lost.
// The clock-based fallback cannot be repeated and lasts only through the saved row.
QString SettingsService::_generateStableDeviceId() const {
    try {
        // The source may be one passed to the constructor and may throw; a standard exception is
        // logged and leads to the fallback, just as an empty machine id does.
        const QString machineId = machineId_();
        if (!machineId.isEmpty()) {
            const QByteArray digest = QCryptographicHash::hash(machineId.toUtf8(), QCryptographicHash::Sha256).toHex();
            // The first 24 hex digits carry 96 bits of the hash, which is plenty to tell machines
            // apart, and the machine id itself is not stored. With the prefix the id is 27
            // characters long.
            return QStringLiteral("hw-") + QString::fromLatin1(digest.left(24));
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("[DEVICE_ID] hardware fingerprint failed, falling back: ") +
                                  QString::fromUtf8(e.what());
    }
    // Milliseconds in base 36, a dash and ten characters from the microsecond clock. It never
    // starts with "hw-", since the time part is longer than two characters.
    return base36(static_cast<quint64>(QDateTime::currentMSecsSinceEpoch())) + QLatin1Char('-') + _randomSuffix();
}

// ---- Readiness -----------------------------------------------------------------------

QCoro::Task<bool> SettingsService::hasRequiredApiKeys() {
    const TranscriptionProvider provider = co_await getTranscriptionProvider();
    // Holds the row name of the key the provider needs, and stays empty for a provider that needs
    // none.
    QString key;
    if (provider == TranscriptionProvider::openai) key = kApiKeyOpenAI;
    if (provider == TranscriptionProvider::elevenlabs) key = kApiKeyElevenLabs;
    if (provider == TranscriptionProvider::groq) key = kApiKeyGroq;
    if (key.isEmpty()) co_return true;  // local engines and "none" need no key
    const bool present = co_await hasKey(key);
    co_return present;
}

// Whether transcription could start with the current choice. `modelCheck` is supplied by the
// caller and is asked only for the local Whisper engine; every other provider is judged by
// hasRequiredApiKeys, which answers true for those without a key.
QCoro::Task<bool> SettingsService::isTranscriptionConfigured(ModelCheck modelCheck) {
    const TranscriptionProvider provider = co_await getTranscriptionProvider();
    if (provider != TranscriptionProvider::whisperLocal) {
        const bool ready = co_await hasRequiredApiKeys();
        co_return ready;
    }
    // With no model chosen this is "base", so the check always gets a model name from an untouched
    // installation too.
    const QString model = co_await getWhisperLocalModel();
    const bool available = co_await modelCheck(model);
    co_return available;
}

// ---- Snapshot ------------------------------------------------------------------------

QCoro::Task<SettingsSnapshot> SettingsService::loadSnapshot() {
    // Every read starts before the first is awaited; a failing one fails the snapshot.
    auto elevenLabs = getElevenLabsApiKey();
    auto anthropic = getAnthropicApiKey();
    auto openAI = getOpenAIApiKey();
    auto gemini = getGeminiApiKey();
    auto groq = getGroqApiKey();
    auto firecrawl = getFirecrawlApiKey();
    auto provider = getTranscriptionProvider();
    auto autoTranscribe = getAutoTranscribe();
    auto language = getDefaultLanguage();
    auto whisperModel = getWhisperLocalModel();
    auto groqModel = getGroqModel();
    auto maxMinutes = getAutoTranscribeMaxMinutes();
    auto filterBrackets = getFilterBracketedText();
    auto wifiOnly = getWifiOnlyDownload();
    auto appLanguage = getAppLanguage();
    auto deleteAudioOnMerge = getDeleteAudioOnMerge();
    auto protectMinutes = getAutoDeleteProtectMinutes();
    auto audioHours = getAutoDeleteAudioHours();
    auto llmProvider = getLlmProvider();
    auto llmModel = getLlmModel();
    auto llmModelStrong = getLlmModelStrong();
    auto llmModelRewrite = getLlmModelRewrite();
    auto autoTitle = getAutoGenerateTitle();
    auto autoSummarize = getAutoSummarize();
    auto autoTagging = getAutoTagging();
    auto copyAfter = getCopyToClipboardAfterTranscription();
    auto summaryFirst = getSummaryFirst();
    auto globalSearch = getGlobalSearch();
    auto globalTagFilter = getGlobalTagFilter();
    auto bubble = getFloatingBubbleEnabled();
    auto reminders = getTaskRemindersEnabled();
    auto reminderTime = getTaskReminderTime();
    auto trashHours = getTrashRetentionHours();

    // The tasks are already running, so awaiting them in turn does not make the reads wait for
    // each other. A setting added to the snapshot needs both its start above and its await here.
    SettingsSnapshot s;
    s.elevenLabsApiKey = co_await std::move(elevenLabs);
    s.anthropicApiKey = co_await std::move(anthropic);
    s.openAIApiKey = co_await std::move(openAI);
    s.geminiApiKey = co_await std::move(gemini);
    s.groqApiKey = co_await std::move(groq);
    s.firecrawlApiKey = co_await std::move(firecrawl);
    s.transcriptionProvider = co_await std::move(provider);
    s.autoTranscribe = co_await std::move(autoTranscribe);
    s.transcriptionLanguage = co_await std::move(language);
    s.whisperLocalModel = co_await std::move(whisperModel);
    s.groqModel = co_await std::move(groqModel);
    s.autoTranscribeMaxMinutes = co_await std::move(maxMinutes);
    s.filterBracketedText = co_await std::move(filterBrackets);
    s.wifiOnlyDownload = co_await std::move(wifiOnly);
    s.appLanguage = co_await std::move(appLanguage);
    s.deleteAudioOnMerge = co_await std::move(deleteAudioOnMerge);
    s.autoDeleteProtectMinutes = co_await std::move(protectMinutes);
    s.autoDeleteAudioHours = co_await std::move(audioHours);
    s.llmProvider = co_await std::move(llmProvider);
    s.llmModel = co_await std::move(llmModel);
    s.llmModelStrong = co_await std::move(llmModelStrong);
    s.llmModelRewrite = co_await std::move(llmModelRewrite);
    s.autoGenerateTitle = co_await std::move(autoTitle);
    s.autoSummarize = co_await std::move(autoSummarize);
    s.autoTagging = co_await std::move(autoTagging);
    s.copyToClipboardAfterTranscription = co_await std::move(copyAfter);
    s.summaryFirst = co_await std::move(summaryFirst);
    s.globalSearch = co_await std::move(globalSearch);
    s.globalTagFilter = co_await std::move(globalTagFilter);
    s.floatingBubbleEnabled = co_await std::move(bubble);
    s.taskRemindersEnabled = co_await std::move(reminders);
    s.taskReminderTime = co_await std::move(reminderTime);
    s.trashRetentionHours = co_await std::move(trashHours);
    co_return s;
}

// ---- Bracket filter ------------------------------------------------------------------

QString SettingsService::filterBracketedText(const QString& text) {
    // Each group ends at the first closing sign, and may span lines. "Hi (laughs) [music] all"
    // becomes "Hi all", while the nested "(a (b) c)" leaves "c)". A sign that is never closed
    // stays in the text.
    static const QRegularExpression parentheses(QStringLiteral("\\([^)]*\\)"));
    static const QRegularExpression brackets(QStringLiteral("\\[[^\\]]*\\]"));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QString out = text;
    out.remove(parentheses);
    out.remove(brackets);
    // Taking a group out leaves the spaces from both sides of it. Line breaks count as white space
    // here, so the result is a single line.
    out.replace(whiteSpace, QStringLiteral(" "));
    // A group at either end leaves a space behind; text made only of groups ends up empty.
    return out.trimmed();
}

// ---- Values built over several keys --------------------------------------------------

QCoro::Task<QString> SettingsService::getDefaultLanguage() {
    // Unset, empty and any spelling of "auto" all answer "auto". Everything else is lowered and
    // mapped to its ISO 639-1 form on reading, because the setter stores the language just as it
    // is given.
    const QString stored = (co_await readOptionalText(kDefaultLanguage)).value_or(QStringLiteral("auto"));
    if (stored.isEmpty()) co_return QStringLiteral("auto");
    const QString lower = stored.toLower();
    if (lower == QLatin1String("auto")) co_return lower;
    co_return LanguageMapper::toIso1(lower);
}

QCoro::Task<void> SettingsService::setDefaultLanguage(QString language) { co_await _setDbValue(kDefaultLanguage, language); }

// A stored name that is not recognised is treated like a missing row, so the answer is always a
// valid provider, at worst the local Whisper engine.
QCoro::Task<TranscriptionProvider> SettingsService::getTranscriptionProvider() {
    const std::optional<QString> stored = co_await _getDbValue(kTranscriptionProvider);
    if (!stored) co_return TranscriptionProvider::whisperLocal;
    co_return transcriptionProviderFromName(*stored).value_or(TranscriptionProvider::whisperLocal);
}

QCoro::Task<void> SettingsService::setTranscriptionProvider(TranscriptionProvider provider) {
    // Stored by name, not by number, so reordering the enumeration does not change what a saved
    // row means.
    co_await _setDbValue(kTranscriptionProvider, transcriptionProviderName(provider));
}

// Lets a caller tell "no model chosen yet" from a chosen one, where getWhisperLocalModel would
// answer "base" for both.
QCoro::Task<std::optional<QString>> SettingsService::getWhisperLocalModelOrNull() {
    return readOptionalText(kWhisperLocalModel);
}

QCoro::Task<TimeOfDay> SettingsService::getTaskReminderTime() {
    // Hour and minute are separate rows with separate defaults: nothing stored gives 9:00, and an
    // hour of 14 alone gives 14:00. Neither is checked against the range of a clock.
    const int hour = co_await readInt(kReminderHour, 9);
    const int minute = co_await readInt(kReminderMinute, 0);
    co_return TimeOfDay{hour, minute};
}

QCoro::Task<void> SettingsService::setTaskReminderTime(int hour, int minute) {
    // The hour goes first; if saving it throws, the minute is not touched.
    co_await writeInt(kReminderHour, hour);
    co_await writeInt(kReminderMinute, minute);
}

namespace {

// Both stored forms are read into this one shape, so callers cannot tell which form was used.
QVariantMap agentOf(const QString& name, const QString& id) {
    return QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("id"), id}};
}

// A name or id holding a separator cannot go into the plain form; such lists are kept as
// a JSON array of {"name", "id"} objects instead, which the reader tells apart.
bool fitsPlainAgentForm(const QList<QVariantMap>& agents) {
    // A single ';' is refused as well as the pair: an id "x;" followed by ";;" would be split one
    // character too early and lose its end. A leading '[' is refused because it marks the JSON
    // form.
    for (const QVariantMap& agent : agents)
        for (const QString& field : {agent.value(QStringLiteral("name")).toString(), agent.value(QStringLiteral("id")).toString()})
            if (field.contains(kAgentFieldSeparator) || field.contains(QLatin1Char(';')) || field.startsWith(QLatin1Char('[')))
                return false;
    return true;
}

// No result means the text is not in the JSON form and should be read as the plain one. An empty
// list is a real answer: JSON that holds no agent with an id.
std::optional<QList<QVariantMap>> agentsFromJson(const QString& stored) {
    if (!stored.startsWith(QLatin1Char('['))) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<QVariantMap> agents;
    for (const QJsonValue& value : document.array()) {
        // One element that is not an object disqualifies the whole text, not just that element.
        if (!value.isObject()) return std::nullopt;
        const QString id = value[QStringLiteral("id")].toString();
        // An agent without an id is dropped, as the plain form's reader does.
        if (!id.isEmpty()) agents.append(agentOf(value[QStringLiteral("name")].toString(), id));
    }
    return agents;
}

}  // namespace

QCoro::Task<QList<QVariantMap>> SettingsService::getElevenLabsAgents() {
    const QString stored = (co_await _getDbValue(kAgents)).value_or(QString());
    QList<QVariantMap> agents;
    if (stored.isEmpty()) co_return agents;
    // JSON is tried first; text that merely begins with '[' and does not parse still gets read as
    // the plain form.
    if (auto fromJson = agentsFromJson(stored)) co_return *fromJson;
    // "Desk|a1;;Home|b2" yields Desk with id a1 and Home with id b2. An item without '|' or with
    // nothing after it is skipped, and fields past the second are ignored.
    for (const QString& item : stored.split(kAgentSeparator)) {
        const QStringList parts = item.split(kAgentFieldSeparator);
        const QString id = parts.size() > 1 ? parts.at(1) : QString();
        if (id.isEmpty()) continue;
        agents.append(agentOf(parts.at(0), id));
    }
    co_return agents;
}

// Writes the plain form whenever the names and ids allow it, and JSON otherwise. The new list
// replaces the old one entirely.
QCoro::Task<void> SettingsService::setElevenLabsAgents(QList<QVariantMap> agents) {
    if (!fitsPlainAgentForm(agents)) {
        QJsonArray array;
        for (const QVariantMap& agent : agents)
            array.append(QJsonObject{{QStringLiteral("name"), agent.value(QStringLiteral("name")).toString()},
                                     {QStringLiteral("id"), agent.value(QStringLiteral("id")).toString()}});
        // A JSON array starts with '[', which is how agentsFromJson recognises it.
        co_await _setDbValue(kAgents, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
        co_return;
    }
    QStringList items;
    for (const QVariantMap& agent : agents)
        items.append(agent.value(QStringLiteral("name")).toString() + kAgentFieldSeparator +
                     agent.value(QStringLiteral("id")).toString());
    // An empty list joins to an empty text, which deletes the row.
    co_await _setDbValue(kAgents, items.join(kAgentSeparator));
}

QCoro::Task<TranslatorPair> SettingsService::getTranslatorPair() {
    // Three separate rows, each with its own default, so an untouched installation gets "sk" and
    // "en" without automatic detection.
    TranslatorPair pair;
    pair.autoDetect = co_await readBool(kAutoDetect, BoolRule::offUnlessTrue);
    pair.langA = co_await readText(kLangA, QStringLiteral("sk"));
    pair.langB = co_await readText(kLangB, QStringLiteral("en"));
    co_return pair;
}

QCoro::Task<void> SettingsService::setTranslatorPair(QString langA, QString langB, bool autoDetect) {
    co_await _setDbValue(kLangA, langA);
    co_await _setDbValue(kLangB, langB);
    co_await writeBool(kAutoDetect, autoDetect);
    // Written last, so the pair counts as configured only after all three of its values were
    // saved.
    co_await _setDbValue(kTranslatorConfigured, kTrue);
}

// Needed because getTranslatorPair always answers a pair; only this flag shows that somebody chose
// it.
QCoro::Task<bool> SettingsService::isTranslatorConfigured() {
    return readBool(kTranslatorConfigured, BoolRule::offUnlessTrue);
}

// An empty id or label deletes its row, and the matching getter then answers nothing. The row
// names must stay equal to those in the getters generated below.
QCoro::Task<void> SettingsService::setAudioInputDevice(QString id, QString label) {
    co_await _setDbValue(QStringLiteral("audio_input_device_id"), id);
    co_await _setDbValue(QStringLiteral("audio_input_device_label"), label);
}

QCoro::Task<void> SettingsService::setAudioOutputDevice(QString id, QString label) {
    co_await _setDbValue(QStringLiteral("audio_output_device_id"), id);
    co_await _setDbValue(QStringLiteral("audio_output_device_label"), label);
}

// Reads any row by its name, with unset meaning off. For a setting whose own getter uses another
// rule the answers differ: with no "auto_transcribe" row this gives false and getAutoTranscribe
// gives true.
QCoro::Task<bool> SettingsService::getBoolSetting(QString key) { return readBool(key, BoolRule::offUnlessTrue); }
QCoro::Task<void> SettingsService::setBoolSetting(QString key, bool value) { return writeBool(key, value); }

QCoro::Task<std::optional<QString>> SettingsService::getLlmModel() { return readModelId(kLlmModel); }
QCoro::Task<void> SettingsService::setLlmModel(QString model) { return _setDbValue(kLlmModel, model); }
// An unset strong or rewrite model is answered as nothing; there is no falling back to the general
// model here.
QCoro::Task<std::optional<QString>> SettingsService::getLlmModelStrong() { return readModelId(kLlmModelStrong); }
QCoro::Task<void> SettingsService::setLlmModelStrong(QString model) { return _setDbValue(kLlmModelStrong, model); }
QCoro::Task<std::optional<QString>> SettingsService::getLlmModelRewrite() { return readModelId(kLlmModelRewrite); }
QCoro::Task<void> SettingsService::setLlmModelRewrite(QString model) { return _setDbValue(kLlmModelRewrite, model); }

// ---- Plain keys ----------------------------------------------------------------------

#define QUILLORA_BOOL_SETTING(Name, key, rule)                                                        \
    QCoro::Task<bool> SettingsService::get##Name() { return readBool(QStringLiteral(key), rule); } \
    QCoro::Task<void> SettingsService::set##Name(bool value) { return writeBool(QStringLiteral(key), value); }
// For flags without a setter of their own; setBoolSetting can write such a row by its name.
#define QUILLORA_BOOL_GETTER(Name, key, rule) \
    QCoro::Task<bool> SettingsService::get##Name() { return readBool(QStringLiteral(key), rule); }
// Key and default are pasted into the generated code; the key must be a string literal because
// QStringLiteral accepts nothing else.
#define QUILLORA_INT_SETTING(Name, key, defaultValue)                                                              \
    QCoro::Task<int> SettingsService::get##Name() { return readInt(QStringLiteral(key), defaultValue); }        \
    QCoro::Task<void> SettingsService::set##Name(int value) { return writeInt(QStringLiteral(key), value); }
// Writing an empty text deletes the row, so the getter answers the default again: after
// setGroqModel with an empty text, getGroqModel gives "whisper-large-v3".
#define QUILLORA_TEXT_SETTING(Name, key, defaultValue, emptyIsUnset)                                    \
    QCoro::Task<QString> SettingsService::get##Name() {                                                  \
        return readText(QStringLiteral(key), QStringLiteral(defaultValue), emptyIsUnset);               \
    }                                                                                                    \
    QCoro::Task<void> SettingsService::set##Name(QString value) { return _setDbValue(QStringLiteral(key), value); }
// Has no default: the getter answers nothing for a missing row, and the caller decides what that
// means.
#define QUILLORA_OPTIONAL_TEXT_SETTING(Name, key, emptyIsUnset)                                         \
    QCoro::Task<std::optional<QString>> SettingsService::get##Name() {                                   \
        return readOptionalText(QStringLiteral(key), emptyIsUnset);                                     \
    }                                                                                                    \
    QCoro::Task<void> SettingsService::set##Name(QString value) { return _setDbValue(QStringLiteral(key), value); }
// Used for the audio device rows, which are written in pairs by setAudioInputDevice and
// setAudioOutputDevice.
#define QUILLORA_OPTIONAL_TEXT_GETTER(Name, key, emptyIsUnset)         \
    QCoro::Task<std::optional<QString>> SettingsService::get##Name() { \
        return readOptionalText(QStringLiteral(key), emptyIsUnset);   \
    }


// Short names for the table below. Being macros, they replace these words everywhere down to the
// end of the file, so no code below can use them as identifiers.
#define OFF BoolRule::offUnlessTrue
#define ON BoolRule::onUnlessFalse
#define ON_UNSET BoolRule::onWhenUnset

// Each line defines the accessors of one row. The quoted name is the stored one and must not
// change, while a changed default reaches every installation that has not saved a value of its
// own.
QUILLORA_TEXT_SETTING(WhisperLocalModel, "whisper_local_model", "base", false)
QUILLORA_TEXT_SETTING(GroqModel, "groq_model", "whisper-large-v3", false)
QUILLORA_TEXT_SETTING(ElevenLabsModel, "elevenlabs_model", "scribe_v2", false)
QUILLORA_BOOL_SETTING(AutoTranscribe, "auto_transcribe", ON)
QUILLORA_BOOL_SETTING(AutoTranscribeImports, "auto_transcribe_imports", OFF)
QUILLORA_INT_SETTING(AutoTranscribeMaxMinutes, "auto_transcribe_max_minutes", 15)
QUILLORA_BOOL_SETTING(FilterBracketedText, "filter_bracketed_text", ON)
QUILLORA_BOOL_SETTING(Diarize, "diarize", OFF)
QUILLORA_BOOL_SETTING(DiarizeImports, "diarize_imports", OFF)
QUILLORA_INT_SETTING(NumSpeakers, "num_speakers", 0)
QUILLORA_BOOL_SETTING(WifiOnlyDownload, "wifi_only_download", ON_UNSET)
QUILLORA_OPTIONAL_TEXT_SETTING(AppLanguage, "app_language", false)

QUILLORA_OPTIONAL_TEXT_SETTING(LlmProvider, "llm_provider", false)
QUILLORA_BOOL_SETTING(AutoGenerateTitle, "auto_generate_title", ON)
QUILLORA_BOOL_SETTING(AutoSummarize, "auto_summarize", OFF)
QUILLORA_BOOL_SETTING(AutoTagging, "auto_tagging", OFF)
QUILLORA_BOOL_SETTING(AutoAssignProject, "auto_assign_project", ON)
QUILLORA_BOOL_SETTING(AutoExtractTasks, "auto_extract_tasks", ON)
QUILLORA_BOOL_SETTING(QuickNotesAiProcessing, "quick_notes_ai_processing", OFF)
QUILLORA_BOOL_SETTING(DeleteAudioOnMerge, "delete_audio_on_merge", ON)

QUILLORA_BOOL_SETTING(QuickNotesAutoCopy, "quick_notes_auto_copy", ON)
QUILLORA_BOOL_SETTING(DesktopAutoPaste, "desktop_auto_paste", ON)
QUILLORA_BOOL_SETTING(CopyToClipboardAfterTranscription, "copy_to_clipboard_after_transcription", ON_UNSET)
QCoro::Task<QString> SettingsService::getDesktopHotkey() {
    // Written out by hand because it has a default but no setter beside it, a combination the
    // macros do not offer.
    return readText(QStringLiteral("desktop_hotkey"), QStringLiteral("caps_lock"));
}

// The defaults apply only to a missing or unreadable row: a stored 0 is returned as 0 and not as
// 24.
QUILLORA_INT_SETTING(TrashRetentionHours, "trash_retention_hours", 24)
QUILLORA_INT_SETTING(ScratchpadAutoDeleteHours, "scratchpad_auto_delete_hours", 24)
QUILLORA_INT_SETTING(AutoDeleteAudioHours, "auto_delete_audio_hours", 48)
QUILLORA_INT_SETTING(AutoDeleteProtectMinutes, "auto_delete_protect_minutes", 15)

QUILLORA_TEXT_SETTING(ExportContentType, "export_content_type", "transcript", false)
QUILLORA_BOOL_SETTING(SummaryFirst, "summary_first", OFF)
QUILLORA_BOOL_SETTING(GlobalSearch, "global_search", ON)
QUILLORA_BOOL_SETTING(GlobalTagFilter, "global_tag_filter", ON)
QUILLORA_BOOL_SETTING(FloatingBubbleEnabled, "floating_bubble_enabled", OFF)
QUILLORA_BOOL_SETTING(CompactView, "compact_view", OFF)
QUILLORA_BOOL_SETTING(NotesExpanded, "notes_expanded", OFF)

QUILLORA_BOOL_SETTING(TaskRemindersEnabled, "task_reminders_enabled", ON_UNSET)
QUILLORA_OPTIONAL_TEXT_GETTER(AudioInputDeviceId, "audio_input_device_id", true)
QUILLORA_OPTIONAL_TEXT_GETTER(AudioInputDeviceLabel, "audio_input_device_label", true)
QUILLORA_OPTIONAL_TEXT_GETTER(AudioOutputDeviceId, "audio_output_device_id", true)
QUILLORA_OPTIONAL_TEXT_GETTER(AudioOutputDeviceLabel, "audio_output_device_label", true)

QUILLORA_TEXT_SETTING(TtsProvider, "tts_provider", "auto", false)
QUILLORA_OPTIONAL_TEXT_SETTING(TtsVoiceId, "tts_voice_id", false)
QUILLORA_OPTIONAL_TEXT_SETTING(TtsVoiceLabel, "tts_voice_label", false)
QUILLORA_TEXT_SETTING(TtsModelId, "tts_model_id", "eleven_flash_v2_5", true)

namespace {
// The rows of one engine's remembered voice; only the two cloud engines have any.
std::optional<QString> rememberedVoiceKey(const QString& provider, const char* field) {
    // The engine name becomes part of a row name, so any name outside these two is turned away
    // before a row can be made from it.
    if (provider != QLatin1String("elevenlabs") && provider != QLatin1String("openai")) return std::nullopt;
    // Field "id" with engine "elevenlabs" gives "tts_voice_id_elevenlabs", a row separate from
    // "tts_voice_id", which holds the voice currently set.
    return QStringLiteral("tts_voice_%1_%2").arg(QLatin1String(field), provider);
}
}  // namespace

QCoro::Task<std::optional<QString>> SettingsService::getRememberedTtsVoiceId(QString provider) {
    const std::optional<QString> key = rememberedVoiceKey(provider, "id");
    // An engine without rows of its own is answered like one with no remembered voice, not as an
    // error.
    if (!key) co_return std::nullopt;
    co_return co_await readOptionalText(*key, true);
}

QCoro::Task<std::optional<QString>> SettingsService::getRememberedTtsVoiceLabel(QString provider) {
    const std::optional<QString> key = rememberedVoiceKey(provider, "label");
    if (!key) co_return std::nullopt;
    co_return co_await readOptionalText(*key, true);
}

QCoro::Task<void> SettingsService::rememberTtsVoice(QString provider, QString id, QString label) {
    const std::optional<QString> idKey = rememberedVoiceKey(provider, "id");
    const std::optional<QString> labelKey = rememberedVoiceKey(provider, "label");
    // For any other engine the call does nothing and reports nothing.
    if (!idKey || !labelKey) co_return;
    // A label without an id would name no voice, so an empty id clears both rows.
    const QString storedLabel = id.isEmpty() ? QString() : label;
    co_await _setDbValue(*idKey, id);
    co_await _setDbValue(*labelKey, storedLabel);
}
// Nothing in these rows is checked: a mode or an agent index comes back as stored, even when the
// list from getElevenLabsAgents has since become shorter.
QUILLORA_TEXT_SETTING(AssistantMode, "assistant_mode", "native", false)
QUILLORA_OPTIONAL_TEXT_SETTING(ElevenLabsAgentId, "elevenlabs_agent_id", false)
QUILLORA_INT_SETTING(ElevenLabsActiveAgentIndex, "elevenlabs_active_agent", 0)

QUILLORA_BOOL_SETTING(TranslatorVoiceEnabled, "translator_voice_enabled", ON)
QUILLORA_BOOL_SETTING(TranslatorAutoCopyTranslation, "translator_auto_copy_translation", OFF)

QUILLORA_BOOL_GETTER(AppLockEnabled, "app_lock_enabled", OFF)
QUILLORA_BOOL_GETTER(AppLockUseBiometric, "app_lock_use_biometric", ON_UNSET)
QUILLORA_BOOL_GETTER(CallRecordingRootMode, "call_recording_root_mode", OFF)
QUILLORA_BOOL_GETTER(AutoCallRecording, "auto_call_recording", OFF)

}  // namespace quillora
