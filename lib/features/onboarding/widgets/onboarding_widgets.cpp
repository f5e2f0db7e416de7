#include "features/onboarding/widgets/onboarding_widgets.h"

#include <QQmlEngine>
#include <QUrl>

namespace quillora {

namespace {
struct OnboardingView {
    const char* name;
    const char* file;
};
constexpr OnboardingView kViews[] = {
    {"OnboardingPressTracker", "qrc:/features/onboarding/widgets/onboarding_press_tracker.qml"},
    {"OnboardingOptionCard", "qrc:/features/onboarding/widgets/onboarding_option_card.qml"},
    {"GroqKeyCard", "qrc:/features/onboarding/widgets/groq_key_card.qml"},
    {"GroqProviderPickerSheet", "qrc:/features/onboarding/widgets/groq_provider_picker_sheet.qml"},
};
}  // namespace

void OnboardingWidgets::registerQmlTypes() {
    static const bool registered = [] {
        for (const OnboardingView& view : kViews)
            qmlRegisterType(QUrl(QString::fromLatin1(view.file)), "Quillora", 1, 0, view.name);
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace quillora
