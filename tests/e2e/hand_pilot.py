"""A pilot that plays a main-mode level the way a person does: it looks at what the screen shows (the
character, the truck's place, heading and speedometer, the route line, the panels) and presses only what
a player presses, with the keyboard ("keys": W A S D, buttons clicked with the mouse) or with the
on-screen controls ("touch": the walk pad, the pedals and the steering arrows, buttons tapped). It
decides ten times a second, no faster than a quick thumb; between decisions the pressed controls stay
held. No autopilot, no moving objects, no resets but the ones the game offers a player.

    from hand_pilot import Pilot
    pilot = Pilot(game, "touch")
    pilot.open_level(3)             # from the level panel
    result = pilot.play_level()     # the call, the walk, GET IN, the drive, to the end
"""

import math

from automation_client import AutomationError

# Decisions a second: the held keys or fingers change at most this often.
DECIDE_FRAMES = 6
FPS = 60.0
STEER_SPEED = 3.0  # full locks a second: how fast the truck's wheels follow a held key
WHEELBASE = 3.0  # metres, near enough for aiming
MAX_STEER = math.radians(35.0)
CRUISE = 48.0  # km/h on a straight
SLOW = 18.0  # km/h through the tightest bends
TOWING = 32.0  # km/h on a straight with a trailer behind


class Pilot:
    def __init__(self, game, mode):
        if mode not in ("keys", "touch"):
            raise ValueError(f"mode {mode!r} is neither keys nor touch")
        self.game = game
        self.mode = mode
        self._keys = set()
        self._fingers = ()
        self._steer = 0.0  # what the pilot feels of the wheels: its own model of the truck's steering
        self.backups = 0  # times it was stuck and backed up
        self.trace = False
        self.chests = 0
        self.couplings = 0
        self.log = []
        self._end = None  # "complete" or "failed" once the game has said so

    def level_end(self):
        """How the level ended ("complete", "failed"), or None while it runs."""
        if self._end is None:
            events = self.game.events()
            if "LevelComplete" in events:
                self._end = "complete"
            elif "LevelFailed" in events:
                self._end = "failed"
        return self._end

    # -- pressing ------------------------------------------------------------------------------------
    def close_ads(self):
        """An ad over the screen is closed with its own button once that shows, as a player must."""
        if not self.game.find(name="AdOverlay").get("activeInHierarchy"):
            return False
        self.game.wait_for(name="closeAd", active=True, timeout=40)
        self._press(path="AdOverlay/closeAd")
        self.game.step(1)
        return True

    def press(self, name=None, path=None):
        """Presses a button: clicked with the mouse (keys) or tapped where it shows (touch)."""
        self.close_ads()
        self._press(name, path)

    def _press(self, name=None, path=None):
        if self.mode == "keys":
            self.game.click(name=name, path=path)
            return
        obj = self.game.find(name=name, path=path) if name else self.game.find(path=path)
        if not obj.get("found") or not obj["activeInHierarchy"] or "rect" not in obj:
            raise AutomationError(f"no button {name or path} on the screen to tap")
        x0, y0, x1, y1 = obj["rect"]
        answer = self.game.call("tap", x=(x0 + x1) / 2, y=(y0 + y1) / 2)
        if answer["clicked"] != obj["path"]:
            raise AutomationError(f"the tap on {obj['path']} landed on {answer['clicked']}")

    def _hold_keys(self, keys):
        keys = set(keys)
        for k in self._keys - keys:
            self.game.call("key", name=k, down=False)
        for k in keys - self._keys:
            self.game.call("key", name=k, down=True)
        self._keys = keys

    def _hold_fingers(self, points):
        points = tuple((round(x, 1), round(y, 1)) for x, y in points)
        if points == self._fingers:
            return
        phase = "stationary" if len(points) == len(self._fingers) else "began"
        self.game.call("touch", touches=[{"x": x, "y": y, "phase": phase} for x, y in points])
        self._fingers = points

    def let_go(self):
        if self.mode == "keys":
            self._hold_keys(())
        else:
            self._hold_fingers(())

    def _centre(self, name):
        obj = self.game.find(name=name)
        if not obj.get("found") or not obj["activeInHierarchy"]:
            raise AutomationError(f"{name} is not on the screen")
        x0, y0, x1, y1 = obj["rect"]
        return ((x0 + x1) / 2, (y0 + y1) / 2), ((x1 - x0) / 2, (y1 - y0) / 2)

    # -- starting ------------------------------------------------------------------------------------
    def open_level(self, level):
        """From the level panel of the main mode (the scene "LevelSelection" must be showing)."""
        self.game.step(2)
        self.press(name="playMode1")
        self.game.step(2)
        self.press(path=f"LevelSelection/LevelSelections/LevelsPanel/{level}")
        self.game.wait_scene("Gameplay", timeout=20)

    # -- a whole level -------------------------------------------------------------------------------
    def play_level(self, time_limit=300.0, until=None):
        """From the ringing phone to the end of the level (or, with `until`, to when that object shows,
        e.g. "AdsPanal" for the cargo loaded at the pick-up); returns how it ended."""
        game = self.game
        game.events()
        self._end = None
        game.wait_for(name="phoneCallPanel", active=True, timeout=5)
        self.press(name="acceptCall")
        game.wait_for(name="goToTheTruck", active=True, timeout=15)
        walked = self.walk_to_truck()
        self.press(name="enterTruckBtn")
        game.step(2)
        if game.find(name="characterPlayer")["activeInHierarchy"]:
            raise AutomationError("GET IN left the character on foot")
        ended, respawns = self.drive(time_limit, until)
        clock = game.find(name="Timer_txt")["text"]
        return {"end": ended, "clock": clock, "walk s": round(walked, 1), "respawns": respawns,
                "backed up": self.backups, "chests": self.chests, "couplings": self.couplings}

    def walk_to_truck(self, timeout=30.0):
        """Walks to the truck until GET IN shows; returns the seconds it took."""
        game = self.game
        truck = self.vehicle()
        if self.mode == "touch":
            centre, half = self._centre("moveStick")
        frames = 0
        while not game.find(name="enterTruckBtn")["activeInHierarchy"]:
            if frames > timeout * FPS:
                raise AutomationError(f"not at the truck after {timeout} s of walking")
            me = game.find(name="characterPlayer")
            view = game.find(name="CharacterCamera")["forward"]
            there = game.find(path=truck)["position"]
            to = (there[0] - me["position"][0], there[2] - me["position"][2])
            # The walk is relative to the view: the angle from where the camera looks to the truck.
            angle = _signed_angle((view[0], view[2]), to)
            if self.mode == "keys":
                # The key or pair of keys that points nearest the truck.
                octant = round(angle / (math.pi / 4))
                keys = {0: "W", 1: "WD", 2: "D", 3: "SD", 4: "S", -4: "S", -3: "SA", -2: "A", -1: "WA"}[octant]
                self._hold_keys(keys)
            else:
                r = 0.85
                self._hold_fingers([(centre[0] + math.sin(angle) * half[0] * r,
                                     centre[1] + math.cos(angle) * half[1] * r)])
            game.step(DECIDE_FRAMES)
            frames += DECIDE_FRAMES
        self.let_go()
        return frames / FPS

    def vehicle(self):
        """The path of the truck the player drives: the one whose route line is showing."""
        for o in self.game.tree():
            if o["path"].endswith("/MapLine") and o["activeInHierarchy"] and o["path"].count("/") == 1:
                return o["path"].split("/")[0]
        raise AutomationError("no vehicle with a route line")

    # -- driving -------------------------------------------------------------------------------------
    def drive(self, time_limit, until=None):
        """Follows the route line to the end of the level, or until the object `until` shows. Returns
        (how it ended, soft failures)."""
        game = self.game
        truck = self.vehicle()
        line = truck + "/MapLine"
        pads = self._pedals()
        frames, stuck, reversing, respawns = 0, 0.0, 0.0, 0
        # None: no trailer; False: one waits to be coupled; True: towing it.
        towing = False if game.find(path="Trailer/JointConnector")["found"] else None
        points = []
        while frames < time_limit * FPS:
            if until and frames % 12 == 0 and game.find(name=until)["activeInHierarchy"]:
                self.let_go()
                return until, respawns
            if frames % 12 == 0 and self.close_ads():
                # The game stood still under the ad (the pick-up's interstitial): drive on from here.
                continue
            if frames % 30 == 0 or self._end:
                if self.level_end():
                    self.let_go()
                    return self._end, respawns
                self._take_chest()
                if game.find(name="FakeFailedPanel")["activeInHierarchy"]:
                    # Off the road: the panel's own button puts the truck back at the last checkpoint.
                    self.let_go()
                    self.press(name="reSpwanPlayerBtn")
                    respawns += 1
                    game.step(DECIDE_FRAMES)
                    frames += DECIDE_FRAMES
                    continue
            car = game.find(path=truck)
            if towing is False and frames % 12 == 0:
                # A trailer level: the trailer waits for the hitch at the pick-up.
                ring = game.find(path="Trailer/CouplePoint")
                if not game.find(path="Trailer/JointConnector")["found"]:
                    towing = True
                elif _flat_distance(ring["position"], car["position"]) < 26.0:
                    self.let_go()
                    frames += self.couple(truck, int(time_limit * FPS) - frames)
                    towing = not game.find(path="Trailer/JointConnector")["found"]
                    continue
            shown = game.find(path=line)["points"]
            if len(shown) >= 2:
                points = shown
            pos, fwd, kmh = car["position"], car["forward"], car["speed"]
            throttle, brake, steer_want = False, False, 0.0
            if points:
                aim, bend = _aim(points, pos, max(6.0, abs(kmh) * 0.22))
                to = (aim[0] - pos[0], aim[2] - pos[2])
                angle = _signed_angle((fwd[0], fwd[2]), to)
                dist = math.hypot(*to)
                # Pure pursuit: the curvature that meets the aim point, as a share of full lock.
                curvature = 2.0 * math.sin(angle) / max(dist, 1.0)
                steer_want = max(-1.0, min(1.0, math.atan(WHEELBASE * curvature) / MAX_STEER))
                cruise = TOWING if towing else CRUISE
                target = max(SLOW, cruise - bend * 0.7)
                if abs(angle) > math.radians(70):
                    target = 10.0
                throttle = kmh < target - 1.0
                brake = kmh > target + 6.0
                if reversing > 0.0:
                    reversing -= DECIDE_FRAMES / FPS
                    throttle, brake = False, True
                    steer_want = -math.copysign(1.0, steer_want) if abs(steer_want) > 0.1 else 0.0
                elif abs(kmh) < 2.0:
                    stuck += DECIDE_FRAMES / FPS
                    if stuck > 3.0:
                        reversing, stuck = 2.0, 0.0
                        self.backups += 1
                        self.log.append(("stuck", round(frames / FPS, 1), [round(v, 1) for v in pos], kmh,
                                         len(points), round(math.degrees(angle))))
                else:
                    stuck = 0.0
            steer = self._steer_key(steer_want)
            if self.trace:
                entry = (round(frames / FPS, 1), [round(v, 1) for v in pos], round(kmh, 1), car["gear"],
                         throttle, brake, steer)
                if towing:
                    # How far the trailer swings off the truck's line, degrees.
                    t = game.find(path="Trailer")["forward"]
                    tr = game.find(path="Trailer")
                    entry += (round(math.degrees(_signed_angle((fwd[0], fwd[2]), (t[0], t[2])))), [round(v, 1) for v in tr["position"]], [round(v) for v in tr["euler"]])
                self.log.append(entry)
            self._set_drive(throttle, brake, steer, pads)
            game.step(DECIDE_FRAMES)
            frames += DECIDE_FRAMES
        self.let_go()
        return f"still driving after {time_limit} s", respawns

    def couple(self, truck, frames_left):
        """Hitches the trailer as the ring and the striped lane show: round the trailer on the truck's
        side, on into the lane ahead of its nose, stop facing its way, then back the hitch pin onto the
        ring, steering the tail onto the lane's middle; a miss pulls forward and backs again. Returns
        the frames it took (it ends coupled, or when the frames are used up)."""
        game = self.game
        pads = self._pedals()
        frames, phase, side, tries, stuck = 0, "round", None, 0, 0.0
        while frames < frames_left:
            if frames % 30 == 0 and self.level_end():
                break  # the clock ran out while coupling
            if frames % 30 == 0:
                self._take_chest()
            joint = game.find(path="Trailer/JointConnector")
            if not joint["found"]:
                self.couplings += 1
                return frames
            ring = game.find(path="Trailer/CouplePoint")["position"]
            on = _unit((joint["forward"][0], joint["forward"][2]))
            across = (on[1], -on[0])  # right of the trailer's nose
            car = game.find(path=truck)
            pos, fwd, kmh = car["position"], car["forward"], car["speed"]
            rel = (pos[0] - ring[0], pos[2] - ring[2])
            along, beside = _dot(rel, on), _dot(rel, across)
            if side is None:
                side = 1.0 if beside >= 0.0 else -1.0
            facing_on = _dot(_unit((fwd[0], fwd[2])), on)
            throttle = brake = False
            steer_want = 0.0
            if phase in ("round", "lane"):
                # Forward along a way that passes the trailer and runs up the lane's middle.
                def at(a, b):
                    return (ring[0] + on[0] * a + across[0] * b, 0.0, ring[2] + on[1] * a + across[1] * b)

                marks = [(-9.0, side * 4.5), (1.0, side * 4.5), (8.0, 0.0)] if phase == "round" else [(8.0, 0.0)]
                # Only what lies ahead along the trailer's way; past the lane's start, its middle.
                way = [(pos[0], 0.0, pos[2])] + [at(a, b) for a, b in marks if a > along + 2.0]
                way += [at(max(along + 4.0, 8.0), 0.0), at(40.0, 0.0)]
                aim, _ = _aim(way, pos, 5.0)
                to = (aim[0] - pos[0], aim[2] - pos[2])
                angle = _signed_angle((fwd[0], fwd[2]), to)
                steer_want = max(-1.0, min(1.0, math.atan(WHEELBASE * 2.0 * math.sin(angle) / max(math.hypot(*to), 1.0)) / MAX_STEER))
                throttle, brake = kmh < 11.0, kmh > 16.0
                if along > 13.0 and facing_on > 0.97 and abs(beside) < 0.8:
                    phase = "stop"
                elif along > 24.0:
                    phase = "lane"  # overshot or crooked: round again up the lane
                    side = 1.0 if beside >= 0.0 else -1.0
                if abs(kmh) < 1.5 and throttle:
                    stuck += DECIDE_FRAMES / FPS
                    if stuck > 3.0:
                        phase, stuck = "back", 0.0  # blocked ahead: try backing from here
                else:
                    stuck = 0.0
            if phase == "stop":
                brake = kmh > 0.3
                if abs(kmh) < 0.5:
                    phase = "back"
            elif phase == "back":
                pin = game.find(path=truck + "/HitchPin")["position"]
                prel = (pin[0] - ring[0], pin[2] - ring[2])
                pin_along, pin_beside = _dot(prel, on), _dot(prel, across)
                # The tail goes the way the wheel turns: aim it at the lane's middle a little nearer the
                # ring.
                aim = (ring[0] + on[0] * max(0.0, pin_along - 3.0), ring[2] + on[1] * max(0.0, pin_along - 3.0))
                to = (aim[0] - pin[0], aim[1] - pin[2])
                f = _unit((fwd[0], fwd[2]))
                right = (f[1], -f[0])
                angle = math.atan2(_dot(to, right), -_dot(to, f))
                steer_want = max(-1.0, min(1.0, angle * 2.5))
                want = -2.5 if math.hypot(*prel) < 2.5 else -4.5
                brake = kmh > want + 1.0  # the brake pedal backs up from a standstill
                throttle = kmh < want - 2.5  # and the gas slows the backing truck
                if pin_along < -1.2 or (pin_along < 2.0 and abs(pin_beside) > 1.6):
                    tries += 1
                    phase = "lane"
                    self.log.append(("missed the hitch", tries, round(pin_along, 1), round(pin_beside, 1)))
            steer = self._steer_key(steer_want)
            if self.trace:
                self.log.append((phase, round(frames / FPS, 1), round(along, 1), round(beside, 1), round(kmh, 1),
                                 round(facing_on, 2), throttle, brake, steer))
            self._set_drive(throttle, brake, steer, pads)
            game.step(DECIDE_FRAMES)
            frames += DECIDE_FRAMES
        self.let_go()
        return frames

    def _pedals(self):
        """Where the on-screen pedals and steering arrows are, for touch; None with the keyboard."""
        if self.mode != "touch":
            return None
        return {n: self._centre(n)[0] for n in ("gasButton", "brakeButton", "leftButton", "rightButton")}

    def _take_chest(self):
        """A chest found on the way: its panel's OK, or the truck stays braked."""
        if self.game.find(name="OkbtnChast").get("activeInHierarchy"):
            self.let_go()
            self.press(name="OkbtnChast")
            self.chests += 1

    def _steer_key(self, want):
        """Left (-1), none (0) or right (1): whichever brings the wheels nearest to `want` by the next
        decision, as a player feels the wheel follow the key."""
        step = STEER_SPEED * DECIDE_FRAMES / FPS
        best, best_err = 0, None
        for key in (-1, 0, 1):
            after = self._steer + max(-step, min(step, key - self._steer))
            err = abs(after - want) + (0.02 if key else 0.0)  # rather let go than press for nothing
            if best_err is None or err < best_err:
                best, best_err = key, err
        self._steer += max(-step, min(step, best - self._steer))
        return best

    def _set_drive(self, throttle, brake, steer, pads):
        if pads is None:
            keys = set()
            if throttle:
                keys.add("W")
            if brake:
                keys.add("S")
            if steer < 0:
                keys.add("A")
            elif steer > 0:
                keys.add("D")
            self._hold_keys(keys)
            return
        fingers = []
        if throttle:
            fingers.append(pads["gasButton"])
        if brake:
            fingers.append(pads["brakeButton"])
        if steer < 0:
            fingers.append(pads["leftButton"])
        elif steer > 0:
            fingers.append(pads["rightButton"])
        self._hold_fingers(fingers)


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1]


def _unit(v):
    n = math.hypot(v[0], v[1])
    return (v[0] / n, v[1] / n) if n > 1e-9 else (0.0, 1.0)


def _flat_distance(a, b):
    return math.hypot(a[0] - b[0], a[2] - b[2])


def _signed_angle(a, b):
    """Radians from direction a to direction b on the ground (x, z): positive turns right (towards +x
    when a is +z)."""
    return math.atan2(a[1] * b[0] - a[0] * b[1], a[0] * b[0] + a[1] * b[1])


def _aim(points, pos, ahead):
    """The point `ahead` metres on along the line from where it passes nearest `pos`, and how much the
    line bends (degrees) over the next stretch, to slow down for."""
    best, best_d, best_t = 0, None, 0.0
    for i in range(len(points) - 1):
        a, b = points[i], points[i + 1]
        dx, dz = b[0] - a[0], b[2] - a[2]
        seg = dx * dx + dz * dz
        t = 0.0 if seg < 1e-9 else max(0.0, min(1.0, ((pos[0] - a[0]) * dx + (pos[2] - a[2]) * dz) / seg))
        d = math.hypot(a[0] + dx * t - pos[0], a[2] + dz * t - pos[2])
        if best_d is None or d < best_d:
            best, best_d, best_t = i, d, t
    # Walk on from the nearest point.
    walk = [(points[best][0] + (points[best + 1][0] - points[best][0]) * best_t, 0.0,
             points[best][2] + (points[best + 1][2] - points[best][2]) * best_t)] if len(points) > 1 else [points[0]]
    walk += points[best + 1:]
    left, aim = ahead, walk[-1]
    for i in range(len(walk) - 1):
        a, b = walk[i], walk[i + 1]
        seg = math.hypot(b[0] - a[0], b[2] - a[2])
        if seg >= left:
            t = left / seg
            aim = (a[0] + (b[0] - a[0]) * t, 0.0, a[2] + (b[2] - a[2]) * t)
            break
        left -= seg
    bend, span, heading = 0.0, 0.0, None
    for i in range(len(walk) - 1):
        a, b = walk[i], walk[i + 1]
        seg = math.hypot(b[0] - a[0], b[2] - a[2])
        if seg < 0.5:
            continue
        h = math.atan2(b[0] - a[0], b[2] - a[2])
        if heading is not None:
            bend = max(bend, abs(math.degrees(math.atan2(math.sin(h - heading), math.cos(h - heading)))))
        heading = h
        span += seg
        if span > 35.0:
            break
    return aim, bend
