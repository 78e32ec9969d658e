#!/usr/bin/env python3
# The CPU of a wine run of ZADIRI.EXE by stage, from perf samples with user
# stacks (perf record --call-graph dwarf): perf cannot unwind the program's
# PE frames, so each sample's stack is scanned for words inside the
# program's code, taken as return addresses and named by the program's
# symbols. A stale word can name a function that is not running; the stages
# are therefore told by the outer routines of each job (a load task, a save
# task, an apply's row loop), which are on the stack for the whole job.
#   stackprofile.py PICTURES RATE LABEL EXE DATA [LABEL EXE DATA ...]
# prints CPU milliseconds a picture by stage, one column a label (the median
# of that label's runs), then the leaf functions of the last run of each.
import bisect, collections, re, statistics, struct, subprocess, sys

STAGES = [
    ('open (load task)', ['LoadImageTask(TaskRecord*)']),
    ('save (save task)', ['SaveImageTask(TaskRecord*)', 'ImportLibSaveFile(TaskRecord*)']),
    ('Unsharp apply', ['ApplyEffectRows(HWND__*, PixelRect const*, unsigned int, EffectRun const&, ApplyBuffer const*)']),
    ('colour apply', ['RunRows(ApplySetup&, PixelRect const*, RowSource const&)']),
    ('rest of the queue', ['QueueExecute(TaskRecord*)']),
    ('interface thread', ['WinMainCRTStartup']),
]
OTHER = 'start-up, exit and the rest'
STAGE_LEAVES = 6  # the leaf functions shown under each stage
QUEUE = 'QueueExecute(TaskRecord*)'
BETWEEN = 'between stages'


def symbols(exe):
    out = subprocess.run(['x86_64-w64-mingw32-nm', '-C', '--defined-only', exe], capture_output=True, text=True).stdout
    syms = sorted((int(p[0], 16), p[2]) for p in (l.split(' ', 2) for l in out.splitlines())
                  if len(p) == 3 and p[1] in 'tT')
    return [a for a, _ in syms], [n for _, n in syms]


SAMPLE = re.compile(r'^(\d+) (0x[0-9a-f]+) \[0x[0-9a-f]+\]: PERF_RECORD_SAMPLE\(IP, 0x\d\): (\d+)/(\d+): (0x[0-9a-f]+)')
USTACK = re.compile(r'ustack: size (\d+), offset (0x[0-9a-f]+)')
MMAP = re.compile(r'PERF_RECORD_MMAP2? (\d+)/\d+: \[.*\]: \S+ (.*)$')


def profile(exe, data):
    addrs, names = symbols(exe)
    lo, hi = addrs[0], addrs[-1] + 0x10000
    name = lambda a: names[bisect.bisect_right(addrs, a) - 1]
    raw = open(data, 'rb').read()
    dump = subprocess.Popen(['perf', 'report', '-i', data, '-D'], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    stages, leaves, staged = collections.Counter(), collections.Counter(), collections.Counter()
    timeline = {}
    pid, current = None, None
    for line in dump.stdout:
        m = MMAP.search(line)
        if m:
            if m.group(2).strip().upper().endswith('ZADIRI.EXE'):
                pid = m.group(1)
            continue
        m = SAMPLE.search(line)
        if m:
            current = (int(m.group(2), 16), m.group(3), int(m.group(5), 16), int(m.group(1)), m.group(4))
            continue
        m = USTACK.search(line)
        if not m or not current:
            continue
        at, sample_pid, ip, when, tid = current
        current = None
        if pid is None or sample_pid != pid:
            continue
        # The stack's bytes follow the size word the offset points at.
        start, size = at + int(m.group(2), 16) + 8, int(m.group(1))
        words = struct.unpack_from('<%dQ' % (size // 8), raw, start) if size else ()
        frames = [name(w) for w in words if lo <= w < hi]
        leaf = name(ip) if lo <= ip < hi else '(system) under ' + (frames[0] if frames else 'no program frame')
        leaves[leaf] += 1
        seen = set(frames)
        stage = next((s for s, keys in STAGES if any(k in seen for k in keys)), OTHER)
        stages[stage] += 1
        staged[(stage, leaf)] += 1
        timeline.setdefault(tid, []).append((when, stage, QUEUE in seen))
    return stages, leaves, staged, wall_by_stage(timeline)


def wall_by_stage(timeline):
    """Wall milliseconds by stage on the queue's thread, which runs every job
    of a queue in turn: the time from one of its samples to the next goes to
    their stage when both lie in it (waits inside a stage included), else to
    'between stages'. The thread is the one whose samples show the queue most."""
    if not timeline:
        return collections.Counter()
    tid = max(timeline, key=lambda t: sum(1 for _, _, q in timeline[t] if q))
    samples = timeline[tid]
    wall = collections.Counter()
    for (t0, s0, _), (t1, s1, _) in zip(samples, samples[1:]):
        wall[s0 if s0 == s1 else BETWEEN] += (t1 - t0) / 1e6
    return wall


def main():
    pictures, rate = float(sys.argv[1]), float(sys.argv[2])
    runs = collections.OrderedDict()
    leaves, staged, walls = {}, {}, {}
    args = sys.argv[3:]
    for i in range(0, len(args), 3):
        label, exe, data = args[i:i + 3]
        stages, leaves[label], staged[label], wall = profile(exe, data)
        runs.setdefault(label, []).append(stages)
        walls.setdefault(label, []).append(wall)
    scale = 1000.0 / rate / pictures
    labels = list(runs)
    print('   CPU ms a picture (median of %s)' % ', '.join('%d %s run(s)' % (len(runs[l]), l) for l in labels))
    print('   %-30s' % 'stage' + ''.join('%12s' % l for l in labels))
    for stage in [s for s, _ in STAGES] + [OTHER, 'all']:
        cells = []
        for l in labels:
            values = [sum(r.values()) if stage == 'all' else r[stage] for r in runs[l]]
            cells.append('%12.0f' % (statistics.median(values) * scale))
        print('   %-30s' % stage + ''.join(cells))
    print('   wall ms a picture on the queue\'s thread (median)')
    print('   %-30s' % 'stage' + ''.join('%12s' % l for l in labels))
    for stage in [s for s, _ in STAGES] + [OTHER, BETWEEN, 'all']:
        cells = []
        for l in labels:
            values = [sum(w.values()) if stage == 'all' else w[stage] for w in walls[l]]
            cells.append('%12.0f' % (statistics.median(values) / pictures))
        print('   %-30s' % stage + ''.join(cells))
    for l in labels:
        print('   where %s spends its CPU by stage (leaf functions, last run, ms a picture):' % l)
        for stage in [s for s, _ in STAGES] + [OTHER]:
            top = sorted(((n, f) for (s, f), n in staged[l].items() if s == stage), reverse=True)[:STAGE_LEAVES]
            if not top:
                continue
            print('   %s:' % stage)
            for n, f in top:
                print('   %8.1f  %s' % (n * scale, f[:104]))


main()
