#pragma once
// The vehicles of the selection screen (content/vehicles.json), parsed at start-up into a typed list
// that the vehicle-selection builder reads. The order of the list is the order on the screen and the
// index the gameplay scenes receive as the chosen vehicle.

#include <string>
#include <vector>

#include "platform/core/color.h"
#include "scenes/content.h"

namespace br {

/// How a vehicle is opened on the selection screen.
enum class VehicleUnlock { Free, Coins, Gems, WatchVideo };

/// The shape of a vehicle's model.
enum class VehicleModel { Pickup, Truck, Jeep, Suv, Monster, Van, Tractor };

/// One vehicle of the list.
struct VehicleEntry {
    /// Number in the ownership key ("UnlockedPlayer" + playerID); unique in the list.
    int playerID = 0;
    /// Name of its model on the stand: letters and digits, unique in the list.
    std::string name;
    /// Stats from 0 to 100.
    int speed = 50;
    int handling = 50;
    int acceleration = 50;
    /// Coins for a coin vehicle, gems for a gem vehicle; shown on the price badge.
    int price = 0;
    VehicleUnlock unlock = VehicleUnlock::Free;
    /// "pickup", "truck", "jeep", "suv", "monster", "van" or "tractor" in the file; default pickup.
    VehicleModel model = VehicleModel::Pickup;
};

struct VehiclesContent {
    /// Bounds of the list the screen can show.
    static constexpr size_t kMinVehicles = 2;
    static constexpr size_t kMaxVehicles = 16;
    static constexpr int kMaxPlayerID = 99;
    static constexpr int kMaxPrice = 10'000'000;

    /// Built-in fallback: one free vehicle, so a game whose content failed to load in a test still plays.
    std::vector<VehicleEntry> vehicles{VehicleEntry{0, "Pickup", 50, 50, 50, 0, VehicleUnlock::Free}};
};

/// Parses the vehicle list; `file` names the file in errors. Throws ContentError naming the place and
/// what was expected. The first vehicle must be free (its lock state is never read from the store, so a
/// purchase of it could not be kept) and only the first may be.
VehiclesContent parseVehicles(const ContentNode& root, const std::string& file);

/// Parses `dir`/vehicles.json into Runtime::local<VehiclesContent>(); throws ContentError and leaves the
/// loaded list as it was when the file is malformed.
void loadVehicleContent(const std::string& dir);

/// The loaded list. When start-up did not load the content (tests), every content file is loaded now
/// (see gameContent()); if that fails the error is logged and the built-in fallback is used.
const VehiclesContent& vehicleContent();

/// The body colour of the vehicle at `index` of the vehicle list (the list wraps); the stand and the
/// levels paint a vehicle alike.
Color vehiclePaint(size_t index);

}  // namespace br
