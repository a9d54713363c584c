#pragma once
// The consent service's form as the player sees it: a panel kept on top of every scene that asks
// whether ads may use personal data, with the buttons "consentAccept" and "consentDecline". Either
// answer obtains consent (the choice itself is the answer); the panel then closes and calls back.
// The window draws it like any other widget and the automation driver clicks its buttons by name.

#include <functional>

#include "platform/core/component.h"

namespace br {

class ConsentPanel : public Component {
  public:
    /// Opens the panel named "ConsentForm"; `answered` runs once, on the main thread, with true for
    /// consent to personalised ads. Null while a panel is open already.
    static ConsentPanel* open(std::function<void(bool personalised)> answered);
    /// The open panel, or null.
    static ConsentPanel* current();

    void consentAccept() { answer(true); }
    void consentDecline() { answer(false); }

  private:
    void answer(bool personalised);
    std::function<void(bool)> answered_;
    bool done_ = false;
};

}  // namespace br
