#pragma once
// Asks the consent service for the player's consent status when its scene starts and, while consent is
// required, loads and shows the consent form, again after every answer. Errors end the flow with one
// error line in the log; nothing is retried.

#include <memory>

#include "platform/core/component.h"

namespace br {

class ConsentForm;
struct AdError;

class GDPR_TarnManager : public Component {
  public:
    void start() override;

    void OnConsentInfoUpdated(const AdError* error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<ConsentForm> consentForm, const AdError* error);
    void OnShowForm(const AdError* error);

  private:
    std::shared_ptr<ConsentForm> _consentForm;
};

}  // namespace br
