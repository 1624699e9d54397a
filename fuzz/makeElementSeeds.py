#!/usr/bin/env python3
"""Writes the seeds of fuzz_element_folder: small element folders made from
the shipped data (pictures shrunk to 4 x 4), packed as the target reads
them: path, NUL, content length (two bytes, little-endian), content."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
src = os.path.join(here, '..', 'data', 'gameElements')
out = os.path.join(here, 'corpus', 'fuzz_element_folder')


def tga(w, h):
    header = bytes([0, 0, 2]) + bytes(9) + struct.pack('<HH', w, h) + bytes([32, 0x28])
    return header + bytes([40, 28, 34, 255]) * (w * h)


def shipped(path):
    with open(os.path.join(src, path), 'rb') as f:
        return f.read()


def pack(files):
    data = b''
    for path, content in files:
        data += path.encode() + b'\0' + struct.pack('<H', len(content)) + content
    return data


def main():
    os.makedirs(out, exist_ok=True)
    picture = tga(4, 4)
    objects = []
    for name, states in (('floor', [0, 1]), ('wall_brick', [0, 2]), ('wife', [0, 1, 2, 3]),
                         ('dog', [0, 1, 2])):
        objects.append(('houseObjects/%s/info.txt' % name, shipped('houseObjects/%s/info.txt' % name)))
        group = 'houseObjects/%s/groupWith.txt' % name
        if os.path.exists(os.path.join(src, group)):
            objects.append((group, shipped(group)))
        objects.append(('houseObjects/%s/objectSignature.txt' % name,
                        shipped('houseObjects/%s/objectSignature.txt' % name)))
        for s in states:
            props = 'houseObjects/%s/%d/properties.txt' % (name, s)
            objects.append((props, shipped(props)))
            signature = 'houseObjects/%s/%d/propertiesSignature.txt' % (name, s)
            if os.path.exists(os.path.join(src, signature)):
                objects.append((signature, shipped(signature)))
            objects.append(('houseObjects/%s/%d/%s.tga' % (name, s, name), picture))
    tools = [('tools/saw/info.txt', shipped('tools/saw/info.txt')),
             ('tools/saw/plural.txt', shipped('tools/saw/plural.txt')),
             ('tools/saw/saw.tga', picture),
             ('tools/saw/reachSignature.txt', shipped('tools/saw/reachSignature.txt'))]
    gallery = [('gallery/painting_01/info.txt', shipped('gallery/painting_01/info.txt')),
               ('gallery/painting_01/painting_01.tga', picture)]
    rules = [('transitionsSignature.txt', shipped('transitionsSignature.txt')),
             ('transitions.txt',
              b'dog # robber : 1 => 2\nplayer # wall_brick : 0 => 2\nsaw # wall_brick => 2\n')]
    seeds = {
        'small_house': objects + tools + gallery + rules,
        'one_object': [('houseObjects/floor/info.txt', b'0 "Floor"'),
                       ('houseObjects/floor/0/properties.txt', b'permanent'),
                       ('houseObjects/floor/0/floor.tga', picture)],
        # The reproducer of a crash of the old rule book loader.
        'negative_id_group': [('houseObjects/floor/info.txt', b'0 "Floor"'),
                              ('houseObjects/floor/0/floor.tga', picture),
                              ('houseObjects/neg/info.txt', b'-1 "Negative"'),
                              ('houseObjects/neg/groupWith.txt', b'x'),
                              ('houseObjects/neg/0/neg.tga', picture)],
    }
    for name, files in seeds.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(pack(files))


if __name__ == '__main__':
    sys.exit(main())
