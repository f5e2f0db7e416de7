#pragma once

#include <QObject>
#include <functional>

namespace quillora {

class GroqProviderPickerController;
class L10n;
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
    // provider opens the API-key settings (the sheet closes once they are closed); both
    // refresh the home list.
    static GroqProviderPickerController* createHomePicker(ProviderContainer& container, Navigator& navigator,
                                                          std::function<const L10n&()> texts, QObject* parent);
    // The checks of the home page whose route recipe was given `pageScope`; they wait for
    // that page to be on top.
    static HomeStartupChecks* createHomeChecks(ProviderContainer& container, Navigator& navigator, QObject* pageScope,
                                               std::function<const L10n&()> texts);
};

}  // namespace quillora
