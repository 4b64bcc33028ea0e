#!/usr/bin/env python3
"""Writes large inputs for the peak-memory measurement of bench/peak_memory.sh: a JSON of
battle-like records (for `value write`), a skeleton file in the form the Spine editor exports,
with bones, slots, skins and meshes beside its animations (for a scene that names it), and a
scene that names the skeleton. The value text for `value read` is made from the JSON by the
command itself. Usage: large_inputs.py OUT_DIR [MEGABYTES]"""
import json
import os
import random
import sys


def records_json(path, target):
    rnd = random.Random(7)
    with open(path, "w") as out:
        out.write('{"battles": [')
        n = 0
        while out.tell() < target:
            battle = {
                "id": 100000 + n,
                "seed": rnd.randrange(1 << 31),
                "stage": "stage_%d" % rnd.randrange(400),
                "units": {
                    "u%d" % u: {
                        "hero": 20000 + rnd.randrange(900),
                        "hp": rnd.randrange(1000, 90000),
                        "atk": round(rnd.uniform(100, 5000), 2),
                        "pos": [round(rnd.uniform(-400, 400), 1), round(rnd.uniform(-200, 200), 1)],
                        "buffs": [920000 + rnd.randrange(100) for _ in range(rnd.randrange(4))],
                        "alive": rnd.random() < 0.8,
                    }
                    for u in range(6)
                },
                "actions": [
                    {
                        "t": round(i * 0.8 + rnd.random(), 3),
                        "kind": rnd.choice(["attack", "skill", "buff", "burst"]),
                        "by": "u%d" % rnd.randrange(6),
                        "to": ["u%d" % rnd.randrange(6) for _ in range(rnd.randrange(1, 4))],
                        "damage": rnd.randrange(0, 30000),
                        "crit": rnd.random() < 0.2,
                        "note": None if rnd.random() < 0.9 else "a longer note about what happened here",
                    }
                    for i in range(rnd.randrange(10, 30))
                ],
            }
            out.write((",\n" if n else "") + json.dumps(battle, separators=(",", ":")))
            n += 1
        out.write("]}\n")


def skeleton_json(path, target):
    rnd = random.Random(11)
    bones = ["bone%d" % b for b in range(60)]
    slots = ["slot%d" % s for s in range(30)]

    def keys(count, extra):
        return [dict({"time": round(k / 30, 4), "curve": [0.25, 0, 0.75, 1]}, **extra()) for k in range(count)]

    with open(path, "w") as out:
        head = {
            "skeleton": {"hash": "large", "spine": "3.8.99", "width": 300, "height": 400},
            "bones": [{"name": b, "parent": "root", "length": 40, "rotation": 12.5, "x": 3, "y": 4} for b in bones],
            "slots": [{"name": s, "bone": rnd.choice(bones), "attachment": s} for s in slots],
        }
        text = json.dumps(head)
        out.write(text[:-1] + ', "skins": [')
        # Skins with meshes: about a third of the file, none of it read by the stage.
        skin = 0
        while out.tell() < target // 3:
            attachments = {
                s: {
                    s + "_mesh": {
                        "type": "mesh",
                        "uvs": [round(rnd.random(), 5) for _ in range(400)],
                        "triangles": [rnd.randrange(200) for _ in range(600)],
                        "vertices": [round(rnd.uniform(-100, 100), 3) for _ in range(400)],
                        "hull": 40,
                    }
                }
                for s in slots
            }
            out.write((", " if skin else "") + json.dumps({"name": "skin%d" % skin, "attachments": attachments}))
            skin += 1
        out.write('], "events": {"hit": {}, "cast": {}}, "animations": {')
        a = 0
        while out.tell() < target:
            anim = {
                "bones": {
                    b: {
                        "rotate": keys(30, lambda: {"angle": round(rnd.uniform(-90, 90), 2)}),
                        "translate": keys(30, lambda: {"x": round(rnd.uniform(-9, 9), 2), "y": 1.5}),
                    }
                    for b in bones[:20]
                },
                "slots": {s: {"attachment": keys(5, lambda: {"name": "image"})} for s in slots[:8]},
                "deform": {"default": {"slot0": {"slot0_mesh": keys(10, lambda: {"offset": 2, "vertices": [0.5] * 40})}}},
                "events": [{"time": round(rnd.uniform(0, 2), 3), "name": rnd.choice(["hit", "cast"])} for _ in range(4)],
            }
            out.write((",\n" if a else "") + json.dumps("Anim%d" % a) + ": " + json.dumps(anim))
            a += 1
        out.write("}}\n")


def main():
    out_dir = sys.argv[1]
    megabytes = float(sys.argv[2]) if len(sys.argv) > 2 else 80
    os.makedirs(out_dir, exist_ok=True)
    target = int(megabytes * 1e6)
    records_json(os.path.join(out_dir, "records.json"), target)
    skeleton_json(os.path.join(out_dir, "skeleton.json"), target)
    with open(os.path.join(out_dir, "scene.json"), "w") as out:
        json.dump({"units": {"hero": {"skeleton": "skeleton.json"}}}, out)


if __name__ == "__main__":
    main()
