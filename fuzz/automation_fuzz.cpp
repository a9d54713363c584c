// Fuzzes the automation driver: any bytes on its input must give one JSON answer per line, never a crash,
// a hang or undefined behaviour. Each input is a whole session against a fresh runtime with a small menu.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/automation.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/services/application.h"
#include "platform/store/memory_pref_store.h"
#include "platform/ui/widgets.h"

namespace {

void buildMenu(br::Scene&) {
    using br::GameObject;
    GameObject* canvas = GameObject::create("Canvas");
    GameObject::create("Title", canvas)->addComponent<br::Text>()->setText("Backroad");
    GameObject* play = GameObject::create("PlayBtn", canvas);
    play->addComponent<br::Image>()->setFillAmount(0.5f);
    play->addComponent<br::Button>()->addListener([] { br::SceneManager::get().loadScene("Garage"); });
    GameObject* exit = GameObject::create("ExitBtn", canvas);
    exit->addComponent<br::Button>()->addListener([] { br::Application::quit(); });
    GameObject* panel = GameObject::create("Panel", canvas);
    panel->addComponent<br::RawImage>();
    panel->setActive(false);
}

void buildGarage(br::Scene&) {
    br::GameObject* truck = br::GameObject::create("Truck");
    br::GameObject::create("Wheel", truck);
    br::GameObject::create("BackBtn")->addComponent<br::Button>()->addListener(
        [] { br::SceneManager::get().loadScene(0); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    br::Log::setStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    br::RuntimeOptions options;
    options.store = std::make_unique<br::MemoryPrefStore>();
    br::Runtime runtime(std::move(options));
    runtime.scenes().addToBuild("Menu", buildMenu);
    runtime.scenes().addToBuild("Garage", buildGarage);
    runtime.scenes().loadScene(0);
    runtime.finishPendingLoad();

    br::AutomationOptions automation;
    // Small caps keep every input fast; the checks against them are what matters here.
    automation.maxFramesPerCommand = 64;
    automation.maxLineBytes = 4096;
    br::AutomationDriver driver(runtime, automation);

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    if (driver.run(in, out) != 0) std::abort();

    // Every answer is one JSON object that says whether it worked, and why not when it did not.
    std::istringstream answers(out.str());
    for (std::string line; std::getline(answers, line);) {
        auto a = nlohmann::json::parse(line, nullptr, false);
        if (!a.is_object() || !a.contains("ok") || !a["ok"].is_boolean()) {
            std::fprintf(stderr, "bad answer: %s\n", line.c_str());
            std::abort();
        }
        if (!a["ok"].get<bool>() && !(a.contains("error") && a["error"].is_string())) {
            std::fprintf(stderr, "failure without a message: %s\n", line.c_str());
            std::abort();
        }
    }
    return 0;
}
