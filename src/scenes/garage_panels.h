#pragma once
// The garage's panels as the scene builders place them: the customization shop with its tuning panel
// over the vehicle-selection stand, and the prize-wheel panel of the main menu.

#include <memory>
#include <vector>

namespace br {

class GameObject;
class Button;
class Material;
class PlayerSelection;
class garageOrbit;

/// The shop panel "Customization" (inactive) over the stand of `sel`: category tabs, item bars with
/// price labels, buy buttons, the purchase panels, the camera views of each category and the tuning
/// panel. `paints` are the body materials of the vehicles in list order. The customize button opens it
/// and its back button closes it through the selection screen's two events; the orbit gives the camera
/// to the shop while it is open and picks up from wherever the shop left it.
void buildGarageShop(PlayerSelection& sel, garageOrbit* orbit,
                     const std::vector<std::shared_ptr<Material>>& paints);

/// The button "openSpinner" that opens the prize wheel, at the bottom right of `parent` (built before
/// the menu's panels, so that they cover it).
Button* buildSpinWheelButton(GameObject* parent);
/// The prize-wheel panel "spinnerObj" (inactive) under `parent`, opened by `opener` (may be null).
void buildSpinWheelPanel(GameObject* parent, Button* opener);

}  // namespace br
