#!/usr/bin/env python3
"""Writes tests/sample/whole_game.txt, the input script that plays the sample
game from the title to its ending, by playing it: each part of the script is
placed where the trace of the run so far says it belongs (the map after a
fade, a stage's own script from the frame its hero first moves, button 1 once
the stage end takes it). Run it again when the sample's timing changes:

  scripts/make-whole-game-script.py [build/morvane4 [build/sample [OUT]]]

The stages' own scripts are tests/sample/green_hills.txt and crystal_caves.txt
(input for `--test-play` of those stages, which reach their goal flags)."""
import json, os, subprocess, sys, tempfile, shutil
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
BIN = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build/morvane4')
SAMPLE = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, 'build/sample')
OUT = sys.argv[3] if len(sys.argv) > 3 else os.path.join(ROOT, 'tests/sample/whole_game.txt')
tmp = tempfile.mkdtemp()

def n(s): return sum(int(l.split(':')[0]) if ':' in l else 1 for l in s.split('\n') if l.strip() and not l.startswith('#'))

def run(script, frames, testplay=None):
    game = os.path.join(tmp, 'game')
    shutil.rmtree(game, ignore_errors=True); shutil.copytree(SAMPLE, game)
    inp = os.path.join(tmp, 'in.txt'); tr = os.path.join(tmp, 't.jsonl')
    open(inp, 'w').write(script)
    args = [BIN, '--headless', '--seed', '1', '--input', inp, '--frames', str(frames), '--trace-out', tr]
    if testplay: args += ['--test-play', testplay]
    subprocess.run(args + [game], check=True, capture_output=True, timeout=600)
    return [json.loads(l) for l in open(tr)]

def first(lines, pred, start=0):
    for l in lines:
        if l['frame'] >= start and pred(l): return l['frame']
    return None

def moves_at(lines, stage=None):
    st = [l for l in lines if l['scene'] == 'stage' and (stage is None or l['run']['stage'] == stage)]
    for l in st:
        if l['hero']['y'] != st[0]['hero']['y'] or l['hero']['x'] != st[0]['hero']['x']: return l['frame']

script = ''
def add(s):
    global script; script += s
def pad_to(frame):  # the next line is played at whole-run frame `frame`
    k = frame - 1 - n(script); assert k >= 0, (frame, n(script))
    if k: add('%d:0\n' % k)
def enter(steps):
    return '1:0x2\n12:0\n' * steps + '20:0\n1:0x10\n20:0\n1:0x4\n10:0\n1:0x10\n'

STAGES = [  # (map steps, test-play stage file, stage script played as in test play)
    (2, 'data\\stg4\\c01-1.stg4_000', open(os.path.join(ROOT, 'tests/sample/green_hills.txt')).read()),
    (5, 'data\\stg4\\c02-1.stg4_000', open(os.path.join(ROOT, 'tests/sample/crystal_caves.txt')).read()),
    (6, 'data\\stg4\\c03-1.stg4_000', '30:0\n28:0x2\n' + '1:0x20\n7:0\n' * 45),
]
NOTES = ['Green Hills: close the opening message, then run, jump the gap, ride the lift\n# and take the goal flag.',
         'Crystal Caves: step back onto the switch that opens the gate, then on to the flag.',
         'Lava Keep: walk to the gem, then fire the three-way shot until the boss falls.']
MAPNOTES = ['two cells right to Green Hills', 'five cells right to Crystal Caves', 'six cells right to Lava Keep']

add("# The sample game from the title to its ending, one pad word per frame (see the\n"
    "# README's scripted input). Run with --seed 1 on a copy of build/sample.\n"
    "# Title: new game, the first save slot.\n40:0\n1:0x10\n30:0\n1:0x10\n")
for i, (steps, file, body) in enumerate(STAGES):
    lines = run(script + '600:0\n', n(script) + 600)
    mapf = first(lines, lambda l: l['scene'] == 'map', n(script))
    pad_to(mapf + 30)
    add('# Map: %s, open its box, "enter the stage".\n' % MAPNOTES[i]); add(enter(steps))
    lines = run(script + '400:0\n', n(script) + 400)
    whole = moves_at(lines, i + 1)
    tp = moves_at(run('400:0\n', 400, file))
    add('# %s\n' % NOTES[i])
    pad_to(whole - tp + 1)
    add(body)
    total = n(script) + 1500
    lines = run(script + '1500:0\n', total)
    clear = first(lines, lambda l: l['scene'] == 'stage' and l['run']['stage'] == i + 1 and 14 in l['sounds'])
    assert clear, 'stage %d not cleared' % (i + 1)
    # the first confirm press after the clear that leaves the stage
    for wait in range(10, 400, 10):
        trial = script
        k = clear + wait - 1 - n(trial)
        if k < 0: continue
        trial += '%d:0\n1:0x10\n' % k if k else '1:0x10\n'
        lines = run(trial + '200:0\n', n(trial) + 200)
        if first(lines, lambda l: l['scene'] == 'map', clear):
            add('# After the stage end, button 1 goes back to the map.\n')
            script = trial
            break
    else:
        sys.exit('no confirm left stage %d' % (i + 1))
lines = run(script + '600:0\n', n(script) + 600)
mapf = first(lines, lambda l: l['scene'] == 'map', n(script))
pad_to(mapf + 30)
add('# Map: one cell right to the ending, which clears itself; back on the map.\n'); add(enter(1))
lines = run(script + '800:0\n', n(script) + 800)
back = first(lines, lambda l: l['scene'] == 'map' and l['run']['stage'] == 4, n(script))
assert back, 'the ending did not come back to the map'
pad_to(back + 60)
open(OUT, 'w').write(script)
print('frames', n(script))
