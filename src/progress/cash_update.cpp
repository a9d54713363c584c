#include "progress/cash_update.h"

#include <string>

#include "platform/core/runtime.h"
#include "progress/save_data.h"

namespace br {
namespace {
struct CashUpdateSlot {
    Handle<CashUpdate> instance;
};
}  // namespace

Handle<CashUpdate>& CashUpdate::instance() { return Runtime::current().local<CashUpdateSlot>().instance; }

void CashUpdate::awake() {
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
    if (subscribed_) subscribed_->remove(this, &CashUpdate::updateCash);
    subscribed_ = nullptr;
}

void CashUpdate::update() { updateCash(); }

void CashUpdate::updateCash() {
    const SaveData& store = database ? *database : SaveData::Instance();
    if (cash) {
        if (Text* t = CashText.get()) t->setText(std::to_string(store.Coins()));
    } else if (gems) {
        if (Text* t = GemsText.get()) t->setText(std::to_string(store.Gems()));
    }
}

}  // namespace br
