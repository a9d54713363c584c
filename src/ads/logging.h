#pragma once
// The ad subsystem's switchable diagnostic log and the helper that turns ad events into analytics events
// and log lines. Both are called from the main thread and from ad-event threads.

#include <atomic>
#include <string>
#include <string_view>
#include <type_traits>

#include "ads/admob_events.h"

namespace br {

class Logging {
  public:
    /// Writes `message` to the log unless the ad log switch (TarnAdmobAdsManager::Logs) is on.
    static void Log(std::string_view message);
    template <class T>
    requires std::is_arithmetic_v<T>
    static void Log(T value) { Log(std::string_view(std::to_string(value))); }
};

class Admob_LogHelper {
  public:
    /// Sends the value's event name (log line and analytics event); nothing for a value without one.
    static void LogSender(AdmobEvents Log);
    /// "Tarn >> " + `log` through Logging::Log, then the analytics event named `log`, unchanged.
    static void LogGAEvent(std::string_view log);
    static void MissionOrLevelStartedEventLog(std::string_view GameMode, int LevelNumber);
    static void MissionOrLevelFailEventLog(std::string_view GameMode, int LevelNumber);
    static void MissionOrLevelCompletedEventLog(std::string_view GameMode, int LevelNumber);
};

}  // namespace br
