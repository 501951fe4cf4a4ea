#pragma once
// The consent form on screen: a persistent overlay "ConsentForm" over everything, with the
// buttons "ConsentFormConsentButton", "ConsentFormDoNotConsentButton" and
// "ConsentFormDismissButton". Made the first time it is shown, hidden when not in use.
#include <functional>
#include <optional>

namespace consent::ConsentFormView {
// `answered` gets true (consent), false (no consent) or nothing (dismissed), once per show.
void Show(std::function<void(std::optional<bool>)> answered);
void Hide();
bool Showing();
}  // namespace consent::ConsentFormView
