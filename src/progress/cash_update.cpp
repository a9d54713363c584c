/*
 * Keeps a coin or gem label in step with the progress store. Enabling joins the store's matching
 * event, disabling leaves it, and both that event and the per-frame update end in updateCash,
 * which reads the balance afresh.
 */
#include "progress/cash_update.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/ui/motion.h"
#include "progress/save_data.h"

namespace br {
namespace {
struct CashUpdateSlot {
    Handle<CashUpdate> instance;
};
}  // namespace

Handle<CashUpdate>& CashUpdate::instance() { return Runtime::current().local<CashUpdateSlot>().instance; }

void CashUpdate::awake() {
    // A later label replaces an earlier one here; the earlier one still refreshes itself.
    instance() = this;
    database = &SaveData::Instance();
}

void CashUpdate::onEnable() {
    if (cash)
        subscribed_ = &SaveData::allCashUpdate();
    else if (gems)
        subscribed_ = &SaveData::allGemsUpdate();
    if (subscribed_) subscribed_->add(this, &CashUpdate::updateCash);
}

void CashUpdate::onDisable() {
    // The remembered list is used, not the flags, which may have changed since onEnable.
    if (subscribed_) subscribed_->remove(this, &CashUpdate::updateCash);
    subscribed_ = nullptr;
}

void CashUpdate::update() { updateCash(); }

void CashUpdate::updateCash() {
    // Before awake has run, database is still null, so the store is fetched directly.
    const SaveData& store = database ? *database : SaveData::Instance();
    auto write = [](Text* t, long long value) {
        if (!t) return;
        // A counter with a CountUp counts to the new balance; a plain label shows it at once.
        if (auto* up = t->gameObject()->getComponent<CountUp>())
            up->show(value);
        else
            t->setText(std::to_string(value));
    };
    if (cash)
        write(CashText.get(), store.Coins());
    else if (gems)
        write(GemsText.get(), store.Gems());
}

}  // namespace br
