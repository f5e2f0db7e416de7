#pragma once

#include <QVariantMap>
#include <memory>

#include "core/services/export/project_export_service.h"
#include "core/services/llm/fake_llm_settings.h"
#include "features/home/screens/home_page_parts.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "servers/loopback_http_server.h"
#include "support/home_test_rig.h"

namespace quillora::test {

// The home page's view models over a HomeTestRig: the language model is a loopback
// server (an Anthropic key is set; `llmSettings` can change that), sharing and the
// clipboard are recorded, the navigator is a list of the pushes, and the vault answers
// as `vault` says.
class HomePagePartsRig {
public:
    struct Push {
        QString route;
        QVariantMap arguments;
    };
    struct VaultScript {
        bool cachedKey = false;
        bool biometrics = false;
        bool authenticates = false;
        QString password = QStringLiteral("right-password");
        QStringList calls;
    };

    explicit HomePagePartsRig(HomeTestRig& rig);
    ~HomePagePartsRig();

    HomePageParts& parts();

    HomeTestRig& rig;
    LoopbackHttpServer llm;
    std::shared_ptr<FakeLlmSettings> llmSettings = std::make_shared<FakeLlmSettings>();
    // True: the model's keys and choices are read from the rig's settings store, as the
    // program reads them, in place of `llmSettings`.
    bool llmFromStoredSettings = false;
    WritingStyleRepository styles;
    // The project export over the rig's store; texts shared are recorded in `sharedTexts`.
    ProjectExportService exports;
    QStringList sharedTexts;
    QList<Push> pushes;
    // False makes the navigator refuse every push.
    bool pushAccepted = true;
    QStringList copied;
    QList<QList<VoiceNote>> shared;
    VaultScript vault;
    int recordingsStarted = 0;
    // The selection's move sheet opens the page's own (HomeScreenController's).
    int moveSheetsOpened = 0;

private:
    std::unique_ptr<HomePageParts> parts_;
};

}  // namespace quillora::test
