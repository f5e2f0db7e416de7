#pragma once

namespace quillora {

// The first-run views (the Groq key card, the option card, the press tracker, the
// provider picker sheet) and the offline-model dialogs as QML types of the module
// "Quillora".
class OnboardingWidgets {
public:
    // Idempotent.
    static void registerQmlTypes();
};

}  // namespace quillora
