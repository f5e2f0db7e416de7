// The first-run gate: which configurations and flags show the first-run pages.
#include "core/services/settings/settings_test_fixture.h"
#include "features/onboarding/services/onboarding_service.h"

namespace quillora::test {

namespace {

struct Configuration {
    QString whisperModel{};  // empty: no row
    QString elevenLabsKey{};
    QString openAIKey{};
    QString groqKey{};
    QString anthropicKey{};
    QString geminiKey{};
};

struct GateCase {
    const char* name;
    Configuration configuration;
    QString completedFlag;  // empty: absent
    QString skippedFlag;
    OnboardingStatus expectedStatus;
    bool expectedDatabaseEmpty;
};

class OnboardingServiceTest : public SettingsTest {
protected:
    OnboardingService service{*settings, preferences};

    void configure(const Configuration& c) {
        if (!c.whisperModel.isEmpty()) awaitTask(settings->setWhisperLocalModel(c.whisperModel));
        awaitTask(settings->setElevenLabsApiKey(c.elevenLabsKey));
        awaitTask(settings->setOpenAIApiKey(c.openAIKey));
        awaitTask(settings->setGroqApiKey(c.groqKey));
        awaitTask(settings->setAnthropicApiKey(c.anthropicKey));
        awaitTask(settings->setGeminiApiKey(c.geminiKey));
    }
    void putFlag(const QString& key, const QString& value) {
        if (value.isEmpty()) {
            preferences->values.remove(key);
        } else {
            preferences->values.insert(key, value);
        }
    }
};

const QList<GateCase>& gateCases() {
    static const QList<GateCase> cases = {
        {"nothing configured", {}, "", "", OnboardingStatus::needsOnboarding, true},
        {"only an Anthropic key", {.anthropicKey = "sk-ant-1"}, "", "", OnboardingStatus::needsOnboarding, true},
        {"only a Gemini key", {.geminiKey = "AIza-1"}, "", "", OnboardingStatus::needsOnboarding, true},
        {"only an ElevenLabs key", {.elevenLabsKey = "el-1"}, "", "", OnboardingStatus::hasTranscriptionConfig,
         false},
        {"only an OpenAI key", {.openAIKey = "sk-1"}, "", "", OnboardingStatus::fullyConfigured, false},
        {"only a Groq key", {.groqKey = "gsk-1"}, "", "", OnboardingStatus::fullyConfigured, false},
        {"only a chosen local model, never downloaded", {.whisperModel = "small"}, "", "",
         OnboardingStatus::hasTranscriptionConfig, false},
        {"a local model and an Anthropic key", {.whisperModel = "base", .anthropicKey = "sk-ant-1"}, "", "",
         OnboardingStatus::fullyConfigured, false},
        {"ElevenLabs and Gemini keys", {.elevenLabsKey = "el-1", .geminiKey = "AIza-1"}, "", "",
         OnboardingStatus::fullyConfigured, false},
        {"skipped, nothing configured", {}, "", "true", OnboardingStatus::hasTranscriptionConfig, true},
        {"completed, nothing configured", {}, "true", "", OnboardingStatus::hasTranscriptionConfig, true},
        {"completed, fully configured", {.groqKey = "gsk-1"}, "true", "", OnboardingStatus::fullyConfigured, false},
        {"skipped, transcription only", {.elevenLabsKey = "el-1"}, "", "true",
         OnboardingStatus::hasTranscriptionConfig, false},
        {"completed flag in upper case", {}, "TRUE", "", OnboardingStatus::needsOnboarding, true},
        {"skipped flag \"True\"", {}, "", "True", OnboardingStatus::needsOnboarding, true},
        {"flags \"1\" and \"yes\"", {}, "1", "yes", OnboardingStatus::needsOnboarding, true},
        {"completed flag with a blank", {}, "true ", "", OnboardingStatus::needsOnboarding, true},
    };
    return cases;
}

}  // namespace

TEST_F(OnboardingServiceTest, GateDecisionTable) {
    for (const GateCase& c : gateCases()) {
        SCOPED_TRACE(c.name);
        clearAllRows();
        OnboardingService fresh(*settings, preferences);
        configure(c.configuration);
        putFlag(OnboardingService::completedKey, c.completedFlag);
        putFlag(OnboardingService::skippedKey, c.skippedFlag);
        EXPECT_EQ(onboardingStatusText(awaitTask(fresh.checkOnboardingStatus())),
                  onboardingStatusText(c.expectedStatus));
        EXPECT_EQ(awaitTask(fresh.isDatabaseEmpty()), c.expectedDatabaseEmpty);
    }
}

TEST_F(OnboardingServiceTest, AnEmptyStoredKeyOrModelDoesNotCount) {
    awaitTask(database->setSetting(QStringLiteral("whisper_local_model"), QString()));
    awaitTask(settings->initWithDatabase(*database));
    awaitTask(settings->setGroqApiKey(QString()));
    EXPECT_EQ(awaitTask(service.checkOnboardingStatus()), OnboardingStatus::needsOnboarding);
}

TEST_F(OnboardingServiceTest, AKeyThatDoesNotOpenCountsAsUnset) {
    // As in a database file taken from another installation.
    putRawRow(QStringLiteral("api_key_groq"), QStringLiteral("bm9uY2Vub25jZTEy:Z2FyYmFnZWdhcmJhZ2VnYXJiYWdl"));
    EXPECT_EQ(awaitTask(service.checkOnboardingStatus()), OnboardingStatus::needsOnboarding);
    awaitTask(settings->setElevenLabsApiKey(QStringLiteral("el-1")));
    EXPECT_EQ(awaitTask(service.checkOnboardingStatus()), OnboardingStatus::hasTranscriptionConfig);
}

TEST_F(OnboardingServiceTest, CompletingAndSkippingStoreTheFlagAsText) {
    EXPECT_EQ(awaitTask(service.checkOnboardingStatus()), OnboardingStatus::needsOnboarding);
    awaitTask(service.skipOnboarding());
    EXPECT_EQ(preferences->values.value(OnboardingService::skippedKey), QVariant(QStringLiteral("true")));
    EXPECT_FALSE(preferences->values.contains(OnboardingService::completedKey));
    EXPECT_EQ(awaitTask(service.checkOnboardingStatus()), OnboardingStatus::hasTranscriptionConfig);

    preferences->values.clear();
    awaitTask(service.completeOnboarding());
    EXPECT_EQ(preferences->values.value(OnboardingService::completedKey), QVariant(QStringLiteral("true")));
    EXPECT_EQ(awaitTask(service.checkOnboardingStatus()), OnboardingStatus::hasTranscriptionConfig);
    EXPECT_TRUE(awaitTask(service.isDatabaseEmpty()));
}

TEST_F(OnboardingServiceTest, ProviderPickerIsShownUntilMarked) {
    EXPECT_TRUE(awaitTask(service.shouldShowGroqProviderPicker()));
    preferences->values.insert(OnboardingService::providerPickerShownKey, QStringLiteral("false"));
    EXPECT_TRUE(awaitTask(service.shouldShowGroqProviderPicker()));
    awaitTask(service.markGroqProviderPickerShown());
    EXPECT_EQ(preferences->values.value(OnboardingService::providerPickerShownKey),
              QVariant(QStringLiteral("true")));
    EXPECT_FALSE(awaitTask(service.shouldShowGroqProviderPicker()));
    OnboardingService another(*settings, preferences);
    EXPECT_FALSE(awaitTask(another.shouldShowGroqProviderPicker()));
}

TEST_F(OnboardingServiceTest, AFailedFlagWriteReachesTheCaller) {
    preferences->failWrites = true;
    EXPECT_THROW(awaitTask(service.completeOnboarding()), PreferencesError);
    EXPECT_THROW(awaitTask(service.skipOnboarding()), PreferencesError);
    EXPECT_THROW(awaitTask(service.markGroqProviderPickerShown()), PreferencesError);
    EXPECT_EQ(awaitTask(service.checkOnboardingStatus()), OnboardingStatus::needsOnboarding);
}

TEST_F(OnboardingServiceTest, StatusTexts) {
    EXPECT_EQ(onboardingStatusText(OnboardingStatus::needsOnboarding), "OnboardingStatus.needsOnboarding");
    EXPECT_EQ(onboardingStatusText(OnboardingStatus::hasTranscriptionConfig),
              "OnboardingStatus.hasTranscriptionConfig");
    EXPECT_EQ(onboardingStatusText(OnboardingStatus::fullyConfigured), "OnboardingStatus.fullyConfigured");
}

}  // namespace quillora::test
