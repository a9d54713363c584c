/*
 * Runs the consent question as a chain of callbacks: update the status, load a form if one is
 * available, show it while the status is Required, then load again. Each callback goes through a
 * Handle, so the chain stops quietly when the component is gone.
 */
#include "ads/gdpr_tarn_manager.h"

#include "platform/ads/mobile_ads.h"
#include "platform/core/log.h"

namespace br {
namespace {

std::string describe(const AdError* e) { return e ? e->text() : "unknown error"; }

}  // namespace

void GDPR_TarnManager::start() {
    ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    request.debugSettings.geography = DebugGeography::EEA;
    Handle<GDPR_TarnManager> self(this);
    ConsentInformation::update(request, [self](const AdError* error) {
        if (GDPR_TarnManager* g = self.get()) g->OnConsentInfoUpdated(error);
    });
}

void GDPR_TarnManager::OnConsentInfoUpdated(const AdError* error) {
    if (error) {
        Log::error("consent: " + describe(error));
        return;
    }
    if (ConsentInformation::isConsentFormAvailable()) LoadConsentForm();
}

void GDPR_TarnManager::LoadConsentForm() {
    Handle<GDPR_TarnManager> self(this);
    ConsentForm::load([self](std::shared_ptr<ConsentForm> form, const AdError* error) {
        if (GDPR_TarnManager* g = self.get()) g->OnLoadConsentForm(std::move(form), error);
    });
}

void GDPR_TarnManager::OnLoadConsentForm(std::shared_ptr<ConsentForm> consentForm, const AdError* error) {
    if (error) {
        Log::error("consent: " + describe(error));
        return;
    }
    // The member keeps the form alive after this callback returns, while it is on screen.
    _consentForm = std::move(consentForm);
    // This check ends the loop: once the status is no longer Required, the newly loaded form is
    // kept but not shown.
    if (ConsentInformation::consentStatus() != ConsentStatus::Required || !_consentForm) return;
    Handle<GDPR_TarnManager> self(this);
    _consentForm->show([self](const AdError* showError) {
        if (GDPR_TarnManager* g = self.get()) g->OnShowForm(showError);
    });
}

void GDPR_TarnManager::OnShowForm(const AdError* error) {
    if (error) {
        Log::error("consent: " + describe(error));
        return;
    }
    // Loading again leads back to the status check, so a form closed with consent still Required
    // is shown again.
    LoadConsentForm();
}

}  // namespace br
