/*
 * Builds event names for ads and levels and sends each one to analytics along with a "Tarn >> "
 * log line. The Logs switch silences only the line; the analytics event goes out either way.
 */
#include "ads/logging.h"

#include "ads/tarn_admob_ads_manager.h"
#include "platform/core/log.h"
#include "platform/services/analytics.h"

namespace br {

void Logging::Log(std::string_view message) {
    // Inside this class a plain Log means the member function, so the logger needs its br::
    // prefix.
    if (!TarnAdmobAdsManager::Logs.load()) br::Log::info(message);
}

void Admob_LogHelper::LogSender(AdmobEvents Log) {
    if (const char* name = eventName(Log)) LogGAEvent(name);
}

void Admob_LogHelper::LogGAEvent(std::string_view log) {
    Logging::Log("Tarn >> " + std::string(log));
    Analytics::logEvent(log);
}

void Admob_LogHelper::MissionOrLevelStartedEventLog(std::string_view GameMode, int LevelNumber) {
    // Mode "Easy" and level 3 give "LevelStarted_Easy_Level_3".
    const std::string name =
        "LevelStarted_" + std::string(GameMode) + "_Level_" + std::to_string(LevelNumber);
    Logging::Log("Tarn >> " + name);
    Analytics::logEvent(name);
}

void Admob_LogHelper::MissionOrLevelFailEventLog(std::string_view GameMode, int LevelNumber) {
    const std::string mode(GameMode);
    const std::string number = std::to_string(LevelNumber);
    // The log line has always said "_Level_Number_"; dashboards receive "_Level_".
    Logging::Log("Tarn >> LevelFail_" + mode + "_Level_Number_" + number);
    // For "Easy" and 3 the event is "LevelFail_Easy_Level_3", while the line above logs
    // "LevelFail_Easy_Level_Number_3".
    Analytics::logEvent("LevelFail_" + mode + "_Level_" + number);
}

void Admob_LogHelper::MissionOrLevelCompletedEventLog(std::string_view GameMode, int LevelNumber) {
    const std::string name =
        "LevelComplete_" + std::string(GameMode) + "_Level_" + std::to_string(LevelNumber);
    Logging::Log("Tarn >> " + name);
    Analytics::logEvent(name);
}

}  // namespace br
