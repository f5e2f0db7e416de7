#pragma once

#include <QObject>

namespace quillora {

class GroqProviderPickerController;
class HomeStartupChecks;
class Navigator;
class OnboardingScreenController;
class ProviderContainer;

// Builds the first-run pages and the home screen's start-up checks over the container's
// services, the window's navigator and the interface language of `view`.
class OnboardingScreenFactory {
public:
    static OnboardingScreenController* createScreen(ProviderContainer& container, Navigator& navigator,
                                                    QObject* view, QObject* parent);
    // The picker the home screen offers: a key is stored as the Groq set-up, the own
    // provider opens the API-key settings; both refresh the home list.
    static GroqProviderPickerController* createHomePicker(ProviderContainer& container, Navigator& navigator,
                                                          QObject* parent);
    static HomeStartupChecks* createHomeChecks(ProviderContainer& container, Navigator& navigator, QObject* parent);
};

}  // namespace quillora
