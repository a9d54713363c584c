#pragma once
// The coin or gem label every screen shows. It refreshes on the progress store's notifications and
// also every frame, because some rewards write the key "coins" directly and raise nothing.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

namespace br {

class SaveData;

class CashUpdate : public Component {
  public:
    /// The most recently created label (empty once it is destroyed).
    static Handle<CashUpdate>& instance();

    /// Label for the coin balance.
    Handle<Text> CashText;
    /// Label for the gem balance.
    Handle<Text> GemsText;
    /// Shows coins; takes precedence over `gems` when both are set.
    bool cash = false;
    /// Shows gems.
    bool gems = false;
    /// The progress store (owned by the runtime); set when the component is created.
    SaveData* database = nullptr;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    /// Writes the balance this label shows into its text; with neither flag set it does nothing.
    void updateCash();

  private:
    // The list joined on enable, so that disable leaves exactly that one even if the flags changed.
    Event<>* subscribed_ = nullptr;
};

}  // namespace br
