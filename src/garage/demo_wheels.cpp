/*
 * Runs the prize wheel and keeps the account of what it has paid. spinPressed() starts the free
 * spin or asks for a video, startSpin() attaches the handler for that kind of spin, and the
 * handler books the prize when the wheel stops. ammount, freePrize_ and claimed_ together tell
 * claimBtn() what is still owed.
 */
#include "garage/demo_wheels.h"

#include <sstream>

#include "ads/ads_handler.h"
#include "ads/rewarded_ask.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "progress/keys.h"
#include "progress/save_data.h"

namespace br {
namespace {

void setActive(const Handle<GameObject>& h, bool on) {
    if (GameObject* g = h.get()) g->setActive(on);
}

}  // namespace

void DemoWHEELS::start() {
    setActive(claimButton, false);
    if (Button* b = uiSpinButton.get()) b->onClick.add(this, &DemoWHEELS::spinPressed);
}

void DemoWHEELS::startSpin(void (DemoWHEELS::*handler)(const PrizePiece&)) {
    SpinWheel* wheel = prizeWheel.get();
    if (!wheel) return;
    // The handler runs after this call has returned, so it holds a handle instead of a raw this
    // and does nothing if the panel has gone by then.
    Handle<DemoWHEELS> self(this);
    wheel->setSpinEndHandler([self, handler](const PrizePiece& piece) {
        if (DemoWHEELS* d = self.get()) (d->*handler)(piece);
    });
    wheel->Spin();
}

void DemoWHEELS::spinPressed() {
    if (!oneTime) {
        if (Button* b = uiSpinButton.get()) b->interactable = false;
        if (Text* t = uiSpinButtonText.get()) t->setText(kSpinning);
        setActive(noThanksBtn, false);
        // Set before the wheel turns, so the next press takes the video path.
        oneTime = true;
        startSpin(&DemoWHEELS::onFreeSpinEnd);
        return;
    }
    if (AdsHandler* ads = findAdsHandler())
        askForRewardedAd(*ads, AdsHandler::callback(this, &DemoWHEELS::SipnReward));
}

void DemoWHEELS::SipnReward() { startSpin(&DemoWHEELS::onReSpinEnd); }

void DemoWHEELS::rewardDone() {
    if (Button* b = uiSpinButton.get()) b->interactable = false;
    if (Text* t = uiSpinButtonText.get()) t->setText(kSpinning);
    setActive(noThanksBtn, false);
    oneTime = true;
    startSpin(&DemoWHEELS::onReSpinEnd);
}

void DemoWHEELS::showResult(const PrizePiece& piece) {
    std::ostringstream line;
    line << " <b>Index:</b> " << piece.Index << "           <b>Name:</b> " << piece.Label << "\n"
         << " <b>Amount:</b> " << piece.Amount << "      <b>Chance:</b> " << piece.Chance << "%";
    Log::info(line.str());
    if (Button* b = uiSpinButton.get()) b->interactable = true;
    if (Text* t = uiSpinButtonText.get()) t->setText(kSpinAgain);
    setActive(RewardIcon, true);
}

void DemoWHEELS::onFreeSpinEnd(const PrizePiece& piece) {
    showResult(piece);
    ammount = piece.Amount;
    // Remembered so that unclaimed() can leave this prize out, as it is paid a few lines below.
    freePrize_ = piece.Amount;
    setActive(coinsParticles, true);
    setActive(claimButton, true);
    // Straight to the store, as the free spin always paid; the coin labels catch up on their next refresh.
    PrefStore& store = Runtime::current().prefs();
    store.setInt(keys::coins.name, store.getInt(keys::coins.name, keys::coins.fallback) + ammount);
}

void DemoWHEELS::onReSpinEnd(const PrizePiece& piece) {
    showResult(piece);
    ammount += piece.Amount;
    setActive(coinsParticles, true);
    setActive(claimButton, true);
    if (Text* t = rewardText.get()) t->setText(std::to_string(ammount));
}

void DemoWHEELS::claimBtn() {
    setActive(claimButton, false);
    setActive(coinsParticles, true);
    const int32_t owed = unclaimed();
    if (owed <= 0) return;
    // Booked before paying, so a second press finds nothing owed. With a free prize of 50 and
    // re-spins of 30 and 20, ammount is 100 and the first claim pays 100 - 50 - 0 = 50; the next
    // computes 100 - 50 - 50 = 0 and returns.
    claimed_ += owed;
    SaveData::Group claim;
    SaveData& save = SaveData::Instance();
    save.setCoins(save.Coins() + owed);
}

void DemoWHEELS::spinnerOff() { setActive(spinnerObj, false); }

}  // namespace br
