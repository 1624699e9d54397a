"""The shipped content: every house object, tool, painting and rule."""

import sprites as s

WALLS = ["wall_exterior", "wall_brick", "wall_steel"]


def st(props, front, sub=None, behind=None, under=None, shade=None):
    return dict(props=props.split(), front=front, sub=sub, behind=behind, under=under, shade=shade)


def robber_states():
    alive = "darkHaloBehind"
    dead = "forceUnderShadows noDropShadow"
    return {
        0: st(alive, lambda: s.robber_frames("alive")),
        1: st(alive, lambda: s.robber_frames("alive")),
        2: st(dead, lambda: s.robber_frames("pit"), sub="A robber who fell into a pit"),
        3: st(dead, lambda: s.robber_frames("shock"), sub="An electrocuted robber"),
        4: st(dead, lambda: s.robber_frames("mauled"), sub="A robber brought down by a dog"),
        5: st(dead, lambda: s.robber_frames("knocked"), sub="A robber flattened by a frying pan"),
        6: st(dead, lambda: s.robber_frames("impaled"), sub="A robber caught on spikes"),
        99: st(alive, lambda: s.robber_frames("gave_up"), sub="A robber who gave up"),
    }


WALL_PROPS = "wall structural shadowMaking blocking visionBlocking"

# (folder, id, description, groupWith, {state: st(...)})
OBJECTS = [
    ("floor", 0, "Bare floorboards", [], {
        0: st("", lambda: [s.floor(False)]),
        1: st("blockSubInfo", lambda: [s.floor(True)], sub="Floorboards at night"),
    }),
    ("start", 997, "The way in and out", [], {
        0: st("", lambda: [s.doormat()]),
    }),
    ("filler", 998, "Solid rock", [], {
        0: st("permanent " + WALL_PROPS, lambda: [s.filler()]),
    }),
    ("vault_goal", 999, "The family vault", [], {
        0: st("mandatory signedSprite", lambda: [s.vault()]),
        1: st("mandatory", lambda: [s.vault()]),
    }),
    ("robber", 1000, "A robber", [], robber_states()),

    ("wall_exterior", 1, "Outer stone wall", ["wall_brick", "wall_steel"], {
        0: st("permanent " + WALL_PROPS, lambda: s.wall_frames("stone")),
    }),
    ("wall_brick", 2, "Brick wall", ["wall_exterior", "wall_steel"], {
        0: st(WALL_PROPS, lambda: s.wall_frames("brick")),
        2: st("stuck forceUnderShadows", lambda: [s.rubble((168, 72, 56), (120, 48, 42))], sub="A heap of broken bricks"),
    }),
    ("wall_steel", 3, "Steel wall", ["wall_exterior", "wall_brick"], {
        0: st(WALL_PROPS + " underLayerShaded", lambda: s.wall_frames("steel"), under=s.wall_under_frames),
        2: st("stuck forceUnderShadows", lambda: [s.rubble((120, 138, 156), (78, 92, 110))], sub="Twisted steel, blown apart"),
    }),

    ("door_wood", 10, "Wooden door", [], {
        0: st("blocking visionBlocking structural", lambda: s.door("wood", "closed")),
        2: st("stuck structural onTopOfPlayer", lambda: s.door("wood", "open"), sub="A wooden door, forced open",
              behind=s.open_door_behind),
    }),
    ("door_power", 11, "Powered door: opens with power", [], {
        0: st("blocking visionBlocking structural conductiveInternal", lambda: s.door("power", "closed")),
        2: st("structural conductiveInternal", lambda: s.door("power", "open"), sub="A powered door, held open"),
        3: st("stuck structural", lambda: s.door("power", "blasted"), sub="A powered door, blown off its rails"),
    }),
    ("door_steel", 12, "Steel door", [], {
        0: st("blocking visionBlocking structural", lambda: s.door("steel", "closed")),
        2: st("stuck structural", lambda: s.door("steel", "blasted"), sub="A steel door, blown open"),
    }),
    ("window", 13, "Curtained window", [], {
        0: st("blocking visionBlocking structural wall thinShroud", lambda: s.window(False)),
        2: st("noAutoRevert structural wall forceUnderShadows", lambda: s.window(True), sub="A smashed window"),
    }),
    ("bead_curtain", 15, "Bead curtain: hides the room", [], {
        0: st("visionBlocking structural", lambda: s.bead_curtain(False)),
        2: st("structural", lambda: s.bead_curtain(True), sub="A bead curtain, pushed aside"),
    }),
    ("pet_gate", 14, "Pet gate: stops animals", [], {
        0: st("mobileBlocking", lambda: s.pet_gate(False)),
        2: st("stuck", lambda: s.pet_gate(True), sub="A broken pet gate"),
    }),

    ("wife", 20, "%s, lady of the house", [], {
        0: st("mandatory family wife darkHaloBehind conductiveInternal", lambda: s.family(s.art.WIFE, True)),
        1: st("mandatory family wife darkHaloBehind conductiveInternal", lambda: s.family(s.art.WIFE, True)),
        2: st("mandatory deadFamily wife stuck", lambda: s.family(s.art.WIFE, False), sub="%s, out cold"),
        3: st("mandatory family wife darkHaloBehind conductiveInternal deadly deadlyAdjacent",
              lambda: s.family(s.art.WIFE_ARMED, True), sub="%s, swinging a frying pan"),
    }),
    ("son", 21, "%s, the son", [], {
        0: st("mandatory family son darkHaloBehind", lambda: s.family(s.art.SON, True)),
        1: st("mandatory family son darkHaloBehind", lambda: s.family(s.art.SON, True)),
        2: st("mandatory deadFamily son stuck", lambda: s.family(s.art.SON, False), sub="%s, out cold"),
    }),
    ("daughter", 22, "%s, the daughter", [], {
        0: st("mandatory family daughter darkHaloBehind", lambda: s.family(s.art.DAUGHTER, True)),
        1: st("mandatory family daughter darkHaloBehind", lambda: s.family(s.art.DAUGHTER, True)),
        2: st("mandatory deadFamily daughter stuck", lambda: s.family(s.art.DAUGHTER, False), sub="%s, out cold"),
    }),

    ("table", 30, "Dining table", [], {0: st("blocking", lambda: [s.table()])}),
    ("bookshelf", 31, "Tall bookshelf", [], {
        0: st("blocking visionBlocking shadowMaking", lambda: [s.bookshelf()], shade=s.bookshelf_shade),
    }),
    ("couch", 32, "Comfy couch", [], {0: st("blocking", lambda: [s.couch()])}),
    ("potted_plant", 33, "Potted fern", [], {0: st("blocking", lambda: [s.potted_plant()])}),
    ("parrot", 52, "A proud parrot on its perch", [], {
        0: st("blocking playerFacingAway", s.parrot),
    }),

    ("pit", 40, "Deep pit", [], {
        0: st("deadly", lambda: [s.pit("open")]),
        2: st("stuck", lambda: [s.pit("bridged")], sub="A pit bridged by a plank"),
    }),
    ("pressure_plate", 41, "Pressure plate: powers when pressed", [], {
        0: st("", lambda: [s.pressure_plate(False)]),
        2: st("powered", lambda: [s.pressure_plate(True)], sub="A pressure plate, pressed down"),
    }),
    ("spike_trap", 42, "Suspicious floor plate", [], {
        0: st("", lambda: [s.spike_trap(False)]),
        2: st("deadly stuck", lambda: [s.spike_trap(True)], sub="A sprung spike trap"),
    }),
    ("electric_floor", 43, "Electric floor: live when powered", [], {
        0: st("conductiveInternal", lambda: [s.electric_floor(False)]),
        2: st("conductiveInternal deadly", lambda: [s.electric_floor(True)], sub="A live electric floor"),
    }),
    ("laser_grid", 44, "Laser grid: fed from the north", [], {
        0: st("", lambda: [s.laser_grid(False)]),
        2: st("deadly", lambda: [s.laser_grid(True)], sub="A laser grid, beams on"),
    }),
    ("chained_dog", 45, "Guard dog on a chain", [], {
        0: st("blocking deadlyAdjacent playerFacing", lambda: s.chained_dog("awake")),
        2: st("blocking playerFacing", lambda: s.chained_dog("asleep"), sub="A guard dog, drugged asleep"),
        3: st("blocking stuck", lambda: s.chained_dog("dead"), sub="A guard dog, darted"),
    }),

    ("camera", 50, "Camera: sounds an alarm when seen", [], {
        0: st("blocking playerFacing", lambda: s.camera("idle")),
        2: st("blocking playerFacing powered", lambda: s.camera("alarm"), sub="A camera, alarm sounding"),
        3: st("blocking stuck", lambda: s.camera("cut"), sub="A camera with its cable cut"),
    }),
    ("lamp", 51, "Floor lamp", [], {
        0: st("blocking conductiveInternal", lambda: [s.lamp(False)]),
        2: st("blocking conductiveInternal neverFade", lambda: [s.lamp(True)], sub="A floor lamp, lit"),
    }),
    ("generator", 60, "Generator: a power source", [], {
        0: st("blocking powered", lambda: [s.generator(True)]),
        2: st("blocking stuck", lambda: [s.generator(False)], sub="An unplugged generator"),
    }),
    ("wire", 61, "Bare wire: every direction", [], {
        0: st("conductive", s.wire_frames),
        2: st("stuck", lambda: [s.cut_wire()], sub="A cut wire"),
    }),
    ("wire_horizontal", 62, "Blue cable: left and right", [], {
        0: st("conductiveLeftToRight", lambda: [s.cable(True, False)]),
        2: st("stuck", lambda: [s.cut_wire()], sub="A cut cable"),
    }),
    ("wire_vertical", 63, "Red cable: up and down", [], {
        0: st("conductiveTopToBottom", lambda: [s.cable(False, True)]),
        2: st("stuck", lambda: [s.cut_wire()], sub="A cut cable"),
    }),
    ("wire_crossing", 64, "Cable crossing", [], {
        0: st("conductiveLeftToRight conductiveTopToBottom", lambda: [s.cable(True, True)]),
        2: st("stuck", lambda: [s.cut_wire()], sub="A cut cable crossing"),
    }),
    ("switch", 65, "Floor switch: flips when stood on", [], {
        0: st("conductive", lambda: [s.switch(True)]),
        2: st("", lambda: [s.switch(False)], sub="A floor switch, turned off"),
    }),

    ("dog", 80, "A hungry dog", [], {
        0: st("mobile darkHaloBehind", lambda: s.dog("sitting")),
        1: st("mobile darkHaloBehind playerSeeking deadly", lambda: s.dog("hunting"), sub="A hungry dog, on the hunt"),
        2: st("mobile darkHaloBehind sleeping noFamilyStartHere", lambda: s.dog("asleep"), sub="A drugged dog, fast asleep"),
        3: st("mobile stuck noDropShadow noFamilyStartHere", lambda: s.dog("dead"), sub="A darted dog"),
        4: st("mobile darkHaloBehind interactingWithPlayer", lambda: s.dog("playing"), sub="A dog, busy playing"),
    }),
    ("cat", 81, "%s cat", [], {
        0: st("mobile darkHaloBehind wifeOwns", lambda: s.cat("calm")),
        1: st("mobile darkHaloBehind wifeOwns playerAvoiding", lambda: s.cat("calm"), sub="%s skittish cat"),
        2: st("mobile darkHaloBehind wifeOwns interactingWithPlayer", lambda: s.cat("hissing"), sub="%s cat, hissing"),
        3: st("mobile stuck noDropShadow wifeOwns", lambda: s.cat("dead"), sub="%s cat, darted"),
    }),
]

# (folder, id, description, plural, reach, shade map)
TOOLS = [
    ("saw", 300, "Saw: cuts brick and wood", "Saws", 1, None),
    ("crowbar", 301, "Crowbar: forces doors and windows", "Crowbars", 1, None),
    ("plank", 302, "Plank: bridges a pit", "Planks", 1, s.plank_shade),
    ("drugged_meat", 303, "Drugged meat: puts dogs to sleep", "Pieces of drugged meat", 3, None),
    ("wire_cutters", 304, "Wire cutters: cut the power", "Wire cutters", 1, None),
    ("dart_gun", 305, "Dart gun: knocks out from afar", "Dart guns", 4, None),
    ("explosive", 306, "Explosive: blasts any wall or door", "Explosives", 1, None),
]

PAINTINGS = [
    (1, "Green Hills at Noon"), (2, "The Little Sloop"), (3, "Moon over the Rooftops"),
    (4, "Fruit in a Blue Bowl"), (5, "Lady in Blue"), (6, "Blocks in Primary Colours"),
    (7, "Four Sunflowers"), (8, "Snow on the Twin Peaks"), (9, "The Red Cottage"),
    (10, "Portrait of Marmalade"), (11, "Squall"), (12, "Evening on the Lake"),
]

TRANSITIONS = [
    # robber deaths
    "pit # robber : 1 => 2",
    "electric_floor # robber : 1 => 3",
    "laser_grid # robber : 1 => 3",
    "dog # robber : 1 => 4",
    "chained_dog # robber : 1 => 4",
    "wife # robber : 1 => 5",
    "spike_trap # robber : 1 => 6",
    # plates, traps and switches
    "player # pressure_plate : 1 => 2",
    "mobile # pressure_plate : 1 => 2",
    "noMobile # pressure_plate : 2 => 1",
    "player # spike_trap : 1 => 2",
    "mobile # spike_trap : 1 => 2",
    "spike_trap : 2 # dog => 3",
    "spike_trap : 2 # cat => 3",
    "player # bead_curtain : 1 => 2",
    "mobile # bead_curtain : 1 => 2",
    "noMobile # bead_curtain : 2 => 1",
    "player # switch : 1 => 2",
    "player # switch : 2 => 1",
    # power consumers
    "power # wife : 1 => 3",
    "noPower # wife : 3 => 1",
    "power # door_power : 1 => 2",
    "noPower # door_power : 2 => 1",
    "power # electric_floor : 1 => 2",
    "noPower # electric_floor : 2 => 1",
    "power # lamp : 1 => 2",
    "noPower # lamp : 2 => 1",
    "powerNorth # laser_grid : 1 => 2",
    "noPowerNorth # laser_grid : 2 => 1",
    # vision
    "visible # camera : 1 => 2",
    "notVisible # camera : 2 => 1",
    # pets
    "son # dog : 1 => 4",
    "player # cat : 1 => 2",
    # tools
    "saw # wall_brick => 2",
    "saw # door_wood => 2",
    "saw # pet_gate => 2",
    "crowbar # door_wood => 2",
    "crowbar # window => 2",
    "crowbar # pet_gate => 2",
    "plank # pit => 2",
    "drugged_meat # dog : 1 => 2",
    "drugged_meat # chained_dog : 1 => 2",
    "wire_cutters # wire => 2",
    "wire_cutters # wire_horizontal => 2",
    "wire_cutters # wire_vertical => 2",
    "wire_cutters # wire_crossing => 2",
    "wire_cutters # generator => 2",
    "wire_cutters # camera => 3",
    "dart_gun # dog => 3",
    "dart_gun # cat => 3",
    "dart_gun # chained_dog => 3",
    "dart_gun # wife => 2",
    "dart_gun # son => 2",
    "dart_gun # daughter => 2",
    "explosive # wall_brick => 2",
    "explosive # wall_steel => 2",
    "explosive # door_steel => 2",
    "explosive # door_wood => 2",
    "explosive # door_power => 3",
]


def _rest_state_folders():
    """Rules that send an object back to its robbery rest state (1) need a
    folder for that state; it is a copy of the editor state 0."""
    by_name = {o[0]: o for o in OBJECTS}
    for line in TRANSITIONS:
        target = line.split("#")[1].split("=>")[0].split(":")[0].strip()
        end = int(line.split("=>")[1])
        states = by_name[target][4]
        if end not in states and end == 1:
            states[1] = states[0]


_rest_state_folders()
