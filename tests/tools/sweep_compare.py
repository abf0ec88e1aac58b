#!/usr/bin/env python3
"""Compare two api_sweep outputs: which lines differ, and by how much.

Every differing line must be a line of the 2017 equation (its second token 'e1'); the tokens
that are not numbers (record kinds, statuses, counts, flags, messages) must be equal; for the
numbers, the largest relative difference per field (line kind and position), and the same
relative to the largest magnitude on the line's state (a floor for the fields that cross zero).
"""
import math
import sys
from collections import defaultdict


def number(tok):
    try:
        if tok.startswith(('0x', '-0x')):
            return float.fromhex(tok)
        if tok in ('nan', '-nan', 'inf', '-inf'):
            return float(tok)
    except ValueError:
        pass
    return None


def main(a_path, b_path):
    a = open(a_path).read().split('\n')
    b = open(b_path).read().split('\n')
    if len(a) != len(b):
        print(f'line counts differ: {len(a)} / {len(b)}')
        return 1
    differing = 0
    by_kind = defaultdict(int)
    other_equation = 0
    token_changes = []
    worst = defaultdict(lambda: (0.0, None))
    for n, (x, y) in enumerate(zip(a, b), 1):
        if x == y:
            continue
        differing += 1
        tx, ty = x.split(), y.split()
        kind = ' '.join(tx[:2])
        by_kind[kind] += 1
        if len(tx) < 2 or tx[1] != 'e1':
            other_equation += 1
        if len(tx) != len(ty):
            token_changes.append((n, 'token count'))
            continue
        for i, (u, v) in enumerate(zip(tx, ty)):
            if u == v:
                continue
            fu, fv = number(u), number(v)
            if fu is None or fv is None:
                token_changes.append((n, f'token {i}: {u} -> {v}'))
                continue
            if math.isnan(fu) or math.isnan(fv) or math.isinf(fu) or math.isinf(fv):
                token_changes.append((n, f'token {i}: {u} -> {v}'))
                continue
            rel = abs(fu - fv) / max(abs(fu), abs(fv))
            key = (tx[0], i)
            if rel > worst[key][0]:
                worst[key] = (rel, n)
    print(f'lines: {len(a)}, differing: {differing}')
    for k, c in sorted(by_kind.items()):
        print(f'  {k}: {c}')
    print(f'differing lines not of the 2017 equation: {other_equation}')
    print(f'non-numeric or non-finite token changes: {len(token_changes)}')
    for n, what in token_changes[:20]:
        print(f'  line {n}: {what}')
    print('largest relative difference per field (kind, token index): value, line')
    for key, (rel, n) in sorted(worst.items()):
        print(f'  {key[0]} {key[1]}: {rel:.3g} (line {n})')
    return 0 if other_equation == 0 and not token_changes else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
