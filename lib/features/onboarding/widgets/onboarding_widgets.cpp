/*
 * Hands a fixed table of QML type names and their resource paths to the shared view registry, once
 * per process.
 */
#include "features/onboarding/widgets/onboarding_widgets.h"

#include "core/widgets/qml_view_registry.h"

namespace quillora {

namespace {
constexpr QmlView kViews[] = {
    {"OnboardingPressTracker", "qrc:/features/onboarding/widgets/onboarding_press_tracker.qml"},
    {"OnboardingOptionCard", "qrc:/features/onboarding/widgets/onboarding_option_card.qml"},
    {"GroqKeyCard", "qrc:/features/onboarding/widgets/groq_key_card.qml"},
    {"GroqProviderPickerSheet", "qrc:/features/onboarding/widgets/groq_provider_picker_sheet.qml"},
};
}  // namespace

void OnboardingWidgets::registerQmlTypes() {
    // A function-local static runs its initializer on the first call only, even with several
    // threads, so later calls register nothing again.
    static const bool registered = [] {
        QmlViewRegistry::registerViews(QString(), kViews);
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace quillora
